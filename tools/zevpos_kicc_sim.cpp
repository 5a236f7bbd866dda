// The KICC local agent stand-in as a program, for the demo store: approves every request.
//   zevpos_kicc_sim [--port N]   (default 8090; point gsSetServerIp/gsSetServerPort at it)
#include "kicc_sim_server.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--port"));
    const quint16 port = at >= 0 ? quint16(args.value(at + 1).toUInt()) : quint16(8090);
    van::sim::KiccSimServer server;
    if (!server.listen(port)) {
        QTextStream(stderr) << "zevpos_kicc_sim: cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    QTextStream(stdout) << "zevpos_kicc_sim: listening on 127.0.0.1:" << server.port() << Qt::endl;
    return app.exec();
}
