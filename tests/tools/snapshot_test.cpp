// ostrel-eq snapshot: an editor frame as a PNG, with no X server.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "cli_run.h"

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
