#pragma once
// frmPanSerch: the sales one cashier made on this terminal on one day, each slip as a coloured
// summary row before its goods lines, with the totals of the lines; all slips or credit slips
// only, collapsed to the summaries or expanded, find by slip number, and the reprint of the
// chosen slip's receipt (online only). It writes nothing.
#include "core/currency.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

constexpr int kPanSerchCols = 11;

class frmPanSerch : public QDialog {
    Q_OBJECT
public:
    explicit frmPanSerch(QWidget* parent = nullptr);
    QDateEdit* dtpDate = nullptr;
    QLineEdit* txtSaNo = nullptr;
    QLabel* lblSaName = nullptr;
    QRadioButton* PanSelt0Opt = nullptr;
    QRadioButton* PanSelt1Opt = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdDate = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdExit = nullptr;
    QLabel* lblSu = nullptr;
    QLabel* lblDC = nullptr;
    QLabel* lblHab = nullptr;
    QLabel* lblKong = nullptr;
    QLabel* lblTax = nullptr;
    QLabel* lblNoTax = nullptr;
    QTableWidget* vaSpread1 = nullptr;

    void ListSales(int32_t chtNo);
    void ShowSalesTotals();
    void cmdSearch_Click();
    void cmdFind_Click();
    void cmdPrint_Click();
    void txtSaNo_LostFocus();
    bool summaryOnly() const { return summaryOnly_; }
    Currency psnKey() const { return psnKey_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void LookUpCashier();
    void SelectSlip(const QString& text);
    void DateOrOptionChanged();

    QString date_;
    Currency psnKey_;
    bool summaryOnly_ = false;
};
