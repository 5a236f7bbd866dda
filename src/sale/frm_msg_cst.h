#pragma once
// The small progress windows of the exchange. Of the customer-server link: frmMsgSendCst sends the queued
// customer sales, frmMsgRecvCst copies the shared customers and the server's settings. Each does
// its whole work when it is shown, then closes itself.
#include <QDialog>

class QLabel;
class QProgressBar;
namespace platform {
class WaitLine;
}

class frmMsgSendCst : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgSendCst(QWidget* parent = nullptr);

    QLabel* DspTitleLbl = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* MsgTextLbl = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    void Form_Load();
    // Sends the queue, then closes. A sending that stopped leaves the rest queued for the next
    // link and is only logged: the sales themselves are safe.
    void Form_Activate();

protected:
    void showEvent(QShowEvent* e) override;
};

class frmMsgRecvCst : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgRecvCst(QWidget* parent = nullptr);

    QLabel* DspTitleLbl = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* MsgTextLbl = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    void Form_Load();
    // Copies both tables, then closes; a failure keeps the old copies and says "고객/코드 수신 실패".
    void Form_Activate();
    void ShowProgress(const QString& text, int percent);

protected:
    void showEvent(QShowEvent* e) override;

private:
    platform::WaitLine* line_ = nullptr;   // MsgTextLbl
};

// The daily copy of the store's masters straight from the main database, with the table and a
// bar; a table that failed keeps its old rows and is told after the window has closed.
class frmMsgReceive : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgReceive(QWidget* parent = nullptr);

    QLabel* DspTitleLbl = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* MsgTextLbl = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    void Form_Load();
    void Form_Activate();
    void ShowProgress(const QString& text, int percent);

protected:
    void showEvent(QShowEvent* e) override;

private:
    platform::WaitLine* line_ = nullptr;   // MsgTextLbl
};

// frmMsgReceive by its name in the modal-window registry.
void RegisterCodeReceiveWindow();

// ShowMsgSendCst and ShowMsgRecvCst: the windows by their names in the modal-window registry.
void RegisterCustomerServerWindows();
