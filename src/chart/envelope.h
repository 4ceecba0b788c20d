#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

// A series reduced to what a plot can show: per column the smallest and largest value and the
// values where the line enters and leaves the column. Drawing a vertical stroke from min to max
// in every column and joining each column's last value to the next one's first keeps every peak
// of the series, however many samples fall into one column.
namespace kestrun {

struct EnvelopeColumn {
    static constexpr float kEmpty = std::numeric_limits<float>::quiet_NaN();

    float min = kEmpty;
    float max = kEmpty;
    float first = kEmpty;
    float last = kEmpty;
    // The line comes into this column from the previous column that holds values, without a
    // gap (a missing reading) in between.
    bool joined = false;

    bool empty() const { return min != min; }
};

struct Envelope {
    std::vector<EnvelopeColumn> columns;
    float min = EnvelopeColumn::kEmpty;  // over all columns
    float max = EnvelopeColumn::kEmpty;

    bool empty() const { return min != min; }
};

// Collects samples in x order into a fixed number of columns over [x_min, x_max]. A sample
// without a value (NaN) breaks the line.
class EnvelopeBuilder {
public:
    EnvelopeBuilder(std::size_t columns, double x_min, double x_max);

    void add(double x, float value) { add_at(column_of(x), value); }
    std::size_t column_of(double x) const {
        double position = (x - x_min_) * scale_;
        if (!(position > 0))
            return 0;
        return std::min(static_cast<std::size_t>(position), last_column_);
    }
    // A sample whose column is already known (several series over the same x).
    void add_at(std::size_t column, float value) {
        if (value != value) {  // no reading
            line_open_ = false;
            return;
        }
        EnvelopeColumn& c = envelope_.columns[column];
        if (c.empty()) {
            c.min = c.max = c.first = value;
            c.joined = line_open_;
        } else {
            c.min = std::min(c.min, value);
            c.max = std::max(c.max, value);
        }
        c.last = value;
        line_open_ = true;
    }
    Envelope finish() &&;

private:
    Envelope envelope_;
    double x_min_;
    double scale_;
    std::size_t last_column_;
    bool line_open_ = false;  // the last sample had a value
};

// The min/max envelope of samples (x ascending) in `columns` columns over [x_min, x_max].
Envelope min_max_envelope(const std::vector<double>& x, const std::vector<float>& values,
                          double x_min, double x_max, std::size_t columns);

// The envelope merged down to `columns` columns (fewer than it has); each new column takes the
// extremes of the columns it covers, so no peak is lost. More columns than the envelope has
// leave it as it is.
Envelope merge_envelope(const Envelope& envelope, std::size_t columns);

}  // namespace kestrun
