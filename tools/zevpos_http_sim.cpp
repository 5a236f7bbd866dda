// The goods price service's stand-in as a program, for the demo store and the tests: serves the
// two price pages in code page 949 from a data file, on time, late, never, or malformed.
//   zevpos_http_sim [--port N] [--data FILE] [--late MS | --never | --malformed]
// --port 0 (the default) picks a free port; the first line on standard output names it:
//   "zevpos_http_sim: listening on 127.0.0.1:PORT"
#include "http_sim_server.h"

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
    HttpSimServer server;
    QString error;
    if (const QString data = value("--data"); !data.isEmpty() && !server.loadPriceData(data, &error)) {
        QTextStream(stderr) << "zevpos_http_sim: " << error << '\n';
        return 2;
    }
    if (args.contains(QStringLiteral("--never")))
        server.setPriceMode(HttpSimServer::PriceMode::Never);
    else if (args.contains(QStringLiteral("--malformed")))
        server.setPriceMode(HttpSimServer::PriceMode::Malformed);
    else if (const QString late = value("--late"); !late.isEmpty())
        server.setPriceMode(HttpSimServer::PriceMode::Late, late.toInt());
    const quint16 port = quint16(value("--port").toUInt());
    if (!server.listen(port)) {
        QTextStream(stderr) << "zevpos_http_sim: cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    QTextStream(stdout) << "zevpos_http_sim: listening on " << server.hostPort() << Qt::endl;
    return app.exec();
}
