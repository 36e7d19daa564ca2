// The status line both editions show, from the figures alone; a host that does not
// tell the editor its rate gets the line without it.
#include <gtest/gtest.h>

#include <cmath>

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
        // The loudness the setting adds, one decimal, its sign always, never a negative zero.
        {{0.5, true, true, 48000.0, false, 1.26},
         "CPU 50.0 % of one core \xC2\xB7 2x internal rate \xC2\xB7 48000 Hz \xC2\xB7 EQ: +1.3 LU"},
        {{0.5, false, false, 0.0, false, -0.04}, "CPU 50.0 % of one core \xC2\xB7 1x \xC2\xB7 EQ: +0.0 LU"},
        {{0.5, false, false, 0.0, false, -2.0}, "CPU 50.0 % of one core \xC2\xB7 1x \xC2\xB7 EQ: -2.0 LU"},
        {{0.5, false, false, 0.0, false, INFINITY}, "CPU 50.0 % of one core \xC2\xB7 1x"},
        // The linear engine runs at the host rate, whatever the oversampler would do; its
        // latency in milliseconds.
        {{0.2, true, true, 48000.0, false, NAN, true, 0.21}, "CPU 20.0 % of one core \xC2\xB7 linear phase 210 ms \xC2\xB7 48000 Hz"},
        {{0.2, false, false, 0.0, false, NAN, true}, "CPU 20.0 % of one core \xC2\xB7 linear phase"},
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

// The loudness figure is a measurement like the CPU figure: once shown it moves with the CPU
// figure's refresh, but it shows, and goes, at once.
TEST(StatusLine, LoudnessFigureRefreshesWithTheCpuFigure) {
    oeqgui::StatusFigures f;
    oeqgui::StatusShown shown;
    oeqgui::publishStatus(f, shown);
    f.loudnessChange = 1.0;
    oeqgui::publishStatus(f, shown);
    EXPECT_EQ(shown.text, "CPU 0.0 % of one core \xC2\xB7 1x \xC2\xB7 EQ: +1.0 LU");
    f.loudnessChange = 1.5;
    for (int tick = 1; tick < 15; ++tick) oeqgui::publishStatus(f, shown);
    EXPECT_EQ(shown.text, "CPU 0.0 % of one core \xC2\xB7 1x \xC2\xB7 EQ: +1.0 LU");
    oeqgui::publishStatus(f, shown);
    EXPECT_EQ(shown.text, "CPU 0.0 % of one core \xC2\xB7 1x \xC2\xB7 EQ: +1.5 LU");
    f.loudnessChange = NAN;
    oeqgui::publishStatus(f, shown);
    EXPECT_EQ(shown.text, "CPU 0.0 % of one core \xC2\xB7 1x");
}
