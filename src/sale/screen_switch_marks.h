#pragma once
// What the online and offline switches show on the sales screen: the alarm, the wait pointer,
// "오프라인" in lblLine, and the points label and customer button of a lost customer server.
// Made by the sales screen as its child; installed while it lives.
#include "exchange/online_switch.h"

#include <QObject>

class QLabel;
class frmMain;

// The line state's label offline: "오프라인" in bold white on red, its background painted whatever
// has the focus, so that no cashier takes it for the online mark.
void ShowOfflineMark(QLabel* line);

class ScreenSwitchMarks : public QObject, public SwitchSignals {
public:
    explicit ScreenSwitchMarks(frmMain* w);
    ~ScreenSwitchMarks() override;

    void PlayAlarm(const QString& wavePath) override;
    void SetWait(bool on) override;
    void ShowOffline() override;
    void ShowCustomerServerOffline() override;

private:
    frmMain* w_;
    bool waiting_ = false;
};
