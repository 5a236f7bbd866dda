// The KICC local agent stand-in as a program, for the demo store and for trying a terminal
// against it: approves every request, on time, late or never.
//   zevpos_kicc_sim [--port N] [--late MS | --lost]
// --port 0 picks a free port (default 8090; point gsSetServerIp/gsSetServerPort at it, giSetVan 1).
// --late MS answers each request after MS milliseconds; --lost takes each request and never
// answers it (the terminal's wait runs out: an answer lost on the way).
// The first line on standard output names the port: "zevpos_kicc_sim: listening on 127.0.0.1:PORT".
#include "kicc_sim_server.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto value = [&](const char* name) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at >= 0 ? args.value(at + 1) : QString();
    };
    van::sim::KiccSimServer server;
    if (args.contains(QStringLiteral("--lost"))) {
        server.answer = van::sim::KiccAnswer::TooLate;
        server.lateMs = -1;
    } else if (const QString late = value("--late"); !late.isEmpty()) {
        bool ok = false;
        const int ms = late.toInt(&ok);
        if (!ok || ms < 0) {
            QTextStream(stderr) << "zevpos_kicc_sim: --late takes milliseconds, not " << late << '\n';
            return 2;
        }
        server.answer = van::sim::KiccAnswer::TooLate;
        server.lateMs = ms;
    }
    const QString portText = value("--port");
    const quint16 port = portText.isEmpty() ? quint16(8090) : quint16(portText.toUInt());
    if (!server.listen(port)) {
        QTextStream(stderr) << "zevpos_kicc_sim: cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    QTextStream(stdout) << "zevpos_kicc_sim: listening on 127.0.0.1:" << server.port() << Qt::endl;
    return app.exec();
}
