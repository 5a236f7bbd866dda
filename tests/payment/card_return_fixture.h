#pragma once
// A card sale of 10,000 won and its return through the real return (the slip taken back whole, or
// the reversal of a slip edit), the tender window and the cancellation window, with the card
// network's simulator recording every request: the fixture of the tests of returns.
#include "payment/commit_faults_fixture.h"

#include "core/settings.h"
#include "journal/journal_cancels.h"
#include "payment/frm_cash.h"
#include "payment/frm_cash_seams.h"
#include "payment/frm_dis_card.h"
#include "platform/keys.h"
#include "sale/charge_sale.h"
#include "sale/frm_main.h"
#include "screen/modal_windows.h"
#include "slips/work_mode.h"
#include "van_sim.h"

#include <QApplication>
#include <QTimer>
#include <functional>

namespace committest {

// F2 on the cancellation window, Esc after should it stay open.
inline void AnswerCancellation(frmDisCard& d)
{
    int f2 = platform::vbKeyF2;
    d.Form_KeyDown(f2, 0);
    if (!d.unloaded()) {
        int esc = platform::vbKeyEscape;
        d.Form_KeyDown(esc, 0);
    }
}

// The tender window, when a cashier's key can reach it: shown, not unloaded, and no modal window of
// its own (the card's cancellation, the receipt's dialog) over it. A key sent past an open modal
// window is one no till can type.
inline frmCash* TenderWindowTakingKeys()
{
    auto* w = qobject_cast<frmCash*>(QApplication::activeModalWidget());
    return w && w->isVisible() && !w->unloaded() ? w : nullptr;
}

// Presses F2 on the cancellation window once it is up (Esc after, should it stay open);
// meanwhile: run just before.
inline void PressF2WhenTheCancellationOpens(QTimer& timer, const std::function<void()>& meanwhile = {})
{
    QObject::connect(&timer, &QTimer::timeout, [&timer, meanwhile] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmDisCard*>(w); d && d->isVisible() && !d->unloaded()) {
                timer.stop();
                if (meanwhile)
                    meanwhile();
                AnswerCancellation(*d);
                return;
            }
    });
    timer.start(10);
}

class CardReturnTest : public CommitFaults {
protected:
    void SetUp() override
    {
        CommitFaults::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useCardSimulator();
        PosSettings.gsSetServerIp = QStringLiteral("127.0.0.1");
        PosSettings.gsSetServerPort = QStringLiteral("8090");
        RegisterTenderWindow();
    }
    void TearDown() override
    {
        for (const char* name : {"frmCardChk", "frmDisCard", "frmCash"})
            RegisterModalWindow(QLatin1String(name), {});
        ClearHeldCancellation();
        CommitFaults::TearDown();
    }
    // The sale paid by card alone; its slip number.
    int32_t cardSale()
    {
        payByCard();
        return MainConn.query(QStringLiteral("SELECT PctChtNo FROM PanChit2107 WHERE PctHab>0")).getInt(0);
    }
    // The slip taken back: the tender window goes to the card at once and the cancellation window
    // presses F2 (closed with Esc when the network refuses). modifyJob: the reversal of a slip
    // edit whose corrected sale was paid. meanwhile: run once the cancellation window is up.
    void returnSlip(int32_t saleNo, bool modifyJob = false, const std::function<void()>& meanwhile = {})
    {
        RecalledSlip = {2021, 7, 15, saleNo};
        QTimer timer;
        PressF2WhenTheCancellationOpens(timer, meanwhile);
        SaleWorkMode = modifyJob ? 1 : 0;
        FinishModifyJob(screen());
    }
    // The cancellations the network was asked for, and the reversals main holds.
    int cancels()
    {
        int n = 0;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            n += r.at(van::kKisTranCode) == u"D2" ? 1 : 0;
        return n;
    }
    int reversals() { return count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctHab<0")); }
};

} // namespace committest
