#pragma once
// frmErrDisp: the notice of a code the sales screen cannot use (a scale barcode that fails its check
// digit, a barcode found more than once). It shows ErrDispParams' message and code, taken when it
// opens, until Esc; every other key is ignored.
#include <QDialog>

class QLabel;

class frmErrDisp : public QDialog {
    Q_OBJECT
public:
    explicit frmErrDisp(QWidget* parent = nullptr);
    QLabel* ErrDispLbl = nullptr;
    QLabel* ErrDataLbl = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
};
