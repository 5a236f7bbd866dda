// frmErrDisp "오류발생" (a code the sales screen cannot use): notice of a bad scale barcode or a barcode found twice.
#include "lookup/frm_err_disp.h"

#include "platform/keys.h"
#include "screen/screen_state.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

frmErrDisp::frmErrDisp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmErrDisp"));
    setWindowTitle(QStringLiteral("오류발생"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    ErrDispLbl = new QLabel(ErrDispParams.ErrDispMsg, this);
    ErrDispLbl->setObjectName(QStringLiteral("ErrDispLbl"));
    ErrDataLbl = new QLabel(ErrDispParams.ErrDispData, this);
    ErrDataLbl->setObjectName(QStringLiteral("ErrDataLbl"));
    Label1 = new QLabel(QStringLiteral("닫기 [ESC]"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = font();
    big.setPointSize(big.pointSize() * 3 / 2);
    big.setBold(true);
    for (QLabel* l : {ErrDispLbl, ErrDataLbl}) {
        l->setFont(big);
        l->setAlignment(Qt::AlignCenter);
        l->setTextFormat(Qt::PlainText);
        layout->addWidget(l);
    }
    ErrDispLbl->setStyleSheet(QStringLiteral("color: red"));
    Label1->setAlignment(Qt::AlignRight);
    layout->addWidget(Label1);
    // The notice takes the keys itself: it has no input control.
    setFocusPolicy(Qt::StrongFocus);
    resize(420, 160);
}

void frmErrDisp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // No control of its own takes the keyboard: the notice itself must, or Esc goes nowhere.
    setFocus(Qt::OtherFocusReason);
}

void frmErrDisp::keyPressEvent(QKeyEvent* e)
{
    if (platform::WindowsKeyCode(e) == platform::vbKeyEscape)
        accept();
    // Any other key, Enter included, leaves the notice open.
}
