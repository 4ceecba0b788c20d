/*
 * Converts dialog-template units into pixels from a font's measured average letter width and line
 * height. Buttons are widened to fit their translated text, and mnemonic ampersands are stripped
 * for accessible names.
 */
#include "ui/qt/dialog_units.h"

#include <QFontMetricsF>
#include <QWidget>
#include <cmath>

namespace kestrun {

DialogUnits::DialogUnits(const QFont& font) : font_(font) {
    const QFontMetricsF metrics(font);
    // The average width of the 52 Latin letters, as the template conversion measures it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The width of all 52 letters is divided by 52, giving the average advance of one letter.
    base_x_ = metrics.horizontalAdvance(letters) / 52.0;
    base_y_ = metrics.height();
}

DialogUnits::DialogUnits(const QWidget* widget) : DialogUnits(widget->font()) {}

int DialogUnits::x(int units) const {
    // One x unit is a quarter of base_x_. With the default base_x_ of 6, x(50) is lround(75),
    // which is 75 pixels.
    return static_cast<int>(std::lround(units * base_x_ / 4.0));
}

int DialogUnits::y(int units) const {
    return static_cast<int>(std::lround(units * base_y_ / 8.0));
}

int DialogUnits::button_width(const QString& text, int width_units) const {
    const QFontMetricsF metrics(font_);
    // The text's width is rounded up and 12 units of margin are added. If a text measures 40
    // pixels with base_x_ 6, that needs 40 + 18 = 58, and the default 50 units give 75, so 75 is
    // returned.
    const int needed = static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + x(12);
    return std::max(x(width_units), needed);
}

QString without_mnemonic(QString text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // A lone '&' is dropped. A doubled "&&" is kept as one '&', and the index skips the second
        // ampersand.
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                out += QLatin1Char('&'), ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

void set_accessible(QWidget* widget, const QString& name) {
    widget->setAccessibleName(without_mnemonic(name));
}

}  // namespace kestrun
