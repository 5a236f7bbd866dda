// The closing reset of the closing window (F6, "삭제하기(F6)"): confirmed by the cashier's own
// password, it sends the closing summary and closes the shift (slips/closing_send.h), recomputes,
// purges the cashier's held sales and writes the last audit row.
#include "closing/amount_box.h"
#include "closing/frm_terminate.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "exchange/online_switch.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "slips/closing_send.h"
#include "slips/hold_records.h"

namespace {

const QString kTitle = QStringLiteral("삭제하기");

// A box's text with every "," removed, read as money.
Currency BoxValue(const AmountBox* box)
{
    return CurNz(QString(box->text()).remove(u','));
}

void ShowSaveFailure(const PosError& e)
{
    const QString ref = NoteFailure(QStringLiteral("SendAndSaveTerminate"), e);
    platform::MsgBox(NumberedFailureText(e.number(), QStringLiteral("마감을 저장하지 못해 마감하지 않았습니다. 다시 마감하십시오."), ref),
                     platform::vbCritical, QStringLiteral("저장실패"));
}

} // namespace

void frmTerminate::cmdDelete_Click()
{
    // The link may have dropped while the window stayed open: opened anew when the server is back,
    // else the terminal goes offline and the closing is taken there, as any offline closing.
    ReconnectOrGoOffline();
    // The summary must describe the slips the reset closes: a recalled interim closing gives way
    // to the live totals, which are computed afresh.
    if (!CurNz(GetSetting(QStringLiteral("TemChitLoad")).trimmed()).isZero()) {
        try {
            SaveSetting(QStringLiteral("TemChitLoad"), QStringLiteral("0"));
        } catch (const PosError& e) {
            ShowFailure(QStringLiteral("설정을 저장하지 못해 마감하지 않았습니다. 다시 마감하십시오."), QStringLiteral("TemChitLoad"), e,
                        kTitle);
            return;
        }
    }
    Form_Activate();
    // Without the closing's months the totals are 0 and the shift's slips would stay open behind
    // a summary of 0.
    if (!monthsLoaded()) {
        platform::MsgBox(QStringLiteral("마감할 달의 판매 자료를 불러오지 못해 마감할 수 없습니다.\r\n"
                                        "연결을 확인한 뒤 다시 마감하세요."),
                         platform::vbCritical, kTitle);
        return;
    }
    // A closing sent with totals that could not be read would close the real slips for good.
    if (!totalsValid()) {
        platform::MsgBox(QStringLiteral("마감 합계를 읽지 못해 마감할 수 없습니다.\r\n합계를 다시 계산한 뒤 마감하세요."),
                         platform::vbCritical, kTitle);
        return;
    }
    const Currency initGum = BoxValue(txtInitGum);
    const Currency pctHab = BoxValue(txtPctHab);
    const Currency nowMoney = BoxValue(txtNowMoney);
    if (platform::MsgBox(QStringLiteral("삭제하시겠습니까??"), platform::vbYesNo, QStringLiteral("마감내역삭제!!"))
        != platform::vbYes)
        return;
    {
        platform::WaitCursor wait;
        const std::optional<QString> entry = platform::InputBox(QStringLiteral("삭제 비밀번호를 입력하세요"),
                                                                QStringLiteral("비밀번호입력"), QStringLiteral("0"), true);
        // Cancel aborts, also for a cashier without a password.
        if (entry && *entry == LoginUser.LogPwd)
            runReset(initGum, pctHab, nowMoney);
        else if (entry)
            platform::MsgBox(QStringLiteral("비밀번호가 맞지 않습니다. 마감하지 않았습니다."), platform::vbExclamation,
                             QStringLiteral("비밀번호입력"));
    }
    ClearWatChitRec();
    ClearWatGodsRec();
    takeFocus();
}

void frmTerminate::runReset(Currency initGum, Currency pctHab, Currency nowMoney)
{
    ResetInputs in;
    in.dec = shownTotals();
    in.plain = shownTotals(true);
    in.months = ClosingMonths;
    in.workDateText = WorkDateText;
    in.floatDate = FloatDate;
    in.floatTime = FloatTime;
    const ClosingSendOutcome out = SendAndSaveTerminate(in, platform::Now());
    switch (out.result) {
    case ClosingSendOutcome::SendFailed:
        ShowFailure(QStringLiteral("마감자료를 전송하지 못해 마감하지 않았습니다.\r\n서버 연결을 확인한 뒤 다시 마감하십시오."),
                    QStringLiteral("closing send"), *out.error, kTitle, platform::vbCritical);
        return;
    case ClosingSendOutcome::LocalFailed:
        // Nothing closed and nothing sent: the held sales stay and no reset row is written.
        ShowSaveFailure(*out.error);
        Form_Activate();
        return;
    case ClosingSendOutcome::Closed:
        break;
    }
    if (out.keptForUpload)
        platform::MsgBox(QStringLiteral("마감되었으나 마감자료의 서버 전송을 확인하지 못했습니다.\r\n"
                                        "다음 온라인 로그인 때 한 번 전송됩니다."),
                         platform::vbExclamation, kTitle);
    fcPanGdsSerch();
    fcInitGumSerch();
    fcOiReturnSerch();
    fcPanChitSerch();
    try {
        PurgeHeldSales(PosSettings.giSetPosNo, LoginUser.LogPsnKey);
        WriteResetLogRow(initGum, pctHab, nowMoney);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("마감은 되었으나 보류 판매 정리나 마감 기록을 저장하지 못했습니다."), QStringLiteral("closing reset after"),
                    e, kTitle, platform::vbCritical);
    }
}
