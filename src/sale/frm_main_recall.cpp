// The sales screen's recall panels: the slip-number and approval-number boxes, and the modify
// unity: alone
// panel's box, slip labels and buttons.
#include "sale/frm_main.h"
#include "sale/recall_panels.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLineEdit* box(QWidget* parent, const char* name, int maxLength)
{
    auto* b = named(new QLineEdit(parent), name);
    b->setMaxLength(maxLength);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoDefault(false);
    return b;
}

} // namespace

void frmMain::buildRecallPanels()
{
    // Slip recall: the prompt says where the number to type is printed.
    auto* chtNo = new QGridLayout(fraChtNo);
    txtChtNo = box(fraChtNo, "txtChtNo", 20);
    chtNo->addWidget(new QLabel(QStringLiteral("전표번호"), fraChtNo), 0, 0);
    chtNo->addWidget(txtChtNo, 0, 1);
    chtNo->addWidget(new QLabel(QStringLiteral("영수증 맨 아래 식별번호 14자리, 또는 일자6-전표"), fraChtNo), 1, 0, 1, 2);

    auto* card = new QGridLayout(fraCard);
    txtCommitNo = box(fraCard, "txtCommitNo", 10);
    card->addWidget(new QLabel(QStringLiteral("승인번호"), fraCard), 0, 0);
    card->addWidget(txtCommitNo, 0, 1);

    // The modify panel: box, the recalled slip's labels under their captions, the buttons; the
    // options and the slip's grid are already in the frame.
    auto* side = new QWidget(fraChtNoX);
    auto* grid = new QGridLayout(side);
    txtChtNoX = box(side, "txtChtNoX", 20);
    grid->addWidget(new QLabel(QStringLiteral("전표번호"), side), 0, 0);
    grid->addWidget(txtChtNoX, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("영수증 맨 아래 식별번호 14자리, 또는 일자6-전표"), side), 1, 0, 1, 3);
    // Two slip labels to a row, the account's and the customer's each on a row of their own: the
    // panel lies over the sales grid and must leave room for the slip's lines.
    const struct {
        const char* name;
        QLabel** field;
        const char16_t* caption;
        int row, col;
    } labels[] = {
        {"CwtChtDateLbl", &CwtChtDateLbl, u"판매일자", 2, 0}, {"CwtChtNoLbl", &CwtChtNoLbl, u"전표번호", 2, 2},
        {"CwtChtHabLbl", &CwtChtHabLbl, u"판매금액", 3, 0},   {"CwtChtMoneyLbl", &CwtChtMoneyLbl, u"현금", 3, 2},
        {"CwtChtCardLbl", &CwtChtCardLbl, u"카드", 4, 0},     {"CwtChtOisangLbl", &CwtChtOisangLbl, u"외상", 4, 2},
        {"CwtChtSobiLbl", &CwtChtSobiLbl, u"사내", 5, 0},     {"CwtTrsNoLbl", &CwtTrsNoLbl, u"거래처", 6, 0},
        {"CwtTrsNameLbl", &CwtTrsNameLbl, nullptr, 6, 2},      {"CwtTrsPsnLbl", &CwtTrsPsnLbl, nullptr, 6, 3},
        {"CwtCstNoLbl", &CwtCstNoLbl, u"고객", 7, 0},         {"CwtCstBarLbl", &CwtCstBarLbl, nullptr, 7, 2},
        {"CwtCstNameLbl", &CwtCstNameLbl, nullptr, 7, 3},      {"CwtCstCompLbl", &CwtCstCompLbl, nullptr, 7, 4},
    };
    for (const auto& l : labels) {
        *l.field = named(new QLabel(side), l.name);
        if (l.caption) {
            grid->addWidget(new QLabel(QString::fromUtf16(l.caption), side), l.row, l.col);
            grid->addWidget(*l.field, l.row, l.col + 1);
        } else {
            grid->addWidget(*l.field, l.row, l.col);
        }
    }
    const int row = 8;
    cmdSave = button(side, "cmdSave", QStringLiteral("확인"));
    cmdCancel = button(side, "cmdCancel", QStringLiteral("취소"));
    cmdExt = button(side, "cmdExt", QStringLiteral("X"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdSave, cmdCancel, cmdExt})
        buttons->addWidget(b);
    grid->addLayout(buttons, row, 0, 1, 5);
    if (auto* frame = qobject_cast<QBoxLayout*>(fraChtNoX->layout()))
        frame->insertWidget(0, side);

    ConnectRecallPanels(*this);
}
