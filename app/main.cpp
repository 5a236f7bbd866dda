#include "core/paths.h"
#include "core/pos_error.h"
#include "core/program_start.h"
#include "platform/services.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZevPOS"));
    ApplyPathOptions(QApplication::arguments());
    try {
        // The login window takes this place; until then a plain window that opens and closes.
        Main([] {
            QDialog w;
            w.setWindowTitle(QStringLiteral("ZevPOS"));
            auto* layout = new QVBoxLayout(&w);
            layout->addWidget(new QLabel(QStringLiteral("ZevPOS")));
            w.resize(400, 200);
            w.exec();
        });
    } catch (const PosError& e) {
        platform::MsgBox(e.description(), platform::vbCritical, QStringLiteral("확인요망!!"));
        return 1;
    }
    // The program lives on while a window the login opened (the sales screen) stays open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return app.exec();
    return 0;
}
