#pragma once
// The spreadsheet grid of the sales screen and the list windows, on a QTableWidget.
//
// Rows and columns count from 1. Row and Col choose the current cell that the cell properties
// (Value, Lock, BackColor, ...) and Action read and write; the cursor (the active cell, where the
// cashier types) moves only by Action 0 or by the keyboard and mouse. With BlockMode on, the cell
// properties act on the block Row..Row2 x Col..Col2; -1 for a row or column means all of them.
//
// Key events reach the windows as the Windows grid raised them: KeyDown with the Windows key code
// and shift state by reference (zeroing both stops the grid's own handling of the key), then
// KeyPress with the character by reference (0 swallows it, a changed one is typed instead).
// An open cell editor is committed before a command key (Enter, Tab, Esc, Up, Down, Page Up/Down,
// Insert, F-keys, Ctrl/Alt combinations) reaches KeyDown. Change is raised only while the user
// types, never for the program's own writes. Typing into a cell appends to its text.
#include "core/currency.h"

#include <QPointer>
#include <QTableWidget>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <QLineEdit>

namespace platform {

class SpreadGrid : public QTableWidget {
    Q_OBJECT
public:
    enum Action : int { ActionActiveCell = 0, ActionDeleteRow = 5, ActionClearText = 12 };

    explicit SpreadGrid(QWidget* parent = nullptr);
    ~SpreadGrid() override;

    int maxRows() const { return rowCount(); }
    void setMaxRows(int n);
    int maxCols() const { return columnCount(); }
    void setMaxCols(int n);

    // The current cell for the next cell access (not the cursor).
    int Row() const { return row_; }
    void setRow(int r) { row_ = r; }
    int Col() const { return col_; }
    void setCol(int c) { col_ = c; }
    int Row2() const { return row2_; }
    void setRow2(int r) { row2_ = r; }
    int Col2() const { return col2_; }
    void setCol2(int c) { col2_ = c; }
    bool blockMode() const { return blockMode_; }
    void setBlockMode(bool on) { blockMode_ = on; }

    // The cursor cell; 0 when there is none.
    int activeRow() const { return currentRow() + 1; }
    int activeCol() const { return currentColumn() + 1; }

    // 0 makes the current cell the active cell, 5 deletes the current row (the rows below move up
    // and an empty row is added at the end), 12 clears the text of the cell or block. Other
    // actions raise PosError 380.
    void setAction(int action);

    // The current cell's text: Value unformatted ("1500"), Text as shown ("1,500"). Writing
    // either stores the value; a number cell keeps plain decimal text without separators.
    QString value() const;
    void setValue(const QString& text);
    QString text() const;
    void setText(const QString& text) { setValue(text); }
    // The current cell's text as the user would have typed it: an editor open on that cell shows
    // it unchanged (a number cell checks it only when the edit is committed, so "-" or "05" stay
    // while typing); a cell not being edited stores it as setValue does.
    void setEditText(const QString& text);

    bool lock() const;
    void setLock(bool locked);
    uint32_t backColor() const;
    void setBackColor(uint32_t winColor);
    uint32_t foreColor() const;
    void setForeColor(uint32_t winColor);
    // Hidden flag of column Col.
    bool colHidden() const;
    void setColHidden(bool hidden);
    // Row height in points; row -1 sets every row.
    void setRowHeightUnits(int row, double points);
    // Column width in characters of the grid's font.
    void setColWidthUnits(int col, double chars);
    // The width of a column in the same units, to two decimals; setting it back gives the same
    // pixels.
    double colWidthUnits(int col) const;
    // A width in pixels in those units.
    double widthUnits(int pixels) const;
    void setColHeader(int col, const QString& text);
    // The item of a cell (from 1) for what the properties above do not reach (its font, its
    // check mark). A row's cells are made when first written or asked for here: until then
    // item() gives none and the cell reads as a new one.
    QTableWidgetItem* cellItem(int row, int col);

    // Caret position in the cell being edited (0 when none is).
    int selStart() const;
    void setSelStart(int pos);

    // Cell types, by column.
    void setTextCell(int col, int maxLength = 60);
    void setNumberCell(int col, Currency min, Currency max, int decimals, bool thousandsSeparator);

    bool isEditing() const { return editor_ != nullptr; }

    // The rows (from 1) that may differ from a cleared row (text empty, unlocked, white): up to the
    // highest row that a change of any cell, or an open editor, has reached since markCleared().
    // Every row when rows or columns came or went since, or before the first markCleared().
    int rowsChangedSinceClear() const
    {
        // An editor holds text the model does not have yet.
        return std::max(changedRows_, editor_ && editIndex_.isValid() ? editIndex_.row() + 1 : 0);
    }
    // Says that every cell was just cleared.
    void markCleared() { changedRows_ = 0; }

