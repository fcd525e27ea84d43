// The input checks of spa_calculate, of its halves, and the choice of the published procedure
// for inputs far outside the physical range.
#pragma once

#include "spa.h"

namespace qorv::libspa {

// Whether a record's selector asks for the surface incidence (and so checks its surface).
inline bool with_incidence(int function) { return function == SPA_ZA_INC || function == SPA_ALL; }

// The input checks: 0, or the code spa_calculate returns.
int validate_inputs(const spa_data &spa);

// The checks of a record's time inputs alone (spa_calculate_instant's) and of its site inputs
// alone (spa_calculate_site's). Every check reads the fields of one half only, so a record
// passes validate_inputs exactly when it passes both.
int validate_instant_inputs(const spa_data &record);
int validate_site_inputs(const spa_data &record);

// Inputs where spa_calculate gives calculate_textbook's result.
bool rounding_sensitive(const spa_data &spa);

} // namespace qorv::libspa
