/*
 * Builds per-column min/max envelopes. EnvelopeBuilder maps each x to a column and folds its value
 * in, finish derives the overall range from the non-empty columns, and merge_envelope narrows an
 * envelope by combining neighbouring columns.
 */
#include "chart/envelope.h"

#include <algorithm>

namespace kestrun {

EnvelopeBuilder::EnvelopeBuilder(std::size_t columns, double x_min, double x_max) : x_min_(x_min) {
    // There is at least one column, so last_column_ is valid and column_of never goes past the
    // end.
    envelope_.columns.resize(std::max<std::size_t>(columns, 1));
    last_column_ = envelope_.columns.size() - 1;
    double span = x_max - x_min;
    // A span of zero or less gives scale 0, which puts every sample in column 0.
    scale_ = span > 0 ? static_cast<double>(envelope_.columns.size()) / span : 0.0;
}

Envelope EnvelopeBuilder::finish() && {
    for (const EnvelopeColumn& column : envelope_.columns) {
        if (column.empty())
            continue;
        if (envelope_.empty()) {
            envelope_.min = column.min;
            envelope_.max = column.max;
        } else {
            envelope_.min = std::min(envelope_.min, column.min);
            envelope_.max = std::max(envelope_.max, column.max);
        }
    }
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
        // Integer bounds split the source evenly: 10 columns into 3 gives the ranges 0-3, 3-6 and
        // 6-10, so each source column is used once.
        std::size_t begin = j * source_count / columns;
        std::size_t end = (j + 1) * source_count / columns;
        EnvelopeColumn& target = merged.columns[j];
        for (std::size_t i = begin; i < end; ++i) {
            const EnvelopeColumn& source = envelope.columns[i];
            if (source.empty())
                continue;
            if (target.empty()) {
                // The first non-empty source keeps its first value and joined flag. Later sources
                // only widen the extremes and move last.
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
