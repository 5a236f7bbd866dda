// One main for every test program: a QApplication on the offscreen platform, and settings and
// data folders of the test's own so no test touches the user's real ones.
#include "core/paths.h"
#include "platform/desktop.h"
#include "platform/qt_korean.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZevPOS"));
    platform::InstallDesktop();
    platform::LoadQtKoreanTexts();   // as the program does: message boxes show Korean buttons
    QTemporaryDir home;
    SetConfigDir(home.path() + QStringLiteral("/config"));
    SetDataDir(home.path() + QStringLiteral("/data"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
