#pragma once

#include <cstdint>

// Distances on the Earth's surface, in one place: the exact great-circle distance that imports
// and statistics sum, and the short-step series the KML export writes with.
namespace kestrun {

// Great-circle distance in metres between two positions in degrees (haversine on a sphere of the
// mean Earth radius, in double precision).
double great_circle_metres(double lat1, double lon1, double lat2, double lon2);

// Distance between two positions (degrees x 10,000,000) in tenths of a metre, by the haversine
// formula with two-term series, in single precision: accurate for neighbouring track points.
int32_t point_distance_dm(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);

}  // namespace kestrun
