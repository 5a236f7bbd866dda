/*
 * Looks a member up and shows it on the sales screen, with the global OneMoaMember as the link
 * between the two halves: ReadCstOneMoa has it read, ShowOneMoaPanel draws from it. A lookup shows
 * nothing until the panel is redrawn.
 */
#include "sale/onemoa_panel.h"

#include "core/values.h"
#include "payment/onemoa_member.h"
#include "platform/colors.h"
#include "platform/keys.h"
#include "platform/wait_cursor.h"
#include "sale/frm_main.h"
#include "screen/screen_state.h"
#include "slips/text_date_routines.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>

namespace {

constexpr uint32_t kLongNumColor = 0x00FF0000;   // blue: looked up by a card number

} // namespace

QString OneMoaMaskedCode(const QString& code)
{
    return code.isEmpty() ? QString() : code.left(9) + QStringLiteral("****");
}

void ReadCstOneMoa(const QString& number)
{
    const platform::WaitCursor busy;
    ReadOneMoaMember(number);
}

void ShowOneMoaPanel(frmMain& w)
{
    const OneMoaMemberRec& m = OneMoaMember;
    w.OneMoaNoLbl->setText(OneMoaMaskedCode(m.OneMoaPersonCode));
    w.OneMoaNameLbl->setText(m.OneMoaPersonName);
    // Blank only with no code and no points; a member with a zero balance still gets a formatted
    // 0.
    w.OneMoaPointLbl->setText(m.OneMoaPersonCode.isEmpty() && m.OneMoaUsingPoint.isZero()
                                  ? QString()
                                  : FmtMoney(m.OneMoaUsingPoint, 0));
    const uint32_t color = m.OneMoaLongNum == 1 ? kLongNumColor : platform::kWinBlack;
    for (QWidget* l : std::initializer_list<QWidget*>{w.OneMoaNoLbl, w.OneMoaNameLbl, w.OneMoaPointLbl})
        platform::SetForeColor(l, color);
}

void OneMoaBoxKeyDown(frmMain& w, int keyCode)
{
    if (keyCode == platform::vbKeyEscape) {
        w.fraOneMoa->hide();
        w.FocusGrid();
        return;
    }
    if (keyCode != platform::vbKeyReturn)
        return;
    const QString number = w.txtOneMoa->text().trimmed();
    if (number.isEmpty())
        return;
    // The free function, not the link from oneMoaLink(), so an installed link does not see this
    // lookup.
    ReadCstOneMoa(number);
    ShowOneMoaPanel(w);
    w.fraOneMoa->hide();
    w.FocusGrid();
    // Lets the new labels and the hidden box be painted now, while keys and clicks stay queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
