// The whole-sale discount rate box PanDcTxt of the sales screen's help frame.
#include "core/pos_error.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "platform/colors.h"
#include "platform/keys.h"
#include "sale/frm_main.h"
#include "sale/whole_sale_dc.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr uint32_t kEditingColor = 0x0080FFFF;

// Keys that start a new rate: digits, "+", "-", ".", the plus and minus keys and the keypad.
bool StartsNewRate(int key)
{
    return (key >= 48 && key <= 57) || key == 43 || key == 45 || key == 46 || key == 107 || key == 109
        || key == 189 || (key >= 96 && key <= 111);
}

} // namespace

bool frmMain::PanDcTxtEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::FocusIn:
        PanDcTxt_GotFocus();
        return false;
    case QEvent::FocusOut:
        PanDcTxt_LostFocus();
        return false;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        int key = platform::WindowsKeyCode(k);
        int shift = platform::WindowsShiftState(k->modifiers());
        PanDcTxt_KeyDown(key, shift);
        return key == 0;
    }
    default:
        return false;
    }
}

void frmMain::PanDcTxt_GotFocus()
{
    platform::SetBackColor(PanDcTxt, kEditingColor);
    PanDcFirstKey = 0;
}

void frmMain::PanDcTxt_KeyDown(int& keyCode, int&)
{
    PanDcLastKey = QString(QChar(keyCode));
    // The first keystroke replaces the rate shown.
    if (PanDcFirstKey == 0 && StartsNewRate(keyCode))
        PanDcTxt->clear();
    PanDcFirstKey = 1;
    if (keyCode == platform::vbKeyReturn) {
        keyCode = 0;
        fraExitCmd->setFocus();
    }
}

void frmMain::PanDcTxt_LostFocus()
{
    platform::SetBackColor(PanDcTxt, platform::kWinWhite);
    const Currency rate = AllDcRateFromText(PanDcTxt->text());
    PanDcTxt->setText(FmtMoney(rate, 1));
    PosSettings.giVeldaAllDc = rate;
    try {
        SaveSetting(QStringLiteral("giVeldaAllDc"), rate.toString());
    } catch (const PosError&) {
        // A store that cannot be written keeps the old rate for the next run; this run has it.
    }
}
