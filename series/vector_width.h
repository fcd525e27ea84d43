// The vector width the SPA computes with in this process (QORV_VECTOR_WIDTH caps it).
#pragma once

#include <optional>
#include <string>

namespace qorv::series {

// "avx512", "avx2", "sse2" or "scalar".
std::string vector_width();

// Why the process refused QORV_VECTOR_WIDTH's value (an unknown width, or one the processor
// lacks); nothing where it took it or there is none.
std::optional<std::string> vector_width_refusal();

} // namespace qorv::series
