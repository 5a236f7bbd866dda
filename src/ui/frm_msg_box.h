#pragma once
// The card dialogs' message window: a request that did not go through is shown in a box the
// cashier must close, which pulls itself in front of every window once a second. One at a time:
// a message that comes while one is up is dropped (MsgBoxOpen is its shown flag).
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

struct MsgBoxParamsRec {
    QString Caption;
    QString Message;
};
extern MsgBoxParamsRec MsgBoxParams;
void ClearMsgBoxParams();

class frmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgBox(QWidget* parent = nullptr);
    ~frmMsgBox() override;

    QLabel* MeMsgLbl;
    QPushButton* MeCloseCmd;
    QTimer* Timer1;

    void Form_Load();

public slots:
    void MeCloseCmd_Click();
    void Timer1_Timer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void closed();
};

// How the box is shown: the window by default; the test main shows it as a message box that the
// scripted message service records.
using TopmostBoxShower = std::function<void()>;
void SetTopmostBoxShower(TopmostBoxShower shower);   // empty: the window again
TopmostBoxShower InstalledTopmostBoxShower();

// The card dialogs' ShowVanMsgBox: nothing while a box is up; otherwise the caption and the
// message into MsgBoxParams, and the box shown modally.
void ShowTopmostMsgBox(const QString& caption, const QString& message);
