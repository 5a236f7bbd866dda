#pragma once
// frmCust "고객정보조회": the sales screen's customer lookup. Lists the caller's statement
// (CustomerSearchText) or every customer, in one of five remembered orders ("PosCstFrm"), and
// on a pick leaves the number in HelpParams and the key and barcode in CustPickResult. A list of
// exactly one row is picked as soon as the window becomes active.
#include "db/connection.h"

#include <QDialog>
#include <array>
#include <optional>
#include <utility>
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
    QString SortColumn;    // the column it orders by (then by CcdKey)
};
// The rows of the list after the row whose sort value and key are given (all from the start when
// none), in the list's order on the engine (SQLite puts missing values first, PostgreSQL last): a
// condition on the sort column and the key, not a count past the rows before. Backward: the rows
// before the one given (from the end when none), last first.
using CustomerRowMark = std::optional<std::pair<SqlValue, SqlValue>>;
struct CustomerPage {
    QString Sql;
    SqlArgs Args;
};
CustomerPage CustomerPageNear(const CustomerListStatement& list, bool sqlite, const CustomerRowMark& mark, bool backward,
                              int rows);
// The sort value and key of the row at a position of the list (0 the first), or counted from its
// end: one row, read along the order's index.
CustomerPage CustomerRowAt(const CustomerListStatement& list, int64_t position, bool fromEnd);
// The first row of the list whose column holds the text, case-blind, blanks around the column's
// value not counted (nor, for telephone numbers, dashes on either side): all its fields, one row
// or none, in the list's order.
CustomerPage CustomerFirstHolding(const CustomerListStatement& list, const QString& column, const QString& text, bool phone);
// How many rows of the list come before the row whose sort value and key are given.
CustomerPage CustomerRowsBefore(const CustomerListStatement& list, bool sqlite, const std::pair<SqlValue, SqlValue>& mark);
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
    // backward: the rows come last first.
    void putRows(Recordset& rs, int firstRow, int lastRow, bool backward = false);
    bool fieldPositions(const Recordset& rs);
    void ensureRows(int first, int last);
    void ensureRow(int row) { ensureRows(row, row); }
    void loadVisibleRows();
    // The row of a paged list that the search box's text finds (0: none), read by the engine.
    int pagedSearchRow(int col, const QString& text, bool phone);

    int option_ = 0;
    bool activated_ = false;
    CustomerListStatement list_;
    std::vector<char> pageLoaded_;   // empty: the whole list is on the grid
    // The sort value and key of each page's first row and of the row before it, as far as read.
    std::vector<CustomerRowMark> pageFirst_, pageAfter_;
    CustomerRowMark firstPut_, lastPut_;   // of the first and last rows the last read put
    // Reads the mark a run of pages far from any read one is read after (or, nearer the end,
    // before); true when the run is then read backward.
    bool readPageMark(int first, int last);
    int pos_[10] = {};
    int sortPos_ = -1;
};
