#include "chart/map_simplify.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrun {

namespace {

// The squared distance from p to the segment a-b: the search compares these, and takes the
// root of the farthest alone.
double squared_segment_distance(WorldPoint p, WorldPoint a, WorldPoint b) {
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    double ex = p.x - (a.x + t * dx);
    double ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

}  // namespace

double segment_distance(WorldPoint p, WorldPoint a, WorldPoint b) {
    return std::sqrt(squared_segment_distance(p, a, b));
}

std::vector<float> simplification_tolerances(const std::vector<WorldPoint>& points,
                                             const std::vector<uint8_t>& breaks,
                                             const std::atomic<bool>* stop) {
    constexpr float kAlways = std::numeric_limits<float>::infinity();
    std::vector<float> tolerance(points.size(), 0.0f);
    struct Span {
        std::size_t first;
        std::size_t last;
        float limit;  // the tolerance of the point that split this span off
    };
    std::vector<Span> stack;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= points.size(); ++i) {
        if (i < points.size() && !breaks[i])
            continue;
        // Points start..i-1 make one line.
        tolerance[start] = kAlways;
        tolerance[i - 1] = kAlways;
        stack.push_back({start, i - 1, kAlways});
        while (!stack.empty()) {
            if (stop && stop->load(std::memory_order_relaxed))
                return tolerance;
            Span span = stack.back();
            stack.pop_back();
            if (span.last <= span.first + 1)
                continue;
            // The farthest point by squared distance; inside the segment's stretch that is the
            // cross product squared over the length squared, compared without dividing.
            const WorldPoint a = points[span.first];
            const WorldPoint b = points[span.last];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double length2 = dx * dx + dy * dy;
            double farthest = -1;  // squared distance
            std::size_t split = span.first + 1;
            for (std::size_t k = span.first + 1; k < span.last; ++k) {
                double px = points[k].x - a.x;
                double py = points[k].y - a.y;
                double along = px * dx + py * dy;
                double d;
                if (along <= 0 || length2 == 0) {
                    d = px * px + py * py;
                } else if (along >= length2) {
                    double qx = points[k].x - b.x;
                    double qy = points[k].y - b.y;
                    d = qx * qx + qy * qy;
                } else {
                    double cross = px * dy - py * dx;
                    d = cross * cross / length2;
                }
                if (d > farthest) {
                    farthest = d;
                    split = k;
                }
            }
            float t = std::min(static_cast<float>(std::sqrt(farthest)), span.limit);
            tolerance[split] = t;
            stack.push_back({span.first, split, t});
            stack.push_back({split, span.last, t});
        }
        start = i;
    }
    return tolerance;
}

int simplification_level(double zoom) {
    return std::clamp(static_cast<int>(std::ceil(zoom - 1e-9)), 0, 30);
}

std::vector<uint32_t> simplified_points(const std::vector<float>& tolerances, int level) {
    // Half a pixel at the level, in world units.
    float limit = static_cast<float>(0.5 / world_scale(level));
    std::vector<uint32_t> kept;
    for (std::size_t i = 0; i < tolerances.size(); ++i)
        if (tolerances[i] > limit)
            kept.push_back(static_cast<uint32_t>(i));
    return kept;
}

}  // namespace kestrun
