#pragma once
// frmPanCardSeek: the pick list of card sales that share one approval number. It lists the rows of
// its caller's statement (date, slip number, total, time), the last one current; Enter or a double
// click picks the current line's slip number, Esc leaves with 0. It writes nothing.
#include "db/connection.h"

#include <QDialog>
#include <cstdint>

class QTableWidget;

// The caller's statement with its bound values (it must return PctDate, PctChtNo, PctHab and
// PctWrtTime), and the slip number picked: 0 after Esc or a failed statement.
struct CardSeekParamsRec {
    QString SeekSql;
    SqlArgs SeekArgs;
    int32_t SeekChtNo = 0;
};
extern CardSeekParamsRec CardSeekParams;

class frmPanCardSeek : public QDialog {
    Q_OBJECT
public:
    explicit frmPanCardSeek(QWidget* parent = nullptr);
    QTableWidget* vaSpread1() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void FillCardReceiptList();
    bool CardSeekGridKeyDown(int keyCode);
    void ChtEnterCmd_Click();
    void ChtExitCmd_Click();

    QTableWidget* grid_ = nullptr;
};

// Shows the pick list modally over parent and returns CardSeekParams.SeekChtNo.
int32_t ShowCardSeek(QWidget* parent);
