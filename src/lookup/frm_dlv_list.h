#pragma once
// frmDlvList: the delivery slips this terminal's cashier recorded on the work date, highest slip
// first, with a delete of the current one after a Yes/No question. Opened from the delivery slip
// window; takes the work date, terminal and cashier from the process-wide records.
#include "core/currency.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class Connection;
class QPushButton;
class QTableWidget;

constexpr int kDlvListCols = 18;

// The list's rows, each the 18 column texts, for the day "yyyymmdd" of terminal posNo and cashier
// psnKey. A month without its table yet lists nothing.
std::vector<QStringList> ReadDeliveryList(Connection& conn, const QString& listDate, int posNo, Currency psnKey);

// Deletes one slip from the table of its own month.
void DeleteDeliverySlip(Connection& conn, int year, int month, int day, int32_t slip);

class frmDlvList : public QDialog {
    Q_OBJECT
public:
    explicit frmDlvList(QWidget* parent = nullptr);
    QTableWidget* vaSpread1 = nullptr;
    QPushButton* DlvDeltCmd = nullptr;
    QPushButton* DlvExitCmd = nullptr;
    QString ListDate;

    void DlvDeltCmd_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FillDeliveryList();
};
