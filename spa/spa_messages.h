#pragma once

#include "observatory.h"

#include "spa.h"

#include <string>

namespace qorv {

// The message for a validation error code of spa_calculate: the rejected input, its valid
// range and, for most inputs, the value that was given (from the record, or from the
// observatory for the observatory fields).
std::string spa_validation_message(int code, const spa_data &spa,
                                   const ObservatoryMap &observatory);

} // namespace qorv
