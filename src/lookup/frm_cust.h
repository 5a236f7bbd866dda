#pragma once
// frmCust "고객정보조회": the sales screen's customer lookup. Lists the caller's statement
// (CustomerSearchText) or every customer, in one of five remembered orders ("PosCstFrm"), and
// on a pick leaves the number in HelpParams and the key and barcode in CustPickResult. A list of
// exactly one row is picked as soon as the window becomes active.
#include "db/connection.h"

#include <QDialog>
#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
namespace platform {
class SpreadGrid;
}

struct CustomerListStatement {
    QString Sql;
    SqlArgs Args;
    bool capped = false;   // the customer server: the first 100 rows only
    QString Order;         // the order clause that ends Sql
};
// The statement of one listing: the caller's statement when there is one (the range is then
// ignored), else all customers or one initial range 1..16; the order of option 1..5 appended.
CustomerListStatement CustomerListQuery(int option, int range);
// The order option a stored value selects: 1..5, anything else 3.
int CustOrderOption(int32_t stored);

class frmCust : public QDialog {
    Q_OBJECT
public:
    explicit frmCust(QWidget* parent = nullptr);
    ~frmCust() override;

    platform::SpreadGrid* vaSpread1 = nullptr;
    QLineEdit* txtSerCh = nullptr;
    QLabel* CstInfoLbl = nullptr;
    QLabel* CstInfo2Lbl = nullptr;
    QPushButton* KeyBoarCmd = nullptr;
    std::array<QRadioButton*, 6> OrderOpt{};   // 1..5: optBarcd, optName, optTel, optMobile, optJuso
    std::array<QToolButton*, 17> RangeCmd{};   // 1..16

    int selectedOption() const { return option_; }
    void CustomerQuery(int range);
    void PickCustRow(int row);
    void FindInGrid(const QString& syllable);
    void GoToCustRow(int n);
    void SearchBoxEnter();
    void ShowCustRowInfo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    bool Form_KeyDown(int keyCode);
    bool Grid_KeyDown(int keyCode);
    bool Grid_KeyPress(QChar c);
    bool Text_KeyDown(QKeyEvent* e);
    void OptionSelected(int option);
    void KeyBoarCmd_Click();
    void setActive(int col, int row);
    // A long list comes a page at a time: the rows the grid shows, the rows a key or a search
    // reaches, the row picked.
    void putRows(Recordset& rs, int firstRow, int lastRow);
    bool fieldPositions(const Recordset& rs);
    void ensureRows(int first, int last);
    void ensureRow(int row) { ensureRows(row, row); }
    void loadVisibleRows();

    int option_ = 0;
    bool activated_ = false;
    CustomerListStatement list_;
    std::vector<char> pageLoaded_;   // empty: the whole list is on the grid
    int pos_[10] = {};
};
