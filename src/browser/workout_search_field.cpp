/*
 * Sets up the search field above the tree: each text change is passed on as search_changed, the
 * placeholder and accessible name follow the language, and Escape empties a field that holds text.
 */
#include "browser/workout_search_field.h"

#include <QKeyEvent>

#include "settings/language.h"
#include "ui/string_ids.h"

namespace kestrun {

WorkoutSearchField::WorkoutSearchField(QWidget* parent) : QLineEdit(parent) {
    setObjectName("searchWorkouts");
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &WorkoutSearchField::search_changed);
    refresh_language();
}

void WorkoutSearchField::refresh_language() {
    const QString name = QString::fromStdString(GetText(kStrOverviewSearch));
    setAccessibleName(name);
    setPlaceholderText(name);
}

void WorkoutSearchField::keyPressEvent(QKeyEvent* event) {
    // Escape on an already empty field goes to the base handler like any other key.
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace kestrun
