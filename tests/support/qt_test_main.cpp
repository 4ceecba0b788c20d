// Window tests run in one QApplication on the offscreen platform, with the program folder, the
// settings file and the registry store in a folder of their own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>

#include "support/temp_dir.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kestrun::testing::TempDir program_folder;
    ::setenv("KESTRUN_PROGRAM_DIR", program_folder.path().c_str(), 1);
    ::setenv("KESTRUN_REGISTRY", program_folder.file("registry.ini").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", program_folder.path().c_str(), 1);
    std::filesystem::create_directories(program_folder.file("Lang"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrun"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
