#pragma once
// frmHabGum: the running totals of the terminal's open slips, built once when it opens: a yellow
// line per cashier, a line per hour and cashier, and nine summary values with the cash that should
// be in the drawer. Esc closes it; it writes nothing.
#include <QDialog>
#include <array>

class QLabel;
class QTableWidget;

constexpr int kHabGumCols = 12;

class frmHabGum : public QDialog {
    Q_OBJECT
public:
    explicit frmHabGum(QWidget* parent = nullptr);
    QTableWidget* vaSpread1 = nullptr;
    // lblSum[1] .. lblSum[9]; entry 0 unused.
    std::array<QLabel*, 10> lblSum{};

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Form_Load();
};
