#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "chart/map_projection.h"

// Simplification of a track for drawing at a zoom level. Douglas-Peucker is run once to the
// end, and each point keeps the tolerance below which it is kept (never above its parent's in
// the recursion, so the points of a tolerance are exactly those Douglas-Peucker keeps at it).
// A level then keeps the points whose tolerance reaches half a pixel at that zoom: every point
// left out lies within half a pixel of the drawn line.
namespace kestrun {

// `breaks[i]` is set where the line does not come into point i; the ends of every line are
// always kept. The result holds one tolerance per point in world units; the ends hold infinity.
// `stop`, when set while it runs, ends it early with part of the tolerances.
std::vector<float> simplification_tolerances(const std::vector<WorldPoint>& points,
                                             const std::vector<uint8_t>& breaks,
                                             const std::atomic<bool>* stop = nullptr);

// The zoom level whose simplification draws a map at `zoom` without moving the line by more
// than half a pixel: the next whole zoom at or above it.
int simplification_level(double zoom);

// The indices of the points kept at a level, ascending.
std::vector<uint32_t> simplified_points(const std::vector<float>& tolerances, int level);

// The distance from p to the segment a-b.
double segment_distance(WorldPoint p, WorldPoint a, WorldPoint b);

}  // namespace kestrun
