#include "lookup/lookup_open.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "platform/services.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"

#include <exception>

int16_t OpenGuardedLookup(const QString& name, QWidget* parent)
{
    if (HelpParams.Guard != 0) {
        HelpParams.Result = 0;
        return 0;
    }
    HelpParams.Guard = 1;
    bool failed = false;
    try {
        ShowModalWindow(name, parent);
    } catch (const std::exception& e) {
        failed = true;
        ShowFailure(QStringLiteral("조회 창을 열지 못했습니다. 다시 여십시오."), QStringLiteral("lookup ") + name, e, QString(),
                    platform::vbCritical);
    }
    // Every window of the family clears the guard first thing in its load: still up means the
    // window never loaded.
    if (failed || HelpParams.Guard != 0) {
        HelpParams.Guard = 0;
        HelpParams.Result = 0;
    }
    return HelpParams.Result;
}
