/*
 * Simulates a database being replaced by one that does not know a write just made. The terminal's
 * faults copy the SQLite file into memory, run the write and copy the old state back through the
 * open link. Main's faults use a control hook to carry out the write's COMMIT, swap the server,
 * and then report a lost connection. Each fault is a record of functions, and run may be called
 * only where applies returns true.
 */
#include "support/identity_faults.h"

#include "core/pos_error.h"
#include "db/connection.h"
#include "journal/journal_cancels.h"
#include "journal/journal_notes.h"
#include "support/main_identity.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace twodb {

namespace {

sqlite3* TerminalHandle()
{
    // The driver hands its handle over in a QVariant; the type name is checked before the cast, so
    // a link that is not SQLite gives null.
    const QVariant h = PosConn.database().driver() ? PosConn.database().driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// Copies the whole of one database into another through SQLite's backup.
bool Copy(sqlite3* from, sqlite3* to)
{
    // A step of -1 asks for all pages at once, and a busy or locked database is tried again.
    // sqlite3_backup_finish() stands first in the return so that the backup is released after a
    // failed step too.
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        return false;
    int rc = SQLITE_OK;
    do
        rc = sqlite3_backup_step(b, -1);
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    return sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE;
}

} // namespace

TerminalFileCopy::TerminalFileCopy()
{
    sqlite3* file = TerminalHandle();
    if (!file || sqlite3_open(":memory:", &copy_) != SQLITE_OK || !Copy(file, copy_))
        ADD_FAILURE() << "the terminal's file could not be copied";
}

TerminalFileCopy::~TerminalFileCopy()
{
    // sqlite3_open() can leave a handle even when it fails, so the pointer decides here, not the
    // success of the copy.
    if (copy_)
        sqlite3_close(copy_);
}

void TerminalFileCopy::restore() const
{
    sqlite3* file = TerminalHandle();
    // SQLite refuses a backup into a database whose connection has a transaction open.
    EXPECT_EQ(PosConn.transDepth(), 0) << "the terminal's file replaced inside a transaction";
    if (!file || !copy_ || !Copy(copy_, file))
        ADD_FAILURE() << "the terminal's file could not be put back";
}

void ForgetTheWrite()
{
    ClearPendingApprovals();
    ClearHeldCancellation();
}

namespace {

// A PosError is an accepted outcome of the write under a fault; other exceptions pass through.
void Act(const Path& path)
{
    try {
        path.act();
    } catch (const PosError&) {
    }
}

} // namespace

IdentityFault TerminalFileRestored()
{
    return {"terminal file restored from a copy taken before the write",
            [](const Path& path) {
                // The copy is taken after arrange(), so the restored file has the path's starting
                // state and lacks only what act() wrote.
                path.arrange();
                const TerminalFileCopy copy;
                Act(path);
                copy.restore();
                ForgetTheWrite();
                return 1;
            },
            [](const Path&) { return true; }};
}

IdentityFault NewTerminalFile()
{
    return {"new terminal file with the same number on the same work date",
            [](const Path& path) {
                path.arrange();
                const TerminalFileCopy copy;
                Act(path);
                copy.restore();
                ForgetTheWrite();
                // The second write starts from the same file state as the first, so main is to
                // hold both: hence 2.
                try {
                    path.identity.again();
                } catch (const PosError&) {
                }
                return 2;
            },
            [](const Path& path) { return bool(path.identity.again); }};
}

namespace {

// The write with main replaced between its first COMMIT there and the COMMIT's answer.
int MainReplacedAtCommit(const Path& path, mainid::Fault fault)
{
    // Used without a null check, because MainIsOwn has already ruled out a missing cluster.
    mainid::Cluster* main = mainid::OwnMain();
    path.arrange();
    if (!main->before(fault)) {
        ADD_FAILURE() << main->error().toStdString();
        return 1;
    }
    const QString mainLink = MainConn.database().connectionName();
    bool replaced = false;
    // Only main's link counts, so a COMMIT on the terminal's own link passes untouched. replaced
    // lets the swap happen once; later COMMITs go their normal way. The COMMIT is run here by hand
    // because the throw keeps the caller from getting its answer.
    SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
        if (replaced || db.connectionName() != mainLink || sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) != 0)
            return;
        replaced = true;
        QSqlQuery(db).exec(QStringLiteral("COMMIT"));
        if (!main->after(fault))
            ADD_FAILURE() << main->error().toStdString();
        throw PosError(-1, QStringLiteral("서버 교체"), PosError::ConnectionLost);
    });
    Act(path);
    // The hook refers to locals of this function and must be gone before it returns.
    SetControlHook({});
    // Without a COMMIT to main the fault never took place, and the run would prove nothing.
    EXPECT_TRUE(replaced) << "the write sent no COMMIT to main";
    return 1;
}

bool MainIsOwn(const Path&)
{
    // The terminal must not share main's database, or replacing main would not leave the
    // terminal's side in place.
    return mainid::OwnMain() != nullptr && MainConn.isOpen() && MainConn.engine() == DbEngine::PostgreSQL
           && !MainConn.sharesWith(PosConn);
}

} // namespace

IdentityFault MainRestoredFromCopy()
{
    return {"main restored from a copy taken before the COMMIT, its transaction ids past the COMMIT's",
            [](const Path& path) { return MainReplacedAtCommit(path, mainid::Fault::RestoredCopy); }, MainIsOwn, true};
}

IdentityFault StandbyPromoted()
{
    return {"a standby that missed the COMMIT promoted in main's place, its transaction ids past the COMMIT's",
            [](const Path& path) { return MainReplacedAtCommit(path, mainid::Fault::PromotedStandby); }, MainIsOwn, true};
}

const std::vector<IdentityFault>& IdentityFaults()
{
    static const std::vector<IdentityFault> faults{TerminalFileRestored(), NewTerminalFile(), MainRestoredFromCopy(),
                                                   StandbyPromoted()};
    return faults;
}

} // namespace twodb
