// The vector width the whole process computes with: the widest the processor has, or the cap
// QORV_VECTOR_WIDTH names, read once at the first call that needs it. Every width gives the
// same bits, so the cap changes the speed alone: it is for measuring each width on one machine.
#include <cstdlib>
#include <cstring>
#include <string>

#include "spa_engine.h"
#include "spa_series.h"

namespace qorv::libspa {
namespace {

struct width_name {
    vector_width width;
    const char *name;
};

// Widest first.
constexpr width_name width_names[] = {{vector_width::avx512, "avx512"},
                                      {vector_width::avx2, "avx2"},
                                      {vector_width::sse2, "sse2"},
                                      {vector_width::scalar, "scalar"}};

const char *name_of(vector_width width) {
    for (const width_name &w : width_names) {
        if (w.width == width) {
            return w.name;
        }
    }
    return "sse2";
}

struct width_choice {
    vector_width width;
    std::string refusal; // empty where the environment's value was taken (or there is none)
};

width_choice choose_width() {
    const vector_width widest = widest_vector_width();
    const char *asked = std::getenv("QORV_VECTOR_WIDTH");
    if (asked == nullptr || asked[0] == '\0') {
        return {widest, {}};
    }
    for (const width_name &w : width_names) {
        if (std::strcmp(asked, w.name) == 0) {
            if (!vector_width_available(w.width)) {
                return {widest, std::string("QORV_VECTOR_WIDTH=") + asked +
                                    ": this processor has no " + asked + " (its widest is " +
                                    name_of(widest) + ")"};
            }
            return {w.width, {}};
        }
    }
    return {widest, std::string("QORV_VECTOR_WIDTH=") + asked +
                        ": not a vector width; give avx512, avx2, sse2 or scalar"};
}

const width_choice &process_choice() {
    static const width_choice choice = choose_width();
    return choice;
}

} // namespace

bool vector_width_available(vector_width width) {
    switch (width) {
    case vector_width::scalar:
    case vector_width::sse2:
        return true;
#if defined(__x86_64__)
    case vector_width::avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    case vector_width::avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f");
#endif
    default:
        return false;
    }
}

vector_width widest_vector_width() {
    for (const width_name &w : width_names) {
        if (vector_width_available(w.width)) {
            return w.width;
        }
    }
    return vector_width::sse2;
}

vector_width process_vector_width() { return process_choice().width; }

} // namespace qorv::libspa

extern "C" const char *spa_vector_width(void) {
    return qorv::libspa::name_of(qorv::libspa::process_vector_width());
}

extern "C" const char *spa_vector_width_refusal(void) {
    const std::string &refusal = qorv::libspa::process_choice().refusal;
    return refusal.empty() ? nullptr : refusal.c_str();
}
