#include "chart/envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrun {
namespace {

// A wavy series with one sharp spike up and one down, each a single sample.
struct Series {
    std::vector<double> x;
    std::vector<float> y;
};
Series wavy(std::size_t n, std::size_t spike_up, std::size_t spike_down) {
    Series s;
    for (std::size_t i = 0; i < n; ++i) {
        s.x.push_back(static_cast<double>(i));
        s.y.push_back(static_cast<float>(100 + 10 * std::sin(i * 0.001)));
    }
    s.y[spike_up] = 500;
    s.y[spike_down] = -300;
    return s;
}

TEST(Envelope, EveryColumnHoldsTheExtremesOfItsSamples) {
    Series s = wavy(100000, 12345, 87654);
    Envelope e = min_max_envelope(s.x, s.y, 0, 99999, 100);
    ASSERT_EQ(e.columns.size(), 100u);
    EXPECT_EQ(e.max, 500.0f);
    EXPECT_EQ(e.min, -300.0f);
    EnvelopeBuilder columns(100, 0, 99999);
    for (std::size_t c = 0; c < 100; ++c) {
        float lo = INFINITY;
        float hi = -INFINITY;
        float first = NAN;
        float last = NAN;
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            if (columns.column_of(s.x[i]) != c)
                continue;
            lo = std::min(lo, s.y[i]);
            hi = std::max(hi, s.y[i]);
            if (std::isnan(first))
                first = s.y[i];
            last = s.y[i];
        }
        SCOPED_TRACE(c);
        EXPECT_EQ(e.columns[c].min, lo);
        EXPECT_EQ(e.columns[c].max, hi);
        EXPECT_EQ(e.columns[c].first, first);
        EXPECT_EQ(e.columns[c].last, last);
        EXPECT_EQ(e.columns[c].joined, c > 0);
    }
}

TEST(Envelope, MergingToPixelsKeepsTheSpikes) {
    Series s = wavy(200000, 3, 199990);  // spikes in the first and the last column
    Envelope base = min_max_envelope(s.x, s.y, 0, 199999, 4096);
    for (std::size_t pixels : {1u, 7u, 333u, 1000u, 4095u}) {
        SCOPED_TRACE(pixels);
        Envelope shown = merge_envelope(base, pixels);
        ASSERT_EQ(shown.columns.size(), pixels);
        EXPECT_EQ(shown.columns.front().max, 500.0f);
        EXPECT_EQ(shown.columns.back().min, -300.0f);
        EXPECT_EQ(shown.columns.front().first, s.y[0]);
        EXPECT_EQ(shown.columns.back().last, s.y.back());
        // Each pixel holds exactly the extremes of the columns it covers.
        for (std::size_t j = 0; j < pixels; ++j) {
            float hi = -INFINITY;
            for (std::size_t i = j * 4096 / pixels; i < (j + 1) * 4096 / pixels; ++i)
                hi = std::max(hi, base.columns[i].max);
            ASSERT_EQ(shown.columns[j].max, hi);
        }
    }
    EXPECT_EQ(merge_envelope(base, 5000).columns.size(), 4096u);
}

TEST(Envelope, MissingReadingsBreakTheLine) {
    std::vector<double> x = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<float> y = {1, 2, NAN, NAN, NAN, NAN, 3, 4, 5, 6};
    Envelope e = min_max_envelope(x, y, 0, 9, 10);
    EXPECT_FALSE(e.columns[0].joined);
    EXPECT_TRUE(e.columns[1].joined);
    EXPECT_TRUE(e.columns[2].empty());
    EXPECT_FALSE(e.columns[6].joined);  // after the gap
    EXPECT_TRUE(e.columns[7].joined);

    // Merged into two columns, the gap still separates the second column from the first.
    Envelope coarse = min_max_envelope(x, y, 0, 9, 2);
    EXPECT_EQ(coarse.columns[0].min, 1.0f);
    EXPECT_EQ(coarse.columns[1].first, 3.0f);
    EXPECT_FALSE(coarse.columns[1].joined);
}

TEST(Envelope, DegenerateRanges) {
    // No width at all: every sample lands in the first column.
    Envelope single = min_max_envelope({5, 5, 5}, {3, 1, 2}, 5, 5, 10);
    EXPECT_EQ(single.columns[0].min, 1.0f);
    EXPECT_EQ(single.columns[0].max, 3.0f);
    EXPECT_TRUE(single.columns[1].empty());
    // Nothing but missing readings: an empty envelope.
    Envelope none = min_max_envelope({0, 1}, {NAN, NAN}, 0, 1, 4);
    EXPECT_TRUE(none.empty());
    // Samples outside the range are clamped to the edge columns, not written past them.
    Envelope outside = min_max_envelope({-5, 50}, {1, 2}, 0, 10, 4);
    EXPECT_EQ(outside.columns[0].max, 1.0f);
    EXPECT_EQ(outside.columns[3].max, 2.0f);
}

}  // namespace
}  // namespace kestrun
