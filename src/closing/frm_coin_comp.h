#pragma once
// The cash denomination counter frmCoinComp ("잔돈계산기!!"): how many notes and coins of each of
// the nine denominations the drawer holds, with each amount, two subtotals and the total. The
// counts come back from the settings store when it opens and go back there when it closes.
#include "slips/float_entry.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;

namespace platform {
class KeyPreview;
}

class frmCoinComp : public QDialog {
    Q_OBJECT
public:
    explicit frmCoinComp(QWidget* parent = nullptr);

    // In the order of kCoinDenominations (txt100000 ... txt10, lbl100000 ... lbl10).
    std::array<QLineEdit*, kCoinKinds> txtCount{};
    std::array<QLabel*, kCoinKinds> lblAmount{};
    QLabel* lblTotal1 = nullptr;
    QLabel* lblTotal2 = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* lblDelete = nullptr;
    QLabel* lblCancel = nullptr;

    void Form_Load();
    void Form_KeyDown(int& keyCode, int& shift);
    void LoadCoinCompCount();
    void SaveCoinCompCount();
    void CalcCoinCompTotal();
    // F4: every box emptied.
    void lblDelete_Click();

    // Closing by any road stores the counts.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void countChanged(int i);
    void moveFocus(int from, int step);

    platform::KeyPreview* preview_ = nullptr;
    bool saved_ = false;
};
