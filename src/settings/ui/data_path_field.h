#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "ui/qt/dialog_units.h"

namespace kestrun {

// The read-only data path and its "..." button, as the Data Path and Options dialogs show them.
struct DataPathField {
    QLineEdit* path = nullptr;
    QPushButton* browse = nullptr;
};

// `accessible` names the field for screen readers; `width` is its least width in dialog units.
DataPathField make_data_path_field(QWidget* parent, const QString& path, const QString& accessible,
                                   int width, const DialogUnits& units);

// A long path shows its beginning; the whole path is the field's tool tip.
void show_data_path(QLineEdit* field, const QString& path);

}  // namespace kestrun
