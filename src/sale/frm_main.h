#pragma once
// The sales screen. Its controls and its life cycle come with the sales screen's own work; until
// then it is a plain window under the screen's caption, so the login has something to hand over to.
#include <QWidget>
#include <cstdint>

class QLabel;

// Cleared by the login window; set by the sales screen's first activation, which runs its
// one-time work only while it is 0.
extern int16_t SalesScreenActivated;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    QLabel* lblSaName;   // the cashier's name

public slots:
    void Form_Load();
};

// The one sales screen of the run: created on first use.
frmMain* MainScreen();
// Shows the sales screen not modally (loading it first).
void ShowMainScreen();
// Deletes the sales screen (tests).
void UnloadMainScreen();
