// frmInitGum "초기잔액 입력!" (closing F1): the drawer's opening float.
#include "closing/frm_init_gum.h"

#include "core/failure_note.h"
#include "core/values.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "slips/float_entry.h"
#include "ui/amount_box_change.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

frmInitGum::frmInitGum(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInitGum"));
    setWindowTitle(QStringLiteral("초기잔액 입력!"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("* 초기잔액을 입력하세요 *"), this);
    txtInitGum = new QLineEdit(this);
    txtInitGum->setObjectName(QStringLiteral("txtInitGum"));
    txtInitGum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Twelve digits with their separators: far beyond any drawer, well inside the money range.
    txtInitGum->setMaxLength(15);
    cmdOK = new QPushButton(QStringLiteral("확 인"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    layout->addWidget(Label1);
    layout->addWidget(txtInitGum);
    layout->addWidget(cmdOK);
    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    connect(preview_, &platform::KeyPreview::KeyPress, this, [](int& a) {
        if (a == platform::vbKeyReturn || a == platform::vbKeyEscape)
            a = 0;
    });
    connect(txtInitGum, &QLineEdit::textChanged, this, &frmInitGum::txtInitGum_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmInitGum::cmdOK_Click);
    txtInitGum->setFocus(Qt::OtherFocusReason);
}

void frmInitGum::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    txtInitGum->setFocus(Qt::OtherFocusReason);
}

void frmInitGum::Form_KeyDown(int& keyCode, int& shift)
{
    if (keyCode == platform::vbKeyReturn) {
        keyCode = shift = 0;
        cmdOK_Click();
    } else if (keyCode == platform::vbKeyEscape) {
        keyCode = shift = 0;
        reject();
    }
}

namespace {

// The float: whole won, a typed decimal part dropped. Never below zero: a minus in front of the
// cash the drawer starts with would lower the balance the closing expects by twice that amount.
const AmountBoxShape kInitGumBox{{Currency(), Currency::fromInt(kAmountBoxMostWhole), 0, true}};

} // namespace

void frmInitGum::txtInitGum_Change()
{
    TakeAmountBoxChange(txtInitGum, kInitGumBox);
}

void frmInitGum::cmdOK_Click()
{
    SaveInitGum();
    accept();
}

void frmInitGum::SaveInitGum()
{
    std::optional<PosError> failed;
    {
        platform::WaitCursor wait;
        failed = ::SaveInitGum(AmountBoxValue(txtInitGum, kInitGumBox));
    }
    if (failed)
        platform::MsgBox(NumberedFailureText(failed->number(), QStringLiteral("준비금을 저장하지 못했습니다. 다시 입력하십시오."),
                                             NoteFailure(QStringLiteral("SaveInitGum"), *failed)),
                         platform::vbCritical, QStringLiteral("저장실패"));
}
