// The text date-time setter on arbitrary bytes: either the mismatch error around the
// unchanged text, or six fields that, written back in the same format, parse to themselves.
#include "fuzz_input.h"

#include "algorithm.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

struct TextAlgorithm : qorv::Algorithm {
    std::string name() const override { return {}; }
    std::vector<double> calc_sun_position() override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    TextAlgorithm parsed{};
    try {
        parsed.set_local_datetime(text);
    } catch (const std::invalid_argument &error) {
        // what() is a C string: a text with a NUL byte is carried up to that byte.
        const std::string message = "Mismatched datetime string: '" + text + "'";
        require(error.what() == std::string{message.c_str()}, "exact message");
        require(!parsed.has_set_local_datetime(), "nothing stored on a mismatch");
        return 0;
    }
    const qorv::LocalDateTime fields = parsed.get_local_datetime();
    char written[64];
    std::snprintf(written, sizeof written, "%d-%u-%u %u:%u:%u", static_cast<int>(fields[0]),
                  fields[1], fields[2], fields[3], fields[4], fields[5]);
    TextAlgorithm again{};
    try {
        again.set_local_datetime(std::string{written});
    } catch (const std::invalid_argument &) {
        require(false, "written-back fields parse", written);
    }
    require(again.get_local_datetime() == fields, "written-back fields parse to themselves",
            written);
    return 0;
}
