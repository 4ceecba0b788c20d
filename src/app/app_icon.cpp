#include "app/app_icon.h"

// The resources of a static library are registered by hand, once, before their first use.
static void register_app_resources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(kestrun_app);
        return true;
    }();
    (void)registered;
}

namespace kestrun {

QIcon app_icon() {
    // Made once: the window, the application and the About box share it.
    static const QIcon icon = [] {
        register_app_resources();
        QIcon made;
        for (int size : {16, 32, 48, 64, 128})
            made.addFile(QStringLiteral(":/kestrun/kestrun-%1.png").arg(size), QSize(size, size));
        return made;
    }();
    return icon;
}

}  // namespace kestrun
