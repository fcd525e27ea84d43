/*
 * Hands the SPA code's vector width and refusal on as strings, a null refusal becoming an empty
 * optional.
 */
#include "vector_width.h"

#include "spa_series.h"

namespace qorv::series {

std::string vector_width() { return spa_vector_width(); }

std::optional<std::string> vector_width_refusal() {
    const char *refusal = spa_vector_width_refusal();
    if (refusal == nullptr) {
        return std::nullopt;
    }
    return std::string(refusal);
}

} // namespace qorv::series
