// frmPrintOnOff "영수증 출력 선택" (the commit of a paid sale (sale_commit.cpp)): print the receipt or not.
#include "ui/frm_print_on_off.h"

#include "platform/desktop.h"
#include "slips/tender_values.h"
#include "ui/window_routines.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

PrintChoiceAsker g_asker;

} // namespace

// Decides from the key and the focus alone and touches no widget; eventFilter carries the step
// out. Enter takes the focused button. Esc on the print button only moves the focus, so a second
// Esc is needed to choose no print, while PageUp prints wherever the focus is.
PrintKeyStep PrintOnOffKey(int qtKey, bool focusOnPrint)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return focusOnPrint ? PrintKeyStep::Print : PrintKeyStep::NoPrint;
    case Qt::Key_Escape: return focusOnPrint ? PrintKeyStep::FocusNoPrint : PrintKeyStep::NoPrint;
    case Qt::Key_PageUp: return PrintKeyStep::Print;
    case Qt::Key_Up: return PrintKeyStep::FocusPrint;
    case Qt::Key_Down: return PrintKeyStep::FocusNoPrint;
    default: return PrintKeyStep::Nothing;
    }
}

frmPrintOnOff::frmPrintOnOff(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintOnOff"));
    setWindowTitle(QStringLiteral("영수증 출력 선택"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("영수증 출력 선택"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    PrintOnCmd = NewCommandButton(this, "PrintOnCmd", QStringLiteral("영수증 출력 하기"));
    Label2 = new QLabel(QStringLiteral(" PgUp, Ent, ↑"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    PrintOffCmd = NewCommandButton(this, "PrintOffCmd", QStringLiteral("영수증 출력 안함"));
    Label3 = new QLabel(QStringLiteral(" Esc, Ent, ↓"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, PrintOnCmd, Label2, PrintOffCmd, Label3})
        top->addWidget(w);
    // The focused button receives a key before the dialog does, so both are filtered; otherwise
    // the buttons' and QDialog's own handling of Enter, Esc and the arrows would apply.
    for (QPushButton* b : {PrintOnCmd, PrintOffCmd}) {
        b->setMinimumHeight(48);
        b->installEventFilter(this);
    }
    connect(PrintOnCmd, &QPushButton::clicked, this, &frmPrintOnOff::PrintOnCmd_Click);
    connect(PrintOffCmd, &QPushButton::clicked, this, &frmPrintOnOff::PrintOffCmd_Click);
}

void frmPrintOnOff::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A plain Enter right away means no print.
    PrintOffCmd->setFocus();
}

bool frmPrintOnOff::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != PrintOnCmd && watched != PrintOffCmd))
        return QDialog::eventFilter(watched, event);
    // Key events go to the widget with the focus, so the watched button also tells where the focus
    // is.
    switch (PrintOnOffKey(static_cast<QKeyEvent*>(event)->key(), watched == PrintOnCmd)) {
    case PrintKeyStep::Print: PrintOnCmd_Click(); return true;
    case PrintKeyStep::NoPrint: PrintOffCmd_Click(); return true;
    case PrintKeyStep::FocusPrint: PrintOnCmd->setFocus(); return true;
    case PrintKeyStep::FocusNoPrint: PrintOffCmd->setFocus(); return true;
    // Unmapped keys are swallowed too: Space does not press the focused button and Tab does not
    // move the focus.
    case PrintKeyStep::Nothing: return true;
    }
    return true;
}

void frmPrintOnOff::PrintOnCmd_Click()
{
    PrintOnOffAnswer = 1;
    accept();
}

// Both choices call accept(), so the dialog's result does not tell them apart; PrintOnOffAnswer
// does, and it is set before the dialog closes.
void frmPrintOnOff::PrintOffCmd_Click()
{
    PrintOnOffAnswer = 0;
    accept();
}

void SetPrintChoiceAsker(PrintChoiceAsker asker) { g_asker = std::move(asker); }
PrintChoiceAsker InstalledPrintChoiceAsker() { return g_asker; }

// Nothing here resets PrintOnOffAnswer, so a caller that wants to tell a closed window from a
// choice must put -1 there first. An installed asker replaces the window entirely and has to set
// the answer itself.
void AskPrintChoice()
{
    if (g_asker) {
        g_asker();
        return;
    }
    frmPrintOnOff w(QApplication::activeWindow());
    platform::ShowModal(w);
}
