#pragma once
// The interim-closing save dialog frmTemSave ("영업마감 저장하기"): the proposed number (the next
// one of the day, not editable) and a memo; Enter or F1 saves after a question, Esc leaves.
#include "slips/closing_totals.h"

#include <QDialog>

class QLineEdit;

namespace platform {
class KeyPreview;
}

class frmTemSave : public QDialog {
    Q_OBJECT
public:
    // months: the closing window's month slots, whose open slips the closing names.
    explicit frmTemSave(const ClosingMonthsRec& months, QWidget* parent = nullptr);

    QLineEdit* txtTemChtNo = nullptr;
    QLineEdit* txtTemBigo = nullptr;
    // The closing window's sale total, named in the confirmation.
    Currency SaleTotal;

    void Form_KeyDown(int& keyCode, int& shift);
    // Proposes the number; a failing query is shown and the box keeps what it held.
    void Form_Activate();
    void SaveTemAll();

protected:
    void showEvent(QShowEvent* e) override;

private:
    platform::KeyPreview* preview_ = nullptr;
    ClosingMonthsRec months_;
};
