/*
 * Runs a key event's step inside a catch: Skip logs the failure and returns so the caller can go
 * on, while Shown reports it to the user.
 */
#include "ui/key_step_guards.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/services.h"

#include <QDebug>

namespace salekeys {

void Skip(const std::function<void()>& step)
{
    try {
        step();
    } catch (const PosError& e) {
        qWarning().noquote() << "grid key step skipped:" << e.description();
    } catch (const std::exception& e) {
        qWarning().noquote() << "grid key step skipped:" << e.what();
    }
}

void Shown(const std::function<void()>& f)
{
    // One catch spans all of f, so what follows the failing statement does not run.
    try {
        f();
    } catch (const std::exception& e) {
        ShowFailure(QStringLiteral("요청한 작업을 하지 못했습니다. 다시 시도하십시오."), QStringLiteral("sales screen key"), e, QString(),
                    platform::vbInformation);
    }
}

} // namespace salekeys
