#pragma once
// frmGdsCode "상품가격정보": the price check. Codes scanned on the terminal's scanner (read by
// the window itself every 400 ms) or typed with Enter show the goods' prices and event; nothing
// reaches the sale. Esc closes it. The sales screen closes its own scanner port while it is open.
#include "devices/comm_port.h"

#include <QDialog>
#include <QTimer>
#include <optional>

class QLabel;
class QLineEdit;

// One tick's input: a chunk not ending in a carriage return is kept in buffer for the next tick
// (nullopt); otherwise buffer and chunk together are the entry (empty: nothing came) and buffer
// is emptied. Everything of one tick is one entry.
std::optional<QString> TakeScanEntry(QString& buffer, const QString& chunk);

class frmGdsCode : public QDialog {
    Q_OBJECT
public:
    explicit frmGdsCode(QWidget* parent = nullptr);
    ~frmGdsCode() override;

    QLineEdit* GdsBarcdTxt = nullptr;
    QLineEdit* GdsNameTxt = nullptr;
    QLineEdit* GdsKygTxt = nullptr;
    QLineEdit* GdsMechTxt = nullptr;
    QLineEdit* GdsMech2Txt = nullptr;
    QLineEdit* txtSalega = nullptr;
    QLabel* lblHalIN = nullptr;
    QLabel* txtSaleDate = nullptr;
    platform::CommPort MSComm1;
    QTimer tmrScan;
    QTimer Timer1;
    QString ScanBuffer;

    void tmrScan_Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();
    void ShowFoundGoods();
};

void ShowGdsCode(QWidget* parent);
