// Another program's window for tests: opens one top-level window with the given title on the X
// display, prints "ready" once it is shown, and exits 0 when the window is asked to close.
//
//   QT_QPA_PLATFORM=xcb DISPLAY=:N zevpos_titled_window TITLE
#include <QApplication>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("usage: zevpos_titled_window TITLE\n", stderr);
        return 2;
    }
    QWidget window;
    window.setWindowTitle(args[1]);
    window.resize(200, 100);
    window.show();
    QCoreApplication::processEvents();
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
