/*
 * Converts the current language's text for a string id from UTF-8 into a QString.
 */
#include "ui/qt/qt_text.h"

#include "settings/language.h"

namespace kestrun {

QString qt_text(int id) {
    return QString::fromStdString(GetText(id));
}

}  // namespace kestrun
