/*
 * Passes the tender window's commit, save and card step to the functions held in two file-wide
 * variables, or to CommitSale, SaveButton and SelectTenderCardStep while those are empty. The
 * setters replace what later calls will run. The opener registered here builds the window on the
 * stack, loads it and shows it modally; a PosError during loading is reported and the window
 * unloaded instead.
 */
#include "payment/frm_cash_seams.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "payment/card_step.h"
#include "payment/frm_cash.h"
#include "payment/sale_commit.h"
#include "platform/desktop.h"
#include "platform/services.h"
#include "screen/modal_windows.h"
#include "screen/written_sale.h"


namespace {

TenderCommit g_commit;
TenderCardStep g_cardStep;

} // namespace

void SetTenderCommit(TenderCommit commit)
{
    g_commit = std::move(commit);
}

void SetTenderCardStep(TenderCardStep step)
{
    g_cardStep = std::move(step);
}

void RunTenderCommit(frmCash& window, Currency& cardAmount)
{
    if (g_commit)
        return g_commit(window, cardAmount);
    CommitSale(window, cardAmount);
}

void RunTenderSave(frmCash& window)
{
    if (g_commit) {
        Currency none;
        return g_commit(window, none);
    }
    SaveButton(window);
}

void RunTenderCardStep(frmCash& window, int16_t kind)
{
    if (g_cardStep)
        return g_cardStep(window, kind);
    SelectTenderCardStep(window, kind);
}

void RegisterTenderWindow()
{
    RegisterModalWindow(QStringLiteral("frmCash"), [](QWidget* parent) {
        // The parent may be something other than a sales screen; the window then gets a null pole
        // display port.
        auto* screen = dynamic_cast<SalesScreenLink*>(parent);
        frmCash w(parent, screen ? screen->PoleDisplayPort() : nullptr);
        try {
            w.Form_Load();
        } catch (const PosError& e) {
            ShowFailure(QStringLiteral("계산 창을 열지 못했습니다. 다시 시도하십시오."), QStringLiteral("frmCash.Form_Load"), e,
                        QStringLiteral("계산결과"), platform::vbCritical);
            w.Unload();
            return;
        }
        platform::ShowModal(w);
    });
}
