/*
 * Drives a PostgreSQL cluster through bash scripts and replaces its server around a test's write.
 * before() prepares the copy or the standby; after() notes the old server's last transaction id,
 * puts the replacement in its place and uses up ids until that one is passed, so both halves must
 * be given the same fault. A failed script leaves its text in error_, which nothing clears, so
 * started() stays false and later halves refuse to run. OwnMain() keeps one such cluster for the
 * whole process.
 */
#include "support/main_identity.h"

#include "core/pos_error.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <memory>
#include <QProcess>

namespace mainid {

namespace {

QString ScriptPath(const QString& name)
{
    return QDir(TestSourceDir()).filePath(QStringLiteral("scripts/") + name);
}

} // namespace

const char* FaultName(Fault f)
{
    return f == Fault::RestoredCopy ? "main restored from a copy taken before the COMMIT"
                                    : "a standby promoted in main's place";
}

// Takes the first line start-pg prints as the cluster's directory and the second as its port. On a
// failed run or a shorter output dir_ stays empty, so the destructor has nothing to stop.
Cluster::Cluster() : owner_(QCoreApplication::applicationPid())
{
    QString out;
    if (!script(QStringLiteral("start-pg"), {}, &out))
        return;
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 2) {
        error_ = QStringLiteral("start-pg printed: ") + out;
        return;
    }
    dir_ = lines[0].trimmed();
    port_ = quint16(lines[1].trimmed().toUInt());
}

Cluster::~Cluster()
{
    // A child forked from the process that started it leaves it running.
    if (!dir_.isEmpty() && owner_ == QCoreApplication::applicationPid())
        script(QStringLiteral("stop-pg"), {dir_});
}

// The text is built from port_ at each call and stays right after a fault, because the replacement
// listens on the same port.
QString Cluster::adminText() const
{
    ConnParts p;
    p.driver = QStringLiteral("PostgreSQL");
    p.server = QStringLiteral("127.0.0.1:%1").arg(port_);
    p.uid = QStringLiteral("postgres");
    p.database = QStringLiteral("postgres");
    return MakeConnText(p);
}

// A timeout (180000 ms, three minutes), a crash and a nonzero exit code all count as failure. Then
// error_ gets the command with its error output, and *out is left as it was.
bool Cluster::script(const QString& program, const QStringList& args, QString* out)
{
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{ScriptPath(program)} + args);
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Only a timeout gets here with the process still running; it is killed and waited for
        // before its error output is read.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        error_ = program + u' ' + args.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
}

// Asking for the id takes one itself, so the result is higher than every id the server gave
// before.
qint64 Cluster::lastXid()
{
    Connection c;
    c.open(adminText(), ShareMode::Separate);
    return c.query(QStringLiteral("SELECT txid_current()")).getInt64(0);
}

bool Cluster::advancePast(qint64 xid)
{
    // Each statement its own transaction, each given the next id.
    Connection c;
    c.open(adminText(), ShareMode::Separate);
    // If the old main had reached 900 and the new server stands at 850, the loop ends when it
    // reads 901. The bound keeps a server that lies far behind from holding the test forever.
    for (int n = 0; n < 1000000; ++n)
        if (c.query(QStringLiteral("SELECT txid_current()")).getInt64(0) > xid)
            return true;
    error_ = QStringLiteral("the transaction ids did not pass %1").arg(xid);
    return false;
}

bool Cluster::before(Fault f)
{
    if (!started())
        return false;
    try {
        if (f == Fault::RestoredCopy)
            return script(QStringLiteral("pg-replace"), {QStringLiteral("copy"), dir_});
        // The standby replays pages the store changes (as a store's does all day), so that its first
        // checkpoint once promoted takes its time; then it falls behind.
        if (!script(QStringLiteral("pg-replace"), {QStringLiteral("standby"), dir_}))
            return false;
        {
            // The block destroys this connection before the scripts below run. The DROP lets
            // before() be called again on the same cluster.
            Connection c;
            c.open(adminText(), ShareMode::Separate);
            c.execute(QStringLiteral("DROP TABLE IF EXISTS zevpos_replayed"));
            c.execute(QStringLiteral("CREATE TABLE zevpos_replayed AS SELECT generate_series(1, 200000) AS n"));
        }
        // Catching up must come before the cut, so that the standby has the table's pages to
        // replay but misses the write that follows.
        return script(QStringLiteral("pg-replace"), {QStringLiteral("catchup"), dir_})
               && script(QStringLiteral("pg-replace"), {QStringLiteral("cut"), dir_});
    } catch (const PosError& e) {
        error_ = e.description();
        return false;
    }
}

bool Cluster::after(Fault f)
{
    if (!started())
        return false;
    try {
        // Read before the script runs: afterwards the old main is gone and its last id can no
        // longer be asked for.
        const qint64 given = lastXid();
        if (!script(QStringLiteral("pg-replace"), {f == Fault::RestoredCopy ? QStringLiteral("restore") : QStringLiteral("takeover"), dir_}))
            return false;
        return advancePast(given);
    } catch (const PosError& e) {
        error_ = e.description();
        return false;
    }
}

// had_ is kept beside before_ because qgetenv gives an empty array both for a variable that is
// unset and for one set to nothing.
TestPgOn::TestPgOn(const Cluster& c) : before_(qgetenv("ZEVPOS_TEST_PG")), had_(qEnvironmentVariableIsSet("ZEVPOS_TEST_PG"))
{
    qputenv("ZEVPOS_TEST_PG", c.adminText().toUtf8());
}

TestPgOn::~TestPgOn()
{
    if (had_)
        qputenv("ZEVPOS_TEST_PG", before_);
    else
        qunsetenv("ZEVPOS_TEST_PG");
}

namespace {

std::unique_ptr<Cluster>& Own()
{
    static std::unique_ptr<Cluster> own;
    return own;
}

} // namespace

Cluster* OwnMain()
{
    if (qEnvironmentVariableIsEmpty("ZEVPOS_SWEEP_MAIN_REPLACED"))
        return nullptr;
    // A cluster that failed to start is kept as well, so later calls return nullptr at once
    // instead of trying again, and ZEVPOS_TEST_PG keeps its old value.
    if (!Own()) {
        if (qEnvironmentVariableIsEmpty("ZEVPOS_TEST_PG"))
            return nullptr;
        Own() = std::make_unique<Cluster>();
        if (Own()->started())
            qputenv("ZEVPOS_TEST_PG", Own()->adminText().toUtf8());
    }
    return Own()->started() ? Own().get() : nullptr;
}

void StopOwnMain()
{
    Own().reset();
}

} // namespace mainid
