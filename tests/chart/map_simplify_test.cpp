/*
 * Checks the one-pass simplification: simplification_tolerances gives each point a tolerance once,
 * and simplified_points then picks the points to draw at a zoom level from those numbers alone.
 * The results are held against a recursive Douglas-Peucker with a half-pixel epsilon. They are
 * also checked against the half-pixel bound directly, on a long random track split by a break.
 */
#include "chart/map_simplify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "chart/map_view.h"

namespace kestrun {
namespace {

// Douglas-Peucker as the books write it, to hold the one-pass tolerances against.
void reference_dp(const std::vector<WorldPoint>& p, std::size_t first, std::size_t last,
                  double epsilon, std::vector<bool>& keep) {
    // A segment with no point between its ends has nothing to drop.
    if (last <= first + 1)
        return;
    // Starting at -1 makes the first interior point the candidate even when every distance is 0.
    double farthest = -1;
    std::size_t split = first;
    for (std::size_t k = first + 1; k < last; ++k) {
        double d = segment_distance(p[k], p[first], p[last]);
        if (d > farthest) {
            farthest = d;
            split = k;
        }
    }
    // Every interior point lies within epsilon of the chord, so none of them is kept.
    if (farthest <= epsilon)
        return;
    keep[split] = true;
    // The split point ends the first half and starts the second, so both halves are measured
    // against it.
    reference_dp(p, first, split, epsilon, keep);
    reference_dp(p, split, last, epsilon, keep);
}

// A wandering track of `n` points around Zurich, a few metres a step.
std::vector<WorldPoint> random_walk(std::size_t n) {
    // A fixed seed gives the same track on every run, so failures repeat.
    std::mt19937 random(7);
    std::normal_distribution<double> step(0, 3e-5);
    std::vector<WorldPoint> points;
    GeoPoint here{47.37, 8.54};
    double heading = 0;
    for (std::size_t i = 0; i < n; ++i) {
        heading += step(random) * 3000;
        here.latitude += 2e-5 * std::cos(heading) + step(random);
        here.longitude += 3e-5 * std::sin(heading) + step(random);
        points.push_back(project(here));
    }
    return points;
}

TEST(MapSimplify, LevelsKeepWhatDouglasPeuckerKeeps) {
    std::vector<WorldPoint> points = random_walk(3000);
    std::vector<uint8_t> breaks(points.size(), 0);
    breaks[0] = 1;
    std::vector<float> tolerances = simplification_tolerances(points, breaks);
    for (int level : {10, 14, 17, 20}) {
        std::vector<bool> keep(points.size(), false);
        keep.front() = keep.back() = true;
        // The reference epsilon is half a pixel at this level, given in world units; the first and
        // last points are always kept.
        reference_dp(points, 0, points.size() - 1, 0.5 / world_scale(level), keep);
        std::vector<uint32_t> kept = simplified_points(tolerances, level);
        std::vector<uint32_t> expected;
        for (std::size_t i = 0; i < keep.size(); ++i)
            if (keep[i])
                expected.push_back(static_cast<uint32_t>(i));
        EXPECT_EQ(kept, expected) << "level " << level;
    }
}

TEST(MapSimplify, NoPointLeftOutLiesHalfAPixelOffTheDrawnLine) {
    std::vector<WorldPoint> points = random_walk(20000);
    std::vector<uint8_t> breaks(points.size(), 0);
    breaks[0] = 1;
    breaks[7000] = 1;  // a missing position: two lines
    std::vector<float> tolerances = simplification_tolerances(points, breaks);
    std::size_t previous_count = 0;
    for (int level = 8; level <= 20; ++level) {
        std::vector<uint32_t> kept = simplified_points(tolerances, level);
        EXPECT_GE(kept.size(), previous_count) << "closer levels keep more";
        previous_count = kept.size();
        EXPECT_EQ(kept.front(), 0u);
        EXPECT_EQ(kept.back(), points.size() - 1);
        // Both ends of each line are kept at every level: point 6999 ends the first line and point
        // 7000 starts the second.
        EXPECT_TRUE(std::find(kept.begin(), kept.end(), 6999u) != kept.end());
        EXPECT_TRUE(std::find(kept.begin(), kept.end(), 7000u) != kept.end());
        double scale = world_scale(level);
        double worst = 0;
        for (std::size_t k = 1; k < kept.size(); ++k)
            for (uint32_t i = kept[k - 1] + 1; i < kept[k]; ++i)
                worst = std::max(
                    worst,
                    segment_distance(points[i], points[kept[k - 1]], points[kept[k]]) * scale);
        // Distances are measured in pixels at this level, and no dropped point may lie more than
        // 1e-3 beyond half a pixel.
        EXPECT_LE(worst, 0.5 + 1e-3) << "level " << level;
    }
    // The whole track at a city's zoom needs far fewer points than it has.
    EXPECT_LT(simplified_points(tolerances, 12).size(), points.size() / 20);
}

TEST(MapSimplify, StraightLinesAndLevelsOfFractionalZooms) {
    std::vector<WorldPoint> line;
    for (int i = 0; i <= 100; ++i)
        line.push_back({0.5 + i * 1e-6, 0.5 + i * 2e-6});
    std::vector<uint8_t> breaks(line.size(), 0);
    breaks[0] = 1;
    std::vector<uint32_t> kept = simplified_points(simplification_tolerances(line, breaks), 20);
    // Every point of a straight line is within tolerance, so only the two ends remain.
    EXPECT_EQ(kept, (std::vector<uint32_t>{0, 100}));

    // Fractional zooms round up to the next level, so 12.01 and 12.99 both use level 13 and the
    // simplification is never coarser than the zoom drawn.
    EXPECT_EQ(simplification_level(12.0), 12);
    EXPECT_EQ(simplification_level(12.01), 13);
    EXPECT_EQ(simplification_level(12.99), 13);
    EXPECT_TRUE(simplification_tolerances({}, {}).empty());
}

}  // namespace
}  // namespace kestrun
