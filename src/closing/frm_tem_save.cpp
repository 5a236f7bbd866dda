// frmTemSave "영업마감 저장하기" (closing F5): saves an interim closing with a memo.
#include "closing/frm_tem_save.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "slips/interim_closing.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

// Keeps its own copy of the months, so it does not depend on the caller's record. SaleTotal is set
// by the caller between construction and showing, because the confirmation names it.
frmTemSave::frmTemSave(const ClosingMonthsRec& months, QWidget* parent) : QDialog(parent), months_(months)
{
    setObjectName(QStringLiteral("frmTemSave"));
    setWindowTitle(QStringLiteral("영업마감 저장하기"));
    auto* layout = new QGridLayout(this);
    txtTemBigo = new QLineEdit(this);
    txtTemBigo->setObjectName(QStringLiteral("txtTemBigo"));
    txtTemBigo->setMaxLength(kTemBigoBytes);
    txtTemChtNo = new QLineEdit(this);
    txtTemChtNo->setObjectName(QStringLiteral("txtTemChtNo"));
    txtTemChtNo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Disabled, so the number can neither be typed nor take the focus; SaveTemAll reads it back
    // from here.
    txtTemChtNo->setEnabled(false);
    layout->addWidget(new QLabel(QStringLiteral("번호"), this), 0, 0);
    layout->addWidget(txtTemChtNo, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("비고"), this), 1, 0);
    layout->addWidget(txtTemBigo, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("F1:저장  ESC:취소"), this), 2, 0, 1, 2);
    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    connect(preview_, &platform::KeyPreview::KeyPress, this, [](int& a) {
        if (a == platform::vbKeyReturn || a == platform::vbKeyEscape)
            a = 0;
    });
}

// The number is proposed anew at each showing, since another closing may have been saved in the
// meantime.
void frmTemSave::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    txtTemBigo->setFocus(Qt::OtherFocusReason);
    Form_Activate();
}

void frmTemSave::Form_Activate()
{
    // Proposed for the day it is stored under: the clock's date.
    try {
        // The number is counted per day and cashier, which is why both go into the query.
        const int32_t next = NextTemChtNo(platform::Now().toString(QStringLiteral("yyyyMMdd")), LoginUser.LogPsnKey);
        txtTemChtNo->setText(QString::number(next));
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("저장 번호를 정하지 못했습니다. 창을 닫았다가 다시 여십시오."), QStringLiteral("NextTemChtNo"), e,
                    QStringLiteral("영업마감저장"), platform::vbOKOnly);
    }
}

// F1 saves from anywhere in the window, Enter only from the memo box. Both keys are zeroed before
// the work starts, so they are used up even if the save is declined.
void frmTemSave::Form_KeyDown(int& keyCode, int& shift)
{
    if (keyCode == platform::vbKeyEscape) {
        keyCode = shift = 0;
        reject();
    } else if (keyCode == platform::vbKeyF1 || (keyCode == platform::vbKeyReturn && focusWidget() == txtTemBigo)) {
        keyCode = shift = 0;
        SaveTemAll();
    }
}

// Asks, saves under the proposed number and closes only on success; after a failure the window
// stays open with the memo still in it.
void frmTemSave::SaveTemAll()
{
    if (platform::MsgBox(QStringLiteral("영업마감내역을 저장하시겠습니까??"), platform::vbYesNo | platform::vbInformation,
                         QStringLiteral("영업마감저장"))
        != platform::vbYes)
        return;
    // With no number proposed the box is empty and reads as 0, so nothing is saved without a valid
    // number.
    const int32_t number = ToInt32(ParseAmount(txtTemChtNo->text()));
    if (number <= 0)
        return;
    // Holds the error text of a failed save and stays empty on success.
    std::optional<QString> failed;
    {
        // The wait cursor lasts for the save alone and is gone before either message opens.
        platform::WaitCursor wait;
        failed = SaveInterimClosing(number, txtTemBigo->text(), months_, platform::Now());
    }
    if (failed) {
        ShowFailure(QStringLiteral("영업마감을 저장하지 못했습니다. 다시 저장하십시오."), QStringLiteral("SaveInterimClosing"), *failed,
                    QStringLiteral("영업마감저장"), platform::vbOKOnly);
        return;
    }
    // The box closes at once: the cashier is told what was kept before it does.
    platform::MsgBox(QStringLiteral("영업마감 %1번을 저장했습니다.\r\n판매합계 %2원").arg(number).arg(FmtMoney(SaleTotal, 0)),
                     platform::vbInformation, QStringLiteral("영업마감저장"));
    accept();
}
