// The status line both editions show, from the figures alone; a host that does not
// tell the editor its rate gets the line without it.
#include <gtest/gtest.h>

#include "gui/status.h"

TEST(StatusLine, FromTheFigures) {
    struct Row {
        oeqgui::StatusFigures f;
        const char* line;
    };
    const Row rows[] = {
        {{0.0, true, true, 44100.0, false}, "CPU 0.0 % of one core \xC2\xB7 2x internal rate \xC2\xB7 44100 Hz"},
        {{0.1234, false, true, 96000.0, true},
         "CPU 12.3 % of one core \xC2\xB7 1x \xC2\xB7 96000 Hz \xC2\xB7 idle (silent input)"},
        {{0.5, true, false, 0.0, false}, "CPU 50.0 % of one core \xC2\xB7 2x internal rate"},
        {{0.5, false, false, 0.0, true}, "CPU 50.0 % of one core \xC2\xB7 1x \xC2\xB7 idle (silent input)"},
        // The linear engine runs at the host rate, whatever the oversampler would do.
        {{0.2, true, true, 48000.0, false, true}, "CPU 20.0 % of one core \xC2\xB7 linear phase \xC2\xB7 48000 Hz"},
    };
    for (const Row& r : rows) EXPECT_EQ(oeqgui::statusLine(r.f), r.line);
}

// Without a rate the CPU figure alone still waits for the fifteenth tick, and the idle
// part still shows at once.
TEST(StatusLine, PublishingWithoutARate) {
    oeqgui::StatusFigures f;
    oeqgui::StatusShown shown;
    oeqgui::publishStatus(f, shown);
    EXPECT_EQ(shown.text, "CPU 0.0 % of one core \xC2\xB7 1x");
    f.cpuShare = 0.25;
    for (int tick = 1; tick < 15; ++tick) oeqgui::publishStatus(f, shown);
    EXPECT_EQ(shown.text, "CPU 0.0 % of one core \xC2\xB7 1x");
    oeqgui::publishStatus(f, shown);
    EXPECT_EQ(shown.text, "CPU 25.0 % of one core \xC2\xB7 1x");
    f.idle = true;
    oeqgui::publishStatus(f, shown);
    EXPECT_EQ(shown.text, "CPU 25.0 % of one core \xC2\xB7 1x \xC2\xB7 idle (silent input)");
}
