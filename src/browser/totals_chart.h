#pragma once

#include <QWidget>
#include <vector>

#include "workout/training_totals.h"

namespace kestrun {

// Bars of the totals, one per period in order, of their time or their distance. The period
// labels are drawn under the bars as far as there is room for them.
class TotalsChart : public QWidget {
    Q_OBJECT

public:
    explicit TotalsChart(QWidget* parent = nullptr);

    void set_totals(const std::vector<PeriodTotal>& periods, bool by_distance);
    bool by_distance() const { return by_distance_; }
    // The value of each bar (seconds or 0.1 m), as drawn.
    std::vector<uint64_t> values() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<PeriodTotal> periods_;
    bool by_distance_ = false;
};

}  // namespace kestrun
