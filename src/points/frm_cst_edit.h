#pragma once
// The customer points and amount adjustment window (frmCstEdit, "고객정보 변경"): the cashier
// finds a customer by barcode or search text, types the points or the amount to add (negative
// takes away; one derives the other by the store's rates) and confirms. The posting writes the
// ledger row and the customer's totals together, then the audit row of kind 102.
#include "core/currency.h"
#include "customer/points_ledger.h"
#include "slips/goods_customer_records.h"

#include <QDialog>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class Connection;

class frmCstEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmCstEdit(QWidget* parent = nullptr);
    ~frmCstEdit() override;

    QLineEdit* GdsBarcdTxt;
    QLineEdit* GdsNameTxt;
    QLineEdit* CcdLPDateTxt;
    QLineEdit* CcdJsTxt;
    QLineEdit* CcdVeldaTxt;
    QLineEdit* CcdJs1Txt;
    QLineEdit* CcdVelda1Txt;
    QLineEdit* CcdNowJsTxt;
    QLineEdit* CcdNowVeldaTxt;
    QPushButton* GdsEnterCmd;
    QPushButton* GdsExitCmd;

    Currency EditPoints;
    Currency EditAmount;

    void Form_Load();
    void GdsBarcdTxt_KeyDown(int keyCode);
    void CcdJs1Txt_Change();
    void CcdVelda1Txt_Change();
    void CcdJs1Txt_KeyDown(int keyCode, int shift);
    void CcdVelda1Txt_KeyDown(int keyCode, int shift);
    void CcdJs1Txt_LostFocus();
    void CcdVelda1Txt_LostFocus();
    void GdsEnterCmd_Click();
    void GdsExitCmd_Click();
    void FindCustomer();
    void ClearCustomerBoxes();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int r) override;

private:
    // Posts the typed amount and points; false (the cashier told) when nothing is known written.
    bool PostNow(LedgerResult& r);
    void ShowSums();
    void FilterEntry(QLineEdit* box);
    void F10Rule(int keyCode, int shift);
    Connection& conn() const;
    CstCodeRow SavedCstRec;
    int32_t PosCstJumsu = 1000;
    int32_t PosCstJumsuPoint = 1;
    Currency PointAddend;
    QString LedgerTable;
    // A posting whose COMMIT's answer was lost and could not be looked up: the next Enter looks
    // for it before posting anything.
    std::optional<std::pair<LedgerPosting, LedgerResult>> InDoubt;
};

void RegisterPointsWindows();
