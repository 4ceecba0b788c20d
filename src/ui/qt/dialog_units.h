#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QWidget;

namespace kestrun {

// Dialog templates measure in dialog units: a quarter of the font's average character width
// across, an eighth of its height down. Windows convert them with their own font, so a longer
// text in German or French gets the room its font needs.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    explicit DialogUnits(const QWidget* widget);

    int x(int units) const;
    int y(int units) const;
    QSize size(int width_units, int height_units) const {
        return {x(width_units), y(height_units)};
    }

    // A button's width: the template's width, widened when the text needs more.
    int button_width(const QString& text, int width_units = 50) const;

private:
    double base_x_ = 6.0;
    double base_y_ = 13.0;
    QFont font_;
};

// Sets a widget's accessible name; `name` is the visible text with mnemonics removed when the
// control has one, or what the control is for.
void set_accessible(QWidget* widget, const QString& name);

// "&Ok" -> "Ok"; "Save && exit" -> "Save & exit".
QString without_mnemonic(QString text);

}  // namespace kestrun