    // Cell changes made while a batch is open are announced once, for the block of cells they
    // touched, when the outermost batch ends: pricing writes a line cell by cell, and each
    // announcement reaches the view and the sale's caches. Until then those listeners have not
    // heard of the changes, so a batch holds cell writes and reads only; rows added, removed or
    // counted anew meanwhile first announce what is pending.
    void beginBatch();
    void endBatch();
    // Commits an open editor: its text becomes the cell's value (a number out of range or not a
    // number is refused and the old value stays).
    void commitEdit();

signals:
    void GotFocus();
    void LostFocus();
    void KeyDown(int& keyCode, int& shift);
    void KeyPress(int& keyAscii);
    void Click(int col, int row);
    void Change(int col, int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    friend class SpreadGridDelegate;
    struct ColumnType {
        bool number = false;
        int maxLength = 60;
        Currency min, max;
        int decimals = 0;
        bool separator = false;
        bool locked = false;   // default lock of the column's new rows
    };
    struct Cell { int r, c; };   // 0-based

    // Key path shared by the grid and its editor; returns true when the event was used up.
    bool handleKey(QKeyEvent* e, QLineEdit* editorTarget);
    void ownKey(int key, int shift);
    void moveCursor(int row, int col);   // 1-based, clamped
    bool openEditorAtCursor();
    void typeInto(const QString& chars);
    void cancelEdit();
    void editorCreated(QLineEdit* editor, const QModelIndex& index);
    void storeEditorText(const QModelIndex& index, const QString& text);

    QTableWidgetItem* itemAt0(int r, int c);    // creates the item on demand
    void initCell(int r, int c);
    void setCellValue(int r, int c, const QString& value);
    QString cellValue(int r, int c) const;
    void setCellLock(int r, int c, bool locked);
    bool cellLocked(int r, int c) const;
    void checkCell(int r, int c) const;          // 1-based; PosError 380 when outside
    std::vector<Cell> targets() const;           // the current cell or block, 0-based
    void setCellsColor(int role, uint32_t winColor);   // back or fore colour of the targets
    QString displayFor(int c, const QString& value) const;
    int firstVisibleCol() const;
    int lastVisibleCol() const;
    int nextVisibleCol(int c, int step) const;   // 0-based; -1 when none

    // The cell (0-based) changed inside a batch; announcing what a batch changed.
    void touched(int r, int c);
    void announceBatch();
    struct BatchPause;   // rows changing inside a batch: announced first, held again after

    std::vector<ColumnType> cols_;
    int batch_ = 0;
    int batchTop_ = 0, batchLeft_ = 0, batchBottom_ = -1, batchRight_ = -1;
    int row_ = 1, col_ = 1, row2_ = 1, col2_ = 1;
    bool blockMode_ = false;
    QPointer<QLineEdit> editor_;
    QPersistentModelIndex editIndex_;
    bool hadFocus_ = false;
    QMetaObject::Connection focusConn_;
    int changedRows_ = std::numeric_limits<int>::max();
};

// A batch of cell changes for as long as it lives (see SpreadGrid::beginBatch).
class GridBatch {
public:
    explicit GridBatch(SpreadGrid& grid) : grid_(grid) { grid_.beginBatch(); }
    ~GridBatch() { grid_.endBatch(); }
    GridBatch(const GridBatch&) = delete;
    GridBatch& operator=(const GridBatch&) = delete;

private:
    SpreadGrid& grid_;
};

// Text of a number for a number cell: thousands separators as asked, exactly `decimals`
// decimals, halves away from zero.
QString FormatGridNumber(Currency v, int decimals, bool separator);

// Keeps a per-row record beside a grid up to date: rowsChanged(first, last) (0-based rows) for
// every change of cells, whoever makes it, and allChanged when rows or columns come, go or move or
// the model starts afresh. The connections last as long as owner.
void WatchRowChanges(QAbstractItemModel* model, QObject* owner, std::function<void(int first, int last)> rowsChanged,
                     std::function<void()> allChanged);

// The one T (a QObject made with the grid as its parent) kept beside a grid, made at first use.
template <class T>
T& GridCompanion(SpreadGrid& grid)
{
    // The grid is nearly always the one of the last call.
    static QPointer<T> last;
    if (last && last->parent() == &grid)
        return *last;
    for (QObject* o : grid.children())
        if (auto* c = dynamic_cast<T*>(o))
            return *(last = c);
    return *(last = new T(grid));
}

} // namespace platform
