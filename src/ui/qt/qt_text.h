#pragma once

#include <QString>

// The current language's text of a string id, for a widget.
namespace kestrun {

QString qt_text(int id);

}  // namespace kestrun
