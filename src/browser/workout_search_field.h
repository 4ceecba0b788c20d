#pragma once

#include <QLineEdit>

namespace kestrun {

// The search field above the workout tree: every change of its text asks for the tree to be
// filtered to the workouts whose name contains it; Escape clears it.
class WorkoutSearchField : public QLineEdit {
    Q_OBJECT

public:
    explicit WorkoutSearchField(QWidget* parent = nullptr);
    void refresh_language();

signals:
    void search_changed(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kestrun
