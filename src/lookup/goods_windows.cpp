/*
 * Small helpers shared by the goods windows (event period, failure message, command button), and
 * the registration that ties four window names to the functions showing them.
 */
#include "lookup/goods_windows.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "lookup/frm_gds_code.h"
#include "lookup/frm_gds_new.h"
#include "lookup/gds_edit_frm.h"
#include "lookup/xgs_view_frm.h"
#include "platform/services.h"
#include "print/receipt_text.h"
#include "screen/modal_windows.h"
#include "ui/window_routines.h"

#include <QPushButton>

QString EventPeriodText(const GoodsEvent& event)
{
    const QString pattern = QStringLiteral("@@@@.@@.@@");
    return AtFormat(event.startDate, pattern) + u'~' + AtFormat(event.endDate, pattern);
}

// The date is the session's WorkDate but the time is the clock's, to the minute. Past midnight,
// with WorkDate not yet moved on, an event is still tested against the earlier day.
bool EventInForceNow(const GoodsEvent& event)
{
    const QTime t = platform::Now().time();
    return EventInForce(event, DateNumber(WorkDate.Year, WorkDate.Month, WorkDate.Day), TimeNumber(t.hour(), t.minute()));
}

void ShowGoodsError(const PosError& e, const QString& said, const QString& where, const QString& title)
{
    // NoteFailure runs while the text is being built, so the failure is noted before the box waits
    // for the user.
    platform::MsgBox(NumberedFailureText(e.number(), said, NoteFailure(where, e)), platform::vbCritical, title);
}

QPushButton* NewGoodsButton(QWidget* parent, const char* name, const QString& text)
{
    QPushButton* b = NewCommandButton(parent, name, text);
    // Clicking such a button leaves the keyboard focus where it was, and Tab skips it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void RegisterGoodsWindows()
{
    RegisterModalWindow(QStringLiteral("GdsEditFrm"), [](QWidget* parent) { ShowGdsEdit(parent); });
    RegisterModalWindow(QStringLiteral("frmGdsCode"), [](QWidget* parent) { ShowGdsCode(parent); });
    RegisterModalWindow(QStringLiteral("frmGdsNew"), [](QWidget* parent) { ShowGdsNew(parent); });
    RegisterModalWindow(QStringLiteral("XgsViewFrm"), [](QWidget* parent) { ShowXgsView(parent); });
}
