// ostrel-eq response against known points of the analog-prototype curve.

#include <gtest/gtest.h>

#include "tests/tools/cli_run.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace oeqclitest;

// One row of the CSV: a frequency and the response at it.
struct Point {
    double hz;
    double db;
};

// The CSV rows after the header; fails the test on anything malformed.
std::vector<Point> csvPoints(const std::string& text) {
    const std::vector<std::string> rows = lines(text);
    std::vector<Point> points;
    // An empty output fails the test and gives no points, so the callers' size checks fail as
    // well.
    EXPECT_FALSE(rows.empty());
    if (rows.empty()) return points;
    EXPECT_EQ(rows[0], "frequency_hz,response_db");
    for (size_t i = 1; i < rows.size(); ++i) {
        Point p{};
        char comma = 0;
        std::istringstream in(rows[i]);
        // A row that does not parse still adds a point, so the points after it keep their indexes.
        EXPECT_TRUE(in >> p.hz >> comma >> p.db && comma == ',') << rows[i];
        points.push_back(p);
    }
    return points;
}

// The response command with the plug-in, one --set per setting in order, and --csv only when
// asked.
std::vector<std::string> responseArgs(const std::vector<std::string>& sets, bool csv) {
    std::vector<std::string> args = {"response", "--plugin", OEQ_PLUGIN_PATH};
    for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
    if (csv) args.push_back("--csv");
    return args;
}

// Each row sets the plug-in and checks the curve at given indexes to within 1e-4 dB.
TEST(Response, KnownPointsOfTheCurve) {
    const struct {
        std::vector<std::string> sets;
        std::vector<std::pair<int, double>> points;  // index, dB
    } rows[] = {
        {{}, {{0, 0.0}, {79, 0.0}, {159, 0.0}}},
        {{"Mid 2: Gain=5", "Range (unit version)=+/-12 dB"}, {{0, 0.2094}, {79, 9.8545}, {159, 0.0312}}},
        {{"High: Gain=5"}, {{0, 0.0}, {148, 3.6321}, {159, 6.0}}},  // half the 20 kHz shelf's gain at its corner
        {{"Mid 2: Gain=5", "High: Gain=-5", "EQ on=Off (bypass)"}, {{0, 0.0}, {79, 0.0}, {159, 0.0}}},
    };
    for (const auto& row : rows) {
        std::string shown;
        for (const std::string& s : row.sets) shown += s + "; ";
        SCOPED_TRACE(shown);
        const Result r = run(responseArgs(row.sets, true));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<Point> curve = csvPoints(r.out);
        // The grid has 160 points, indexes 0 to 159.
        ASSERT_EQ(curve.size(), 160u);
        for (const auto& [i, db] : row.points) EXPECT_NEAR(curve[i].db, db, 1e-4) << "point " << i;
    }
}

// Point i lies at 20 × 1000^(i/159): 20 Hz at 0, about 619 Hz at 79, about 12.4 kHz at 148 and 20
// kHz at 159.
TEST(Response, GridRunsFrom20HzTo20kHzInLogSteps) {
    const Result r = run(responseArgs({}, true));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Point> curve = csvPoints(r.out);
    ASSERT_EQ(curve.size(), 160u);
    for (int i : {0, 79, 148, 159}) EXPECT_NEAR(curve[i].hz, 20 * std::pow(1000.0, i / 159.0), 1e-3);
}

TEST(Response, TableHasAHeaderAndOneRowPerPoint) {
    const Result csv = run(responseArgs({"Mid 1: Gain=-3"}, true));
    // The same setting without --csv, so the table and the CSV can be compared point by point.
    const Result table = run(responseArgs({"Mid 1: Gain=-3"}, false));
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> rows = lines(table.out);
    // A header row plus one row for each of the 160 points.
    ASSERT_EQ(rows.size(), 161u);
    EXPECT_NE(rows[0].find("freq_hz"), std::string::npos);
    EXPECT_NE(rows[0].find("db"), std::string::npos);
    // The same numbers as the CSV, to the table's precision.
    const std::vector<Point> curve = csvPoints(csv.out);
    ASSERT_EQ(curve.size(), 160u);
    for (size_t i = 0; i < curve.size(); ++i) {
        Point p{};
        // The table's columns are separated by whitespace; row i + 1 holds CSV point i.
        std::istringstream(rows[i + 1]) >> p.hz >> p.db;
        EXPECT_NEAR(p.hz, curve[i].hz, 1e-3);
        EXPECT_NEAR(p.db, curve[i].db, 1e-4);
    }
}

}  // namespace
