#pragma once

#include "spa.h"

#include <string>

namespace qorv {

// The message for a validation error code of spa_calculate on the record spa: the rejected
// input, its valid range and, for most inputs, the value the record holds.
std::string spa_validation_message(int code, const spa_data &spa);

} // namespace qorv
