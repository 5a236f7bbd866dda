#include "core/paths.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZevPOS"));
    ApplyPathOptions(QApplication::arguments());
    QLabel w(QStringLiteral("ZevPOS"));
    w.setWindowTitle(QStringLiteral("ZevPOS"));
    w.resize(400, 200);
    w.show();
    return app.exec();
}
