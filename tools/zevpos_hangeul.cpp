// Writes the on-screen keyboard's composition table: zevpos_hangeul <path of HanGeul.txt>.
#include "core/hangul_compose.h"

#include <QCoreApplication>
#include <cstdio>

// Exits with 2 unless exactly one path is given, 1 with the writer's error text on stderr, and 0
// once that text comes back empty.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program name counts too, so one path makes two.
    if (args.size() != 2) {
        std::fputs("usage: zevpos_hangeul <path of HanGeul.txt>\n", stderr);
        return 2;
    }
    const QString error = WriteHanGeulFile(args.at(1));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
