#pragma once
// The card cancellation window frmDisCard: takes back an earlier card approval (the tender
// window's refund of a card sale) through the terminal's card network. It is built on the card
// approval dialog: the same boxes, result labels, network components and events; what differs is
// here (loading from the approval to cancel, the keys F2 and Enter that start the cancellation,
// the SMARTRO diagnostic logs). The request itself is in card_cancel.cpp.
//
// The members the approval dialog names SignWaitState, OverSignLimit, VcatResultCode,
// VcatWorkingKey and VcatKeyIndex are the cancellation's sign-pad result, signature-required
// flag, reply code, working key and key index.
#include "payment/frm_card_chk.h"

class QPlainTextEdit;

class frmDisCard : public frmCardChk {
    Q_OBJECT
public:
    explicit frmDisCard(QWidget* parent = nullptr);
    ~frmDisCard() override;

    QPushButton* cmdiCancel;
    QPushButton* SmtMsgCmd;
    QPlainTextEdit* mnStatusEvent;
    QPlainTextEdit* mnErrEvent;
    QPlainTextEdit* mnMsg;

    void Form_Load() override;
    void cmdiCancel_Click();
    void SmtMsgCmd_Click();

    void ReadVcatReply() override;
    void LogVcatError() override;
    void ShowVcatStatus(const QString& status) override;

    bool Box_KeyDown(QLineEdit* box, int keyCode) override;

protected:
    int16_t& OpenMark() override;
    void RequestKey(int keyCode) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Enter or Down in the instalment box (check A) and in the date box (check B).
    void InstalmentCheck();
    void DateCheck();
};
