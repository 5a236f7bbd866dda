#pragma once
// The print-or-not choice after a paid sale, "영수증 출력 선택": two buttons whose answer goes into
// PrintOnOffAnswer (1 print, 0 no print; -1 stays when the window is closed without a choice).
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

// What a key does, by whether the focus is on the print button.
enum class PrintKeyStep { Print, NoPrint, FocusPrint, FocusNoPrint, Nothing };
PrintKeyStep PrintOnOffKey(int qtKey, bool focusOnPrint);

class frmPrintOnOff : public QDialog {
    Q_OBJECT
public:
    explicit frmPrintOnOff(QWidget* parent = nullptr);

    QLabel* Label1;
    QPushButton* PrintOnCmd;
    QLabel* Label2;
    QPushButton* PrintOffCmd;
    QLabel* Label3;

public slots:
    void PrintOnCmd_Click();
    void PrintOffCmd_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// How the question is put: the window by default; the test main puts it as a message box that
// the scripted message service answers. Sets PrintOnOffAnswer.
using PrintChoiceAsker = std::function<void()>;
void SetPrintChoiceAsker(PrintChoiceAsker asker);   // empty: the window again
PrintChoiceAsker InstalledPrintChoiceAsker();
void AskPrintChoice();
