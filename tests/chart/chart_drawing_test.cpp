/*
 * Tests the lap and track charts by drawing them onto a canvas that records each fill, line,
 * polyline and text, using fixed text metrics. The lap tests check bar heights and colours, the
 * legend texts, hit tests by position, and thinning of labels when there are many laps. The track
 * tests check that drawn points are limited by the width in pixels, that only series in the legend
 * are drawn, that a gap splits a line, and the text for an empty track. A last test checks the SVG
 * canvas's markup, escaping and per-character width estimate.
 */
#include "chart/chart_drawing.h"

#include <gtest/gtest.h>

#include "chart/chart_fixture.h"
#include "chart/svg_canvas.h"
#include "settings/language.h"

namespace kestrun {
namespace {

using testing::track_point_at;
using testing::workout_of_laps;

// Keeps what was drawn; text is 7 pixels a character and 14 high.
class RecordingCanvas : public ChartCanvas {
public:
    // One recorded fill, kept so that tests can count fills by colour.
    struct Rect {
        double x, y, width, height;
        ChartColor color;
    };
    // Fixed metrics keep the layout independent of fonts; for example, "Average 01:30.25" has 16
    // characters, so it is 112 wide.
    double text_width(const std::string& text) const override { return 7.0 * text.size(); }
    double text_height() const override { return 14; }
    void fill_rect(double x, double y, double w, double h, ChartColor color) override {
        rects.push_back({x, y, w, h, color});
    }
    // Only the pen colour is kept; the line's coordinates are not needed by any test here.
    void line(double, double, double, double, const ChartPen& pen) override {
        line_colors.push_back(pen.color);
    }
    void polyline(const std::vector<ChartPoint>& points, const ChartPen& pen) override {
        polylines.push_back(points);
        polyline_colors.push_back(pen.color);
    }
    void text(double, double, const std::string& text, ChartColor, TextAlign) override {
        texts.push_back(text);
    }
    // Counts the fills of one colour. A highlighted lap gives two: its bar and its legend sample.
    std::size_t rects_of(ChartColor color) const {
        return std::count_if(rects.begin(), rects.end(),
                             [&](const Rect& r) { return r.color == color; });
    }
    bool has_text(const std::string& t) const {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }

