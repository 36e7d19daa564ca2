// The state's phase line as a reader takes it from text someone else wrote.
#include <gtest/gtest.h>

#include <string>

#include "core/phase.h"

namespace {

using oeq::Phase;

TEST(PhaseLine, ReadsTheLastWholeLineOfAMode) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        Phase want;
    } rows[] = {
        {"", Phase::Analog},
        {"phase linear\n", Phase::Linear},
        {"0 1.5\nphase Linear", Phase::Linear},  // the word in any case, the last line unended
        {"phase linear\r\n", Phase::Linear},      // as a Windows editor leaves it
        {"phase linear\nphase analog\n", Phase::Analog},
        {"phase linear\nphase bogus\n", Phase::Linear},  // a line of no mode changes nothing
        {"Phase linear\n", Phase::Analog},
        {"phase  linear\n", Phase::Analog},
        {"phase linear x\n", Phase::Analog},
        {"phaselinear\n", Phase::Analog},
        // A NUL inside the line ends no word: "linear\0" is not the word "linear".
        {"phase linear\0\n"s, Phase::Analog},
        {"phase lin\0ear\n"s, Phase::Analog},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.text));
        EXPECT_EQ(oeq::parsePhaseLine(r.text.data(), r.text.size()), r.want);
    }
}

}  // namespace
