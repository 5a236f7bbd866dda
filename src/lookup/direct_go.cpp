// DirectGoFrm "바로가기" (a lookup window's go-directly key): start position or search text for the lookup under it.
#include "lookup/direct_go.h"

#include "core/money_ops.h"
#include "core/pos_error.h"
#include "core/sql_text.h"
#include "core/text_width.h"
#include "core/values.h"
#include "lookup/lookup_open.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "ui/grid_routines.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Outlives the box: DirectGoFrm is gone when its modal run ends, and the lookup that opened it
// reads the answer from here.
DirectGoResultRec DirectGoResult;

void SetDirectGoText(const QString& typed)
{
    DirectGoResult.Text = SqlText(typed);
    // Both numbers are read from this 10 character head, while Text keeps the whole input for text
    // positioning.
    const QString head = DirectGoResult.Text.left(10);
    try {
        DirectGoResult.Value = ReadLeadingCurrency(head);
    } catch (const PosError&) {
        // "1E19" and the like: beyond money, no position to go to.
        DirectGoResult.Value = Currency();
    }
    DirectGoResult.Number = ParseCodeText(head, 0);
}

DirectGoFrm::DirectGoFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DirectGoFrm"));
    setWindowTitle(QStringLiteral("바로가기"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("시작위치"), this);
    InputTxt = new QLineEdit(this);
    InputTxt->setObjectName(QStringLiteral("InputTxt"));
    row->addWidget(label);
    row->addWidget(InputTxt, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("확인"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("취소"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {Command1, Command2}) {
        // A focused auto-default button would take Enter as its own click. Without it Enter goes
        // on to keyPressEvent, which confirms.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &DirectGoFrm::Ok);
    connect(Command2, &QPushButton::clicked, this, &DirectGoFrm::Cancel);

    // Load step.
    HelpParams.Guard = 0;
    // Cleared at load and set again by Ok, so closing the box by any other route counts as
    // cancelled.
    HelpParams.Result = 0;
    DirectGoResult.Ok = 0;
    closingWithOk_ = 0;
    adjustSize();
    setFixedSize(size());
}

void DirectGoFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    InputTxt->setFocus(Qt::OtherFocusReason);
}

void DirectGoFrm::keyPressEvent(QKeyEvent* e)
{
    const int code = platform::WindowsKeyCode(e);
    if (code == platform::vbKeyReturn) {
        Ok();
        return;
    }
    if (code == platform::vbKeyEscape) {
        Cancel();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The flags are set before accept(), because accept() runs done(), which looks at closingWithOk_
// and clears the result when it is 0.
void DirectGoFrm::Ok()
{
    HelpParams.Result = 1;
    closingWithOk_ = 1;
    DirectGoResult.Ok = 1;
    accept();
}

void DirectGoFrm::Cancel()
{
    HelpParams.Result = 0;
    DirectGoResult.Ok = 0;
    reject();
}

// Accept and reject both end here. A confirmed but blank text also resets HelpParams.Result while
// DirectGoResult.Ok stays 1, so a caller has to test Result before positioning.
void DirectGoFrm::done(int r)
{
    // Unload step: the value fields are written on every close, also on cancel.
    if (closingWithOk_ == 0)
        HelpParams.Result = 0;
    SetDirectGoText(InputTxt->text());
    if (DirectGoResult.Text.isEmpty())
        HelpParams.Result = 0;
    QDialog::done(r);
}

bool OpenDirectGo(QWidget* parent)
{
    if (HelpParams.Guard != 0)
        return false;
    OpenGuardedLookup(QStringLiteral("DirectGoFrm"), parent);
    return true;
}

// Takes the first row from the top that is not below the target, so the answer is meaningful when
// the grid is sorted ascending by col. With 10, 20 and 30 in the column and a value of 15 it
// returns row 2.
int DirectGoRow(platform::SpreadGrid& grid, int col, bool byNumber, Currency value, const QString& text)
{
    // Cutting the cell to the length of the text makes this a comparison of beginnings: for "AB" a
    // cell "ABC" is compared as "AB" and counts as reached.
    const int width = LenByte(text);
    for (int r = 1; r <= grid.maxRows(); ++r) {
        const QString cell = GridGet(grid, r, col);
        if (byNumber) {
            Currency n;
            try {
                n = ReadLeadingCurrency(cell);
            } catch (const PosError&) {
                // A cell that cannot be read as an amount is passed over; the search goes on with
                // the next row.
                continue;
            }
            if (n >= value)
                return r;
        } else if (CompareSortText(CutWidth(cell, width), text) != -1) {
            return r;
        }
    }
    return 0;
}

void RegisterDirectGo()
{
    // The box lives on the stack for the length of the modal run; its results stay behind in
    // HelpParams and DirectGoResult.
    RegisterModalWindow(QStringLiteral("DirectGoFrm"), [](QWidget* parent) {
        DirectGoFrm w(parent);
        platform::ShowModal(w);
    });
}
