/*
 * Creates the read-only path field and its browse button for both data path dialogs. It keeps the
 * field's display in show_data_path, which is called again whenever the path changes.
 */
#include "settings/ui/data_path_field.h"

#include "settings/language.h"
#include "ui/string_ids.h"

namespace kestrun {

DataPathField make_data_path_field(QWidget* parent, const QString& path, const QString& accessible,
                                   int width, const DialogUnits& units) {
    DataPathField field;
    field.path = new QLineEdit(parent);
    field.path->setObjectName(QStringLiteral("dataPathField"));
    field.path->setReadOnly(true);
    show_data_path(field.path, path);
    field.path->setMinimumWidth(units.x(width));
    set_accessible(field.path, accessible);
    field.browse = new QPushButton(QStringLiteral("..."), parent);
    field.browse->setObjectName(QStringLiteral("browseButton"));
    field.browse->setFixedWidth(units.button_width(field.browse->text(), 16));
    set_accessible(field.browse, QString::fromStdString(GetText(kStrBrowseDataFolder)));
    return field;
}

void show_data_path(QLineEdit* field, const QString& path) {
    field->setText(path);
    // Moving the cursor to 0 after setText scrolls the read-only field back to the start of the
    // text.
    field->setCursorPosition(0);
    field->setToolTip(path);
}

}  // namespace kestrun
