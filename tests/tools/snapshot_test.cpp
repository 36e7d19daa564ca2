// ostrel-eq snapshot: an editor frame as a PNG, with no X server.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli_run.h"
#include "tests/support/pixels.h"

using namespace oeqclitest;

namespace {

struct Pixel {
    int r, g, b;
};
Pixel at(cairo_surface_t* s, int x, int y) {
    const unsigned char* p = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + 4 * x;
    return {p[2], p[1], p[0]};
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

TEST(Snapshot, PaintsTheFrameOfTheGivenSettingWithoutAnXServer) {
    const std::string png = ::testing::TempDir() + "oeq_snapshot_" + std::to_string(getpid()) + ".png";
    const Result r = run({"snapshot", "--width", "1000", "--set", "EQ on=Off (bypass)", png}, "DISPLAY=");
    ASSERT_EQ(r.status, 0) << r.err;
    cairo_surface_t* img = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(img), 1000);
    EXPECT_EQ(cairo_image_surface_get_height(img), 495);
    cairo_surface_flush(img);
    // The EQ ON lamp at panel (1772, 104) is dark with the EQ out.
    const Pixel lamp = at(img, 886, 52);
    EXPECT_EQ(lamp.r, 40);
    EXPECT_EQ(lamp.g, 70);
    EXPECT_EQ(lamp.b, 40);
    cairo_surface_destroy(img);
    std::remove(png.c_str());
}

// The M/S plug-in's editor: a front per control set over the strip, each front showing its
// own set.
TEST(Snapshot, TwoSetEditionPaintsAFrontPerSet) {
    const std::string png = ::testing::TempDir() + "oeq_snapshot_ms_" + std::to_string(getpid()) + ".png";
    const Result r = run({"snapshot", "--edition", "ms", "--width", "1000", "--set", "S EQ on=Off (bypass)", png}, "DISPLAY=");
    ASSERT_EQ(r.status, 0) << r.err;
    cairo_surface_t* img = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(img), 1000);
    EXPECT_EQ(cairo_image_surface_get_height(img), 615);
    // The EQ ON lamps at panel (1772, 104) of each front: lit above, dark below.
    const Pixel upper = at(img, 886, 52), lower = at(img, 886, 52 + 120);
    EXPECT_EQ(upper.g, 255);
    EXPECT_EQ(lower.g, 70);
    cairo_surface_destroy(img);
    std::remove(png.c_str());
}

// The analyser with a file's long-term spectra: the spectrum is drawn in the graph, and the
// panel picture above it is the plain snapshot's. Where it stands is the editor's own tests'
// business.
TEST(Snapshot, AnalyseShowsTheFilesSpectrum) {
    const std::string base = ::testing::TempDir() + "oeq_snapshot_analyse_" + std::to_string(getpid());
    const std::string wav = base + ".wav", plain = base + "_plain.png", shown = base + "_shown.png";
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(wav.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> x(2 * 48000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * std::sin(2 * M_PI * 1000.0 * (i / 2) / 48000.0);
    sf_writef_float(f, x.data(), 48000);
    sf_close(f);

    // With two control sets, the halves the sets shape.
    for (const std::string edition : {"stereo", "ms"}) {
        ASSERT_EQ(run({"snapshot", "--edition", edition, "--width", "1200", plain}).status, 0);
        const Result r = run({"snapshot", "--edition", edition, "--width", "1200", "--analyse", wav, shown}, "DISPLAY=");
        ASSERT_EQ(r.status, 0) << r.err;
        cairo_surface_t* a = cairo_image_surface_create_from_png(plain.c_str());
        cairo_surface_t* b = cairo_image_surface_create_from_png(shown.c_str());
        ASSERT_EQ(cairo_surface_status(b), CAIRO_STATUS_SUCCESS);
        const int panelRows = 240 * 1200 / 2000 * (edition == "ms" ? 2 : 1);
        EXPECT_EQ(oeqtest::differingPixels(a, b, 0, panelRows), 0) << edition;
        EXPECT_GT(oeqtest::differingPixels(a, b, panelRows), 1000) << edition;
        cairo_surface_destroy(a);
        cairo_surface_destroy(b);
    }

    // A file that cannot be read leaves no picture.
    std::remove(shown.c_str());
    const Result bad = run({"snapshot", "--analyse", base + "_missing.wav", shown});
    EXPECT_EQ(bad.status, 1) << bad.err;
    EXPECT_FALSE(exists(shown));
    for (const std::string& p : {wav, plain, shown}) std::remove(p.c_str());
}

TEST(Snapshot, BadRequestsLeaveNoFile) {
    const std::string png = ::testing::TempDir() + "oeq_snapshot_bad_" + std::to_string(getpid()) + ".png";
    struct Row {
        std::vector<std::string> args;
        int status;
    };
    const Row rows[] = {
        {{"snapshot", "--width", "699", png}, 2},
        {{"snapshot", "--width", "2601", png}, 2},
        {{"snapshot", "--width", "12x", png}, 2},
        {{"snapshot", "--set", "Nonsense=1", png}, 2},
        {{"snapshot"}, 2},
        {{"snapshot", "/nonexistent-dir/x.png"}, 1},
    };
    for (const Row& row : rows) {
        const Result r = run(row.args);
        EXPECT_EQ(r.status, row.status) << row.args.back() << ": " << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(exists(png));
    }
}

}  // namespace
