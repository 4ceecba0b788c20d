#include "app/app_icon.h"

namespace kestrun {

QIcon app_icon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/kestrun/kestrun-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace kestrun
