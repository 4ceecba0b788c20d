/*
 * Computes distances over the Earth's surface with the haversine formula in two precisions.
 * great_circle_metres works in double precision on degrees, using the library sine and cosine.
 * point_distance_dm takes positions in units of 1e-7 degree and replaces each sine and cosine by
 * the one two-term series helper, in single precision, then scales by kEarthDiameterCm down to
 * decimetres.
 */
#include "workout/great_circle.h"

#include <algorithm>
#include <cmath>

namespace kestrun {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadiusMetres = 6371008.8;
constexpr float kEarthDiameterCm = 1274200064.0f;

// sin^2(theta / 2) as theta^2/4 - theta^4/48, theta from units of 1e-7 degree.
float half_angle_sine_squared(int64_t units) {
    // Units of 1e-7 degree become radians, so 10,000,000 units is one degree.
    auto theta = static_cast<float>(static_cast<double>(units) * 1e-7 * kPi / 180.0);
    float t2 = theta * theta;
    return t2 / 4.0f - t2 * t2 / 48.0f;
}

}  // namespace

double great_circle_metres(double lat1, double lon1, double lat2, double lon2) {
    const double to_radians = kPi / 180.0;
    const double dlat = (lat2 - lat1) * to_radians;
    const double dlon = (lon2 - lon1) * to_radians;
    const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(lat1 * to_radians) * std::cos(lat2 * to_radians) *
                         std::sin(dlon / 2) * std::sin(dlon / 2);
    // Capping at 1 keeps asin defined when rounding lifts sqrt(a) just above 1.
    return 2 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(a)));
}

int32_t point_distance_dm(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
    // The cosine of the latitude comes from the identity cos x = 1 - 2 sin^2(x/2), reusing the
    // same series.
    float cos1 = 1.0f - 2.0f * half_angle_sine_squared(lat1);
    float cos2 = 1.0f - 2.0f * half_angle_sine_squared(lat2);
    float h = half_angle_sine_squared(int64_t{lat2} - lat1) +
              half_angle_sine_squared(int64_t{lon2} - lon1) * cos1 * cos2;
    // The series leave [0, 1] only for distances far beyond neighbouring points.
    h = std::clamp(h, 0.0f, 1.0f);
    // The diameter is in centimetres, so dividing by 10 gives the tenths of a metre returned.
    float centimetres = kEarthDiameterCm * std::asin(std::sqrt(h));
    return static_cast<int32_t>(centimetres / 10.0f);
}

}  // namespace kestrun