    std::vector<Rect> rects;
    std::vector<ChartColor> line_colors;
    std::vector<std::vector<ChartPoint>> polylines;
    std::vector<ChartColor> polyline_colors;
    std::vector<std::string> texts;
};

TEST(LapChartDrawing, BarsMarksAndHitTest) {
    UseBuiltInEnglish();
    // The lap times average (9000 + 8800 + 9300 + 9000) / 4 = 9025, shown as 01:30.25, so they are
    // hundredths of a second. Lap 2 is fastest, lap 3 slowest, and laps 1 and 4 are the two plain
    // bars.
    LapChartData data = lap_chart_data(workout_of_laps({9000, 8800, 9300, 9000}));
    RecordingCanvas canvas;
    LapChartLayout layout = layout_lap_chart(data, 600, 300, canvas);
    draw_lap_chart(data, layout, canvas);
    ASSERT_EQ(layout.bars.size(), 4u);
    EXPECT_EQ(canvas.rects_of(chart_colors::kFastest), 2u);  // bar and legend sample
    EXPECT_EQ(canvas.rects_of(chart_colors::kSlowest), 2u);
    EXPECT_EQ(canvas.rects_of(chart_colors::kBar), 2u);
    // The slowest bar is the tallest, and every bar stands inside the plot.
    EXPECT_LT(layout.bars[2].y, layout.bars[0].y);
    EXPECT_LT(layout.bars[0].y, layout.bars[1].y);
    for (const ChartRect& bar : layout.bars) {
        EXPECT_GE(bar.y, layout.plot.y);
        EXPECT_NEAR(bar.y + bar.height, layout.plot.y + layout.plot.height, 1e-9);
        EXPECT_GT(bar.height, 0);
    }
    EXPECT_TRUE(canvas.has_text("Fastest (Lap 2)"));
    EXPECT_TRUE(canvas.has_text("Average 01:30.25"));

    double middle = layout.plot.y + layout.plot.height / 2;
    double column = layout.column_width;
    // At 2.5 columns the point is mid-way into the third column, which is index 2. Points left of
    // the plot or above it give -1.
    EXPECT_EQ(lap_bar_at(layout, layout.plot.x + column * 2.5, middle), 2);
    EXPECT_EQ(lap_bar_at(layout, layout.plot.x + column * 0.1, layout.plot.y + 1), 0);
    EXPECT_EQ(lap_bar_at(layout, layout.plot.x - 1, middle), -1);
    EXPECT_EQ(lap_bar_at(layout, layout.plot.x + column, layout.plot.y - 1), -1);
}

TEST(LapChartDrawing, ManyLapsLabelOnlyEveryFewLaps) {
    UseBuiltInEnglish();
    // Five hundred equal laps get fewer than 60 texts in all, but the last lap number is still
    // labelled.
    LapChartData data = lap_chart_data(workout_of_laps(std::vector<uint32_t>(500, 6000)));
    RecordingCanvas canvas;
    LapChartLayout layout = layout_lap_chart(data, 400, 300, canvas);
    draw_lap_chart(data, layout, canvas);
    EXPECT_LT(canvas.texts.size(), 60u);
    EXPECT_TRUE(canvas.has_text("500"));
}

TEST(TrackChartDrawing, DrawsNoMoreThanThePixelsWhateverThePointCount) {
    UseBuiltInEnglish();
    TrackLog track;
    // Each value cycles with its own period, giving 200000 points spread across the chart.
    for (int i = 0; i < 200000; ++i)
        track.add(track_point_at(i % 36000, static_cast<uint16_t>(800 + i % 500),
                                 static_cast<uint8_t>(120 + i % 50), static_cast<int16_t>(i % 300),
                                 10));
    ChartOptions options;
    options.legend = {1, 2, 3};
    TrackChartData data = track_chart_data(track, nullptr, {}, options);
    RecordingCanvas canvas;
    draw_track_chart(data, options, 800, 400, canvas);
    ASSERT_EQ(canvas.polylines.size(), 3u);
    // Each drawn run keeps at most 4 points per pixel column, which is 3200 for a width of 800.
    for (const auto& run : canvas.polylines)
        EXPECT_LE(run.size(), 4u * 800u);
    EXPECT_TRUE(canvas.has_text("Speed (km/h)"));
    EXPECT_TRUE(canvas.has_text("Heart rate (bpm)"));
    EXPECT_TRUE(canvas.has_text("Altitude (m)"));
    EXPECT_TRUE(canvas.has_text("Distance (km)"));

    // Only the series the legend shows are drawn, and a gap wider than a pixel splits a line.
    options.legend = {2};
    // The 1000 points with a zero heart rate split the heart-rate line into two runs, and every
    // run drawn has the heart-rate colour.
    for (int i = 100000; i < 101000; ++i)
        track.at(i).set_heart_rate(0);
    data = track_chart_data(track, nullptr, {}, options);
    RecordingCanvas one;
    draw_track_chart(data, options, 800, 400, one);
    EXPECT_EQ(one.polylines.size(), 2u);
    for (ChartColor color : one.polyline_colors)
        EXPECT_EQ(color, chart_colors::kHeartRate);
    EXPECT_FALSE(one.has_text("Speed (km/h)"));
}

TEST(TrackChartDrawing, EmptyTrackSaysSo) {
    UseBuiltInEnglish();
    RecordingCanvas canvas;
    // Empty data draws the "No track points" message and no lines.
    draw_track_chart(TrackChartData{}, ChartOptions{}, 300, 200, canvas);
    EXPECT_TRUE(canvas.has_text("No track points"));
    EXPECT_TRUE(canvas.polylines.empty());
}

TEST(SvgCanvas, WritesEscapedDocument) {
    SvgCanvas svg(200, 100, 12);
    svg.fill_rect(0, 0, 200, 100, {255, 255, 255});
    // The pen's third field set to true gives a stroke-dasharray, and points are written with two
    // decimals.
    svg.polyline({{1, 2}, {3, 4}}, {{255, 0, 0}, 1.5, true});
    svg.text(10, 10, "Laps <5> & \"more\"", {0, 0, 0}, TextAlign::Center);
    std::string doc = svg.document();
    EXPECT_NE(doc.find(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100")"),
              std::string::npos);
    EXPECT_NE(doc.find(R"(points="1.00,2.00 3.00,4.00")"), std::string::npos);
    EXPECT_NE(doc.find(R"(stroke="#ff0000")"), std::string::npos);
    EXPECT_NE(doc.find("stroke-dasharray"), std::string::npos);
    // <, >, & and " in the text come out as entities.
    EXPECT_NE(doc.find("Laps &lt;5&gt; &amp; &quot;more&quot;</text>"), std::string::npos);
    EXPECT_NE(doc.find(R"(text-anchor="middle")"), std::string::npos);
    EXPECT_EQ(doc.substr(doc.size() - 7), "</svg>\n");
    // Without the window's metrics, widths are estimated per character, not per byte.
    EXPECT_DOUBLE_EQ(svg.text_width("Glättung"), svg.text_width("Glattung"));
}

}  // namespace
}  // namespace kestrun
