#include "chart/envelope.h"

#include <algorithm>
#include <cmath>

namespace kestrun {

EnvelopeBuilder::EnvelopeBuilder(std::size_t columns, double x_min, double x_max) : x_min_(x_min) {
    envelope_.columns.resize(std::max<std::size_t>(columns, 1));
    double span = x_max - x_min;
    scale_ = span > 0 ? static_cast<double>(envelope_.columns.size()) / span : 0.0;
}

std::size_t EnvelopeBuilder::column_of(double x) const {
    double position = (x - x_min_) * scale_;
    if (!(position > 0))
        return 0;
    std::size_t last = envelope_.columns.size() - 1;
    return std::min(static_cast<std::size_t>(position), last);
}

void EnvelopeBuilder::add(double x, float value) {
    if (std::isnan(value)) {
        line_open_ = false;
        return;
    }
    EnvelopeColumn& column = envelope_.columns[column_of(x)];
    if (column.empty()) {
        column.min = column.max = column.first = value;
        column.joined = line_open_;
    } else {
        column.min = std::min(column.min, value);
        column.max = std::max(column.max, value);
    }
    column.last = value;
    line_open_ = true;
    if (envelope_.empty()) {
        envelope_.min = envelope_.max = value;
    } else {
        envelope_.min = std::min(envelope_.min, value);
        envelope_.max = std::max(envelope_.max, value);
    }
}

Envelope EnvelopeBuilder::finish() && {
    return std::move(envelope_);
}

Envelope min_max_envelope(const std::vector<double>& x, const std::vector<float>& values,
                          double x_min, double x_max, std::size_t columns) {
    EnvelopeBuilder builder(columns, x_min, x_max);
    std::size_t n = std::min(x.size(), values.size());
    for (std::size_t i = 0; i < n; ++i)
        builder.add(x[i], values[i]);
    return std::move(builder).finish();
}

Envelope merge_envelope(const Envelope& envelope, std::size_t columns) {
    std::size_t source_count = envelope.columns.size();
    if (columns == 0 || columns >= source_count)
        return envelope;
    Envelope merged;
    merged.min = envelope.min;
    merged.max = envelope.max;
    merged.columns.resize(columns);
    for (std::size_t j = 0; j < columns; ++j) {
        std::size_t begin = j * source_count / columns;
        std::size_t end = (j + 1) * source_count / columns;
        EnvelopeColumn& target = merged.columns[j];
        for (std::size_t i = begin; i < end; ++i) {
            const EnvelopeColumn& source = envelope.columns[i];
            if (source.empty())
                continue;
            if (target.empty()) {
                target = source;
            } else {
                target.min = std::min(target.min, source.min);
                target.max = std::max(target.max, source.max);
                target.last = source.last;
            }
        }
    }
    return merged;
}

}  // namespace kestrun
