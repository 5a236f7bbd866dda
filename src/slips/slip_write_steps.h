#pragma once
// The step discipline the four slip writers share: a step does its work, and a failure anywhere
// in it is caught by the step's check, which (for most steps) writes the statement and the
// database's answer to the daily log, sets SlipWriteErrText to "[step:number:description]" and
// ends the write. No statement is ever shown to the cashier: the caller tells him in words. SlipWrite is the frame
// around the steps: transaction, commit, and on failure the error text, rollback and records.
#include "core/pos_error.h"
#include "db/connection.h"
#include "db/step_error.h"
#include "slips/slip_values.h"
#include "slips/slip_write_state.h"

#include <QString>
#include <functional>
#include <tuple>

namespace slips {

// Ends a write at a failed check; SlipWriteErrText already holds the step's error text.
struct StepFailed {};

// Daily log code of a failed step: "[step:number:description] statement".
inline constexpr int16_t kLogCodeSlipStepFailed = 514;

// Runs one step; on a PosError shows box (when not empty) as an OK-only message box, sets
// SlipWriteErrText to the step's error text and throws StepFailed.
void RunStep(const QString& name, const QString& box, const std::function<void()>& work);
// A statement step: builds the text and (when send is set) executes it on conn; on failure
// logs the statement when logStatement is set.
void StatementStep(Connection& conn, const QString& name, const std::function<QString()>& build,
                   bool logStatement = true, bool send = true);

// A statement step whose values are bound: bound() gives the statement, which stays prepared on
// conn (it runs at every sale); on failure the log gets shown(), the statement with its values.
void BoundStep(Connection& conn, const QString& name, const std::function<BoundSql()>& bound,
               const std::function<QString()>& shown, bool logStatement = true);

// The header insert of a numbered slip. A number that another writer took first (a unique
// violation) is no failure while renumber gives a fresh one: the insert runs under a savepoint so
// the transaction stays usable on PostgreSQL, and is tried again with the new number. renumber
// is empty where the number must be kept; it gets the number refused and returns the next to
// try (the writer stores it in its records). Gives up after a bounded number of tries.
void HeaderStep(Connection& conn, const QString& name, int32_t& number, const std::function<QString()>& build,
                const std::function<int32_t(int32_t refused)>& renumber, bool logStatement = true);
// The same with the header's values bound (bound() and shown() as for BoundStep). With renumber
// the insert skips a taken number (ON CONFLICT DO NOTHING) instead of failing under a savepoint.
void HeaderStep(Connection& conn, const QString& name, int32_t& number, const std::function<BoundSql()>& bound,
                const std::function<QString()>& shown, const std::function<int32_t(int32_t refused)>& renumber,
                bool logStatement = true);

// What is left of a failed write: the text to return (the writer's own name stands in when no
// step named the failure), with SlipWriteChtNo set to 0.
QString FailedWriteText(const QString& writerName, const PosError* unnamed);

// Rolls back a transaction the writer began itself; a failing rollback leaves the error text
// as it is (the link's own state says the rest).
void RollbackOwn(Connection& conn, bool own);

// The write's own transaction: begun only when the caller holds none, at the point the writer
// chooses (a writer may begin it inside its first step, so a failure is reported under that step).
class SlipTrans {
public:
    SlipTrans(Connection& conn, int16_t callerTrans) : conn_(conn), callerHolds_(callerTrans != 0) {}
    void begin();
    // Commits a transaction begun here; a failing commit is not rolled back again.
    void commit();
    // Rolls back a transaction begun here (see RollbackOwn).
    void rollback();

private:
    Connection& conn_;
    bool callerHolds_;
    bool own_ = false;
};

// The frame every slip writer runs in: clears the error text, keeps a copy of the records in
// restored (std::tie() for none), runs body(trans) and commits. On a failure it returns the
// failing step's text (FailedWriteText under writerName), rolls back its own transaction and
// puts the records back as they were. "" on success.
template <class... Records, class Body>
QString SlipWrite(Connection& conn, const QString& writerName, int16_t callerTrans, std::tuple<Records&...> restored,
                  Body&& body)
{
    SlipWriteErrText.clear();
    const std::tuple<Records...> before(restored);
    SlipTrans trans(conn, callerTrans);
    auto failed = [&](const PosError* unnamed) {
        const QString result = FailedWriteText(writerName, unnamed);
        trans.rollback();
        restored = before;
        return result;
    };
    try {
        body(trans);
        trans.commit();
        return QString();
    } catch (const StepFailed&) {
        return failed(nullptr);
    } catch (const PosError& e) {
        return failed(&e);
    }
}

} // namespace slips
