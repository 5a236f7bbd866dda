#pragma once
// The receipt points window (CstPaddFrm, "고객 점수 추가 (영수증)"): the cashier scans or types an
// earlier receipt's barcode (or its date and slip number), picks the customer by number, card
// barcode or search, and saves: the receipt's amount and points go to that customer, and a
// points slip can follow. Its input is CstPaddMode (0 the store's tables, 1 the customer server)
// and ScannedReceiptNo (a receipt barcode to start with).
#include "customer/receipt_points.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Connection;

class CstPaddFrm : public QDialog {
    Q_OBJECT
public:
    explicit CstPaddFrm(QWidget* parent = nullptr);
    ~CstPaddFrm() override;

    QLineEdit* PanStringTxt;
    QLineEdit* PanYearTxt;
    QLineEdit* PanMonTxt;
    QLineEdit* PanDayTxt;
    QLineEdit* PanChitTxt;
    QLabel* PanHabLbl;
    QLabel* PanPointLbl;
    QLabel* PanCstNoLbl;
    QLabel* PanCstNameLbl;
    QLineEdit* CstStringTxt;
    QLineEdit* CstNoTxt;
    QLineEdit* CstBarcodeTxt;
    QLabel* CstNameLbl;
    QLabel* CstTeleLbl;
    QLabel* CstHpLbl;
    QLabel* CstJusoLbl;
    QLabel* CstYgumLbl;
    QLabel* CstYpointLbl;
    QLabel* CstGumLbl;
    QLabel* CstPointLbl;
    QLabel* CstNgumLbl;
    QLabel* CstNpointLbl;
    QPushButton* cmdSave;    // cmdAction(0)
    QPushButton* cmdClose;   // cmdAction(1)
    QCheckBox* CstPrintChk;
    QPushButton* CstPrintCmd;

    PointsReceiptRec PointsReceipt;
    PointsCustomerRec PointsCustomer;

    void Form_Activate();
    void ParseReceiptBarcodeText(const QString& digits);
    void LoadReceiptFromBoxes();
    void RefreshCustomerForPoints(int mode);
    void SearchCustomerForPoints();
    void cmdAction_Click(int index);
    void CstPrintCmd_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void leave(QLineEdit* box);
    void showReceipt();
    void clearReceiptShown();
    Connection& customerConn() const;
    QString receiptText() const;
    int16_t ledgerTarget_ = 0;
    QString focusText_;
    bool firstKey_ = false;
    bool activated_ = false;
};

void RegisterReceiptPointsWindow();
