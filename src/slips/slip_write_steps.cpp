#include "slips/slip_write_steps.h"

#include "core/daily_log.h"
#include "platform/services.h"
#include "slips/slip_write_state.h"

#include <QDebug>

namespace slips {

namespace {
constexpr int kNumberTries = 100;

// The statement and the database's answer are for whoever looks after the store, never for the
// cashier: they go to the daily log (and the program's warnings, for a terminal that keeps no log).
void LogFailedStatement(const QString& name, const QString& sql, const PosError& e)
{
    const QString line = StepErrorText(name, e) + u' ' + (sql.isEmpty() ? QStringLiteral("(문장 없음)") : sql.simplified());
    qWarning().noquote() << line;
    WriteLog(kLogCodeSlipStepFailed, line);
}
} // namespace

void RunStep(const QString& name, const QString& box, const std::function<void()>& work)
{
    try {
        work();
    } catch (const PosError& e) {
        if (!box.isEmpty())
            platform::MsgBox(box, platform::vbOKOnly);
        SlipWriteErrText = StepErrorText(name, e);
        throw StepFailed{};
    }
}

void StatementStep(Connection& conn, const QString& name, const std::function<QString()>& build, bool logStatement,
                   bool send)
{
    QString sql;
    try {
        sql = build();
        if (send)
            conn.execute(sql);
    } catch (const PosError& e) {
        if (logStatement)
            LogFailedStatement(name, sql, e);
        SlipWriteErrText = StepErrorText(name, e);
        throw StepFailed{};
    }
}

namespace {

// Runs the insert under a savepoint; a clash on the slip's key draws a new number and tries again,
// up to kNumberTries times. Any other failure reaches the caller.
void InsertNumbered(Connection& conn, int32_t& number, const std::function<int32_t(int32_t)>& renumber,
                    const std::function<void()>& insert)
{
    for (int tries = 1;; ++tries) {
        std::optional<PosError> err = RunUnderSavepoint(conn, insert);
        if (!err)
            return;
        if (err->kind() != PosError::UniqueViolation || !renumber || tries >= kNumberTries)
            throw *err;
        number = renumber(number);
    }
}

} // namespace

void HeaderStep(Connection& conn, const QString& name, int32_t& number, const std::function<QString()>& build,
                const std::function<int32_t(int32_t)>& renumber, bool logStatement)
{
    QString sql;
    try {
        InsertNumbered(conn, number, renumber, [&] {
            sql = build();
            conn.execute(sql);
        });
    } catch (const PosError& e) {
        if (logStatement)
            LogFailedStatement(name, sql, e);
        SlipWriteErrText = StepErrorText(name, e);
        throw StepFailed{};
    }
}

namespace {

// The statement a failed bound step logs: "" when it cannot even be built.
QString Shown(const std::function<QString()>& shown)
{
    try {
        return shown();
    } catch (const PosError&) {
        return QString();
    }
}

} // namespace

void BoundStep(Connection& conn, const QString& name, const std::function<BoundSql()>& bound,
               const std::function<QString()>& shown, bool logStatement)
{
    try {
        const BoundSql b = bound();
        conn.executeKept(b.sql, b.args);
    } catch (const PosError& e) {
        if (logStatement)
            LogFailedStatement(name, Shown(shown), e);
        SlipWriteErrText = StepErrorText(name, e);
        throw StepFailed{};
    }
}

void HeaderStep(Connection& conn, const QString& name, int32_t& number, const std::function<BoundSql()>& bound,
                const std::function<QString()>& shown, const std::function<int32_t(int32_t)>& renumber,
                bool logStatement)
{
    try {
        if (!renumber) {
            InsertNumbered(conn, number, renumber, [&] {
                const BoundSql b = bound();
                conn.executeKept(b.sql, b.args);
            });
        } else {
            // A number taken meanwhile writes nothing instead of failing: no savepoint is needed to
            // keep a PostgreSQL transaction usable, and a slip costs only its insert.
            for (int tries = 1;; ++tries) {
                const BoundSql b = bound();
                std::optional<PosError> clash;
                try {
                    if (conn.executeKept(b.sql + QStringLiteral(" ON CONFLICT DO NOTHING"), b.args) > 0)
                        break;
                } catch (const PosError& e) {
                    if (e.kind() != PosError::UniqueViolation)
                        throw;
                    clash = e;
                }
                if (tries >= kNumberTries)
                    throw clash ? *clash
                                : PosError(kErrDbFail, QStringLiteral("전표번호 %1: 이미 쓰인 번호입니다.").arg(number),
                                           PosError::UniqueViolation);
                number = renumber(number);
            }
        }
    } catch (const PosError& e) {
        if (logStatement)
            LogFailedStatement(name, Shown(shown), e);
        SlipWriteErrText = StepErrorText(name, e);
        throw StepFailed{};
    }
}

QString FailedWriteText(const QString& writerName, const PosError* unnamed)
{
    SlipWriteChtNo = 0;
    if (SlipWriteErrText.isEmpty())
        SlipWriteErrText = unnamed ? StepErrorText(writerName, *unnamed)
                                   : StepErrorText(writerName, PosError(kErrDbFail, QStringLiteral("알 수 없는 오류")));
    return SlipWriteErrText;
}

void RollbackOwn(Connection& conn, bool own)
{
    if (!own)
        return;
    try {
        conn.rollbackTrans();
    } catch (const PosError&) {
    }
}

void SlipTrans::begin()
{
    if (callerHolds_)
        return;
    conn_.beginTrans();
    own_ = true;
}

void SlipTrans::commit()
{
    if (!own_)
        return;
    own_ = false;
    conn_.commitTrans();
}

void SlipTrans::rollback()
{
    RollbackOwn(conn_, own_);
    own_ = false;
}

} // namespace slips
