/*
 * Accepts Enter, Return and Escape key events and reports whether it did, so a caller can return
 * early instead of passing the key to the dialog's default handling.
 */
#include "ui/qt/dialog_keys.h"

#include <QKeyEvent>

namespace kestrun {

bool swallow_enter_and_escape(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    event->accept();
    return true;
}

}  // namespace kestrun
