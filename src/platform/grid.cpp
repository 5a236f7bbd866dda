/*
 * Runs an editable table in which a cell keeps its plain value apart from the text it shows, and a
 * colour apart from the brush that draws it. Callers choose a cell or block counted from 1;
 * checkCell() and targets() test it, and the inner methods then work from 0. Program writes end in
 * setCellValue(), setCellLock() or setCellsColor(), which make an item when they need one, while
 * typed text comes from the delegate's editor through storeEditorText(), which checks it. During a
 * batch the model's signals are blocked and touched() grows one rectangle of changed cells, which
 * announceBatch() reports. Changes to the number of rows or columns, and row deletion, lift that
 * block with BatchPause and first settle an open editor.
 */
#include "platform/grid.h"

#include "core/pos_error.h"
#include "platform/colors.h"
#include "platform/grid_item.h"
#include "platform/keys.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <cmath>

namespace platform {

namespace {

using namespace grid_item;

// A cell colour is kept as its Windows value beside the brush drawn from it.
uint32_t itemColor(const QTableWidgetItem* it, int role, uint32_t none)
{
    const QVariant v = it ? it->data(role) : QVariant();
    return v.isValid() ? v.toUInt() : none;
}

// Roles of a cell (0-based) set together, with one change notice and none when nothing changes:
// the sale grid's listeners (the view, the totals) hear of every cell a key writes.
void setCellRoles(QTableWidget& grid, int r, int c, const QMap<int, QVariant>& roles)
{
    QAbstractItemModel* m = grid.model();
    m->setItemData(m->index(r, c), roles);
}

// The brush of a colour: plain colours are made once (a priced line colours its cells), the
// system's follow its palette.
QBrush brushOf(uint32_t c)
{
    if (c & 0x80000000u)
        return QBrush(WinColor(c));
    static QHash<uint32_t, QBrush> made;
    auto it = made.constFind(c);
    if (it == made.constEnd()) {
        // The whole cache is dropped once it holds more than 256 colours, before the new one goes
        // in, so the iterator returned from stays valid. Callers get a copy of the brush and are
        // not touched by the clearing.
        if (made.size() > 256)
            made.clear();
        it = made.insert(c, QBrush(WinColor(c)));
    }
    return *it;
}

// The same pair that setItemColor() writes, for items that are not a GridItem: the number under
// our own role and the brush under the role Qt paints from. Both must change together or the
// colour read back differs from the one seen.
QMap<int, QVariant> colorRoles(int role, uint32_t c)
{
    const int shown = role == kBackRole ? int(Qt::BackgroundRole) : int(Qt::ForegroundRole);
    return {{role, QVariant::fromValue<uint>(c)}, {shown, brushOf(c)}};
}

// The colour and its brush written to a cell's fields, with one notice when either changed.
void setItemColor(GridItem& g, int r, int c, int role, uint32_t colour)
{
    const bool back = role == kBackRole;
    QVariant& value = g.field[back ? GridItem::Back : GridItem::Fore];
    QVariant& brush = g.field[back ? GridItem::BackBrush : GridItem::ForeBrush];
    const QVariant newValue = QVariant::fromValue<uint>(colour), newBrush = brushOf(colour);
    // The brush is compared too: a system colour keeps its number while the palette behind it
    // changes, and the cell must then be drawn anew.
    if (value == newValue && brush == newBrush)
        return;
    value = newValue;
    brush = newBrush;
    QAbstractItemModel* m = g.tableWidget()->model();
    // The fields are written by now, so nothing is lost here: inside a batch the caller's
    // touched() has the cell announced later.
    if (m->signalsBlocked())
        return;
    static const QList<int> backRoles{Qt::BackgroundRole, kBackRole}, foreRoles{Qt::ForegroundRole, kForeRole};
    const QModelIndex i = m->index(r, c);
    emit m->dataChanged(i, i, back ? backRoles : foreRoles);
}

PosError badValue(const QString& what)
{
    return PosError(380, QStringLiteral("Invalid property value (%1)").arg(what));
}

// Plain decimal text of a typed or written number ("1,500" -> 1500); nullopt if none.
std::optional<Currency> readNumber(const QString& text)
{
    QString t = text.trimmed();
    // Commas go wherever they stand: "1,5" reads as 15, never as one and a half.
    t.remove(u',');
    if (t.isEmpty())
        return std::nullopt;
    return Currency::fromDecimalText(t);
}

} // namespace

// With two decimals and separators, -1234.5 splits into whole 1234 and fraction 5000 and comes out
// as "-1,234.50". The number of decimals is held to 0 to 4, as the fraction has four digits to
// give.
QString FormatGridNumber(Currency v, int decimals, bool separator)
{
    decimals = std::clamp(decimals, 0, 4);
    const Currency r = v.roundHalfAway(decimals);
    // The sign is taken after rounding, so -0.4 without decimals gives "0" and not "-0".
    const bool neg = r.raw() < 0;
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart and
    // negating it as signed would overflow.
    const uint64_t mag = neg ? uint64_t(0) - uint64_t(r.raw()) : uint64_t(r.raw());
    const uint64_t whole = mag / uint64_t(Currency::kScale);
    const uint64_t frac = mag % uint64_t(Currency::kScale);
    QString digits = QString::number(whole);
    if (separator) {
        // Works from the right, so inserted commas do not shift the places still to come:
        // "1234567" gets one at 4, then one at 1. Three digits start at 0 and get none.
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, u',');
    }
    QString out = neg ? QStringLiteral("-") + digits : digits;
    if (decimals > 0) {
        // Padding keeps the leading zeros of the fraction: .05 is 500 here, becomes "0500" and is
        // cut to "05". Cutting is enough because the value was rounded above.
        const QString f = QString::number(frac).rightJustified(4, u'0');
        out += u'.' + f.left(decimals);
    }
    return out;
}

// Editors of the grid: one line box per cell, input method off, every key through the grid.
class SpreadGridDelegate : public QStyledItemDelegate {
public:
    explicit SpreadGridDelegate(SpreadGrid* g) : QStyledItemDelegate(g), grid_(g) {}

    // The length limit goes to text columns alone; a number is checked when it is stored.
    // editorCreated() must hear of the box here, since from then on the grid reads and writes this
    // cell's text through it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        const auto& t = grid_->cols_[size_t(index.column())];
        if (t.number)
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else
            e->setMaxLength(t.maxLength);
        grid_->editorCreated(e, index);
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The editor starts from the plain value ("1500"), not the shown "1,500", with the caret
        // at the end so that typing appends. setText() does not raise textEdited, so filling the
        // box raises no Change.
        auto* e = static_cast<QLineEdit*>(editor);
        e->setText(index.data(kValueRole).toString());
        e->setCursorPosition(int(e->text().size()));
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // Goes through the grid rather than straight to the model, so that a commit started by Qt
        // meets the same range check as commitEdit().
        grid_->storeEditorText(index, static_cast<QLineEdit*>(editor)->text());
    }

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::KeyPress) {
            auto* e = qobject_cast<QLineEdit*>(obj);
            // A key in the line box never reaches the base filter, which has its own handling of
            // Tab, Enter and Esc. Other events, such as the loss of focus, still do.
            if (e)
                return grid_->handleKey(static_cast<QKeyEvent*>(ev), e);
        }
        return QStyledItemDelegate::eventFilter(obj, ev);
    }

private:
    SpreadGrid* grid_;
};

SpreadGrid::SpreadGrid(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new SpreadGridDelegate(this));
    setItemPrototype(new GridItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    // Codes are typed in Latin letters and digits: no Hangul composition in the grid.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The editor is a descendant of the grid, so focus passing between the two leaves `has` as it
    // was and raises nothing. GotFocus and LostFocus come only when focus enters or leaves the
    // grid as a whole.
    focusConn_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool has = now && (now == this || isAncestorOf(now));
        if (has == hadFocus_)
            return;
        hadFocus_ = has;
        if (has)
            emit GotFocus();
        else
            emit LostFocus();
    });
    // changedRows_ counts from 1, hence last + 1 for a row counted from 0. It only grows until
    // markCleared(); a change of structure sets it to the maximum, because row numbers noted
    // earlier no longer fit.
    WatchRowChanges(
        model(), this, [this](int, int last) { changedRows_ = std::max(changedRows_, last + 1); },
        [this] { changedRows_ = std::numeric_limits<int>::max(); });
}

void WatchRowChanges(QAbstractItemModel* m, QObject* owner, std::function<void(int, int)> rowsChanged,
                     std::function<void()> allChanged)
{
    QObject::connect(m, &QAbstractItemModel::dataChanged, owner,
                     [rowsChanged, allChanged](const QModelIndex& from, const QModelIndex& to) {
                         // A notice without a valid end cell names no range of rows, so it counts
                         // as a change of everything.
                         if (!to.isValid())
                             allChanged();
                         else
                             rowsChanged(std::max(from.row(), 0), to.row());
                     });
    // These four signals have one signature and can share a loop; the others differ in type and
    // are connected one by one.
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                         &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        QObject::connect(m, changed, owner, allChanged);
    QObject::connect(m, &QAbstractItemModel::rowsMoved, owner, allChanged);
    QObject::connect(m, &QAbstractItemModel::modelReset, owner, allChanged);
    QObject::connect(m, &QAbstractItemModel::layoutChanged, owner, allChanged);
}

SpreadGrid::~SpreadGrid()
{
    // The connection would otherwise last until the QObject base is destroyed, and a focus change
    // while the child widgets go would run the lambda on members that no longer exist.
    disconnect(focusConn_);
    // The model goes with the children of the base, after this part of the grid is gone.
    QObject::disconnect(model(), nullptr, this, nullptr);
}

void SpreadGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableWidget::currentChanged(current, previous);
    // Qt turns the input method on for editable cells; codes are typed without Hangul.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void SpreadGrid::focusInEvent(QFocusEvent* e)
{
    QTableWidget::focusInEvent(e);
    // Has to follow the base call, which turns the input method on again when the current cell is
    // editable.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

// Lets rows and columns change inside a batch. The pending rectangle is announced first, while its
// row numbers still mean the same cells, and the signals stay open so that the view hears of
// inserted and removed rows as they happen. Outside a batch it does nothing. It keeps no count of
// its own: the first one to end blocks the signals again, so do not open one within another.
struct SpreadGrid::BatchPause {
    SpreadGrid& g;
    explicit BatchPause(SpreadGrid& grid) : g(grid)
    {
        if (g.batch_ > 0) {
            g.model()->blockSignals(false);
            g.announceBatch();
        }
    }
    ~BatchPause()
    {
        if (g.batch_ > 0)
            g.model()->blockSignals(true);
    }
};

void SpreadGrid::beginBatch()
{
    // Only the outermost batch touches the block, since blockSignals() is a plain flag and does
    // not count.
    if (batch_++ == 0)
        model()->blockSignals(true);
}

void SpreadGrid::endBatch()
{
    // An end without a beginning is ignored, and an inner end only lowers the count. The signals
    // must be open again before announceBatch() or its notice would go unheard.
    if (batch_ == 0 || --batch_ > 0)
        return;
    model()->blockSignals(false);
    announceBatch();
}

void SpreadGrid::touched(int r, int c)
{
    // Outside a batch, or while one is paused, the change has been announced as it happened.
    if (batch_ == 0 || !model()->signalsBlocked())
        return;
    // A bottom above the top marks an empty rectangle, so the first cell sets all four sides.
    // Later cells stretch it: (2,1) and then (5,3) give rows 2 to 5, columns 1 to 3, including
    // cells in between that did not change.
    if (batchBottom_ < batchTop_) {
        batchTop_ = batchBottom_ = r;
        batchLeft_ = batchRight_ = c;
        return;
    }
    batchTop_ = std::min(batchTop_, r);
    batchBottom_ = std::max(batchBottom_, r);
    batchLeft_ = std::min(batchLeft_, c);
    batchRight_ = std::max(batchRight_, c);
}

void SpreadGrid::announceBatch()
{
    if (batchBottom_ < batchTop_)
        return;
    QAbstractItemModel* m = model();
    const QModelIndex from = m->index(batchTop_, batchLeft_), to = m->index(batchBottom_, batchRight_);
    // Emptied before the notice goes out, so that a listener writing cells in a batch of its own
    // starts a new rectangle instead of having it wiped afterwards.
    batchTop_ = 0;
    batchBottom_ = -1;
    emit m->dataChanged(from, to);
}

void SpreadGrid::setMaxRows(int n)
{
    if (n < 0)
        throw badValue(QStringLiteral("MaxRows %1").arg(n));
    // The pause comes before the commit, so the edited cell is announced under its present row
    // number. The commit comes before the new count, which may remove the row being edited.
    BatchPause pause(*this);
    commitEdit();
    // A new row's cells are made when first written: until then they read as a new cell does.
    setRowCount(n);
}

void SpreadGrid::setMaxCols(int n)
{
    if (n < 0)
        throw badValue(QStringLiteral("MaxCols %1").arg(n));
    BatchPause pause(*this);
    commitEdit();
    const int old = columnCount();
    setColumnCount(n);
    cols_.resize(size_t(n));
    // Only columns just added get an empty heading; without an item Qt would show the column's
    // number there. Columns that stay keep their heading and type.
    for (int c = old; c < n; ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
}

void SpreadGrid::initCell(int r, int c)
{
    // Made as the cell read before it was (empty, with its column's lock), so that making it is
    // no change for the grid's listeners: they hear of the write that needed it.
    const ColumnType& t = cols_[size_t(c)];
    auto* it = new GridItem;
    it->setData(kValueRole, QString());
    it->setData(Qt::DisplayRole, QString());
    it->setData(kLockRole, t.locked);
    it->setFlags(t.locked ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                          : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    if (t.number)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The item is filled before it joins the table, so setItem() alone would raise a notice. The
    // blocker puts back the state it found, which keeps the signals blocked when this runs inside
    // a batch.
    const QSignalBlocker quiet(model());
    setItem(r, c, it);
}

QTableWidgetItem* SpreadGrid::itemAt0(int r, int c)
{
    QTableWidgetItem* it = item(r, c);
    if (!it) {
        initCell(r, c);
        it = item(r, c);
    }
    return it;
}

void SpreadGrid::checkCell(int r, int c) const
{
    if (r < 1 || r > rowCount() || c < 1 || c > columnCount())
        throw badValue(QStringLiteral("cell row %1, column %2 of %3 x %4").arg(r).arg(c).arg(rowCount()).arg(columnCount()));
}

// Resolves the current cell or block to cells counted from 0, row by row. With 10 rows, Row -1 and
// Col 3 give {0,2} to {9,2}. In block mode the corners may come in either order, and -1 at either
// end takes the whole span.
std::vector<SpreadGrid::Cell> SpreadGrid::targets() const
{
    int r1 = row_, r2 = row_, c1 = col_, c2 = col_;
    if (blockMode_) {
        r1 = std::min(row_, row2_);
        r2 = std::max(row_, row2_);
        c1 = std::min(col_, col2_);
        c2 = std::max(col_, col2_);
        if (row_ == -1 || row2_ == -1)
            r1 = 1, r2 = rowCount();
        if (col_ == -1 || col2_ == -1)
            c1 = 1, c2 = columnCount();
    } else {
        if (row_ == -1)
            r1 = 1, r2 = rowCount();
        if (col_ == -1)
            c1 = 1, c2 = columnCount();
    }
    // "All rows" of a grid without rows is 1 to 0: nothing to do, not an error. Row or column 0
    // falls through to the check below and throws.
    if (r1 > r2 || c1 > c2)
        return {};
    if (r1 < 1 || r2 > rowCount() || c1 < 1 || c2 > columnCount())
        throw badValue(QStringLiteral("block rows %1-%2, columns %3-%4").arg(r1).arg(r2).arg(c1).arg(c2));
    std::vector<Cell> out;
    out.reserve(size_t((r2 - r1 + 1) * (c2 - c1 + 1)));
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            out.push_back({r - 1, c - 1});
    return out;
}

QString SpreadGrid::displayFor(int c, const QString& value) const
{
    const ColumnType& t = cols_[size_t(c)];
    if (!t.number || value.isEmpty())
        return value;
    const auto n = readNumber(value);
    if (!n)
        return value;
    return FormatGridNumber(*n, t.decimals, t.separator);
}

// Stores the value and the text shown for it. In a number column with separators and two decimals,
// "1,500.5" is kept as the unrounded 1500.5 and shown as "1,500.50"; text that is no number is
// kept as it stands. Unlike storeEditorText() it checks no range and does not round the value.
void SpreadGrid::setCellValue(int r, int c, const QString& value)
{
    QString v = value;
    const ColumnType& t = cols_[size_t(c)];
    std::optional<Currency> n;
    if (t.number) {
        // Plain decimal text, so that reading the value back gives the number and not "1".
        if ((n = readNumber(value)))
            v = n->toString();
    }
    // A cell not made yet is empty already.
    if (v.isEmpty() && !item(r, c)) {
        // No item is needed for an empty text, but an open editor must still be emptied:
        // cellValue() reads from it, and its text would be stored at the next commit.
        if (editor_ && editIndex_.row() == r && editIndex_.column() == c)
            editor_->setText(v);
        return;
    }
    QTableWidgetItem* it = itemAt0(r, c);
    // The number read once gives both texts.
    const QString shown = n ? FormatGridNumber(*n, t.decimals, t.separator) : displayFor(c, v);
    // A cell that already holds the text is left alone: its listeners hear only of changes.
    if (GridItem* g = asGridItem(it)) {
        const bool newValue = !holdsText(g->field[GridItem::Value], v), newShown = !holdsText(g->field[GridItem::Shown], shown);
        if (newValue || newShown) {
            static const QList<int> valueRoles{kValueRole}, shownRoles{Qt::DisplayRole, Qt::EditRole},
                bothRoles{Qt::DisplayRole, Qt::EditRole, kValueRole};
            if (newValue)
                g->field[GridItem::Value] = v;
            if (newShown)
                g->field[GridItem::Shown] = shown;
            // Inside a batch nobody hears the notice: the batch announces the cell at its end.
            QAbstractItemModel* m = model();
            if (!m->signalsBlocked()) {
                const QModelIndex i = m->index(r, c);
                // Writing the fields directly raises no notice, so it is sent here with just the
                // roles that changed. Going from 1500 to 1500.001 without decimals still shows the
                // same text, so only kValueRole is named.
                emit m->dataChanged(i, i, !newShown ? valueRoles : !newValue ? shownRoles : bothRoles);
            }
            touched(r, c);
        }
    } else if (it->data(kValueRole) != QVariant(v) || it->data(Qt::DisplayRole) != QVariant(shown)) {
        setCellRoles(*this, r, c, {{kValueRole, v}, {Qt::DisplayRole, shown}});
        touched(r, c);
    }
    if (editor_ && editIndex_.row() == r && editIndex_.column() == c)
        editor_->setText(v);
}

QString SpreadGrid::cellValue(int r, int c) const
{
    // While a cell is edited its editor is the truth: the item still holds the text from before
    // the edit.
    if (editor_ && editIndex_.row() == r && editIndex_.column() == c)
        return editor_->text();
    return StoredText(item(r, c));
}

void SpreadGrid::setCellLock(int r, int c, bool locked)
{
    QTableWidgetItem* it = item(r, c);
    // A cell not made yet takes its column's lock when it is made.
    if (!it && locked == cols_[size_t(c)].locked)
        return;
    if (!it) {
        initCell(r, c);
        it = item(r, c);
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!locked)
        f |= Qt::ItemIsEditable;
    // Unchanged cells are left alone: each change reaches the grid's listeners.
    const QVariant was = it->data(kLockRole);
    // The role is what cellLocked() reads and the flag is what lets Qt open an editor, so the cell
    // counts as unchanged only when both agree with the request.
    if (was.isValid() && was.toBool() == locked && it->flags() == f)
        return;
    it->setData(kLockRole, locked);
    it->setFlags(f);
    touched(r, c);
}

bool SpreadGrid::cellLocked(int r, int c) const
{
    const QTableWidgetItem* it = item(r, c);
    return it ? it->data(kLockRole).toBool() : cols_[size_t(c)].locked;
}

void SpreadGrid::setAction(int action)
{
    switch (action) {
    case ActionActiveCell: {
        checkCell(row_, col_);
        // The editor is already on this cell; going on would commit it and end the cashier's
        // typing.
        if (editor_ && editIndex_.row() == row_ - 1 && editIndex_.column() == col_ - 1)
            return;
        commitEdit();
        setCurrentCell(row_ - 1, col_ - 1);
        return;
    }
    case ActionDeleteRow: {
        if (row_ < 1 || row_ > rowCount())
            throw badValue(QStringLiteral("row %1").arg(row_));
        BatchPause pause(*this);
        // Text being typed in the row that goes is dropped with it. An edit in another row is
        // stored first, while the rows still have their old numbers.
        if (editor_ && editIndex_.row() == row_ - 1)
            cancelEdit();
        else
            commitEdit();
        // Read before the removal, because Qt moves its current cell when the row under it
        // disappears.
        const int curR = currentRow(), curC = currentColumn();
        removeRow(row_ - 1);
        const int last = rowCount();
        // The empty row at the end keeps the row count as it was.
        insertRow(last);
        // The cursor stays on its row number, now holding the row that was below.
        if (curR >= 0)
            setCurrentCell(std::min(curR, rowCount() - 1), std::max(curC, 0));
        return;
    }
    case ActionClearText:
        // Clears text only: locks and colours stay, and locked cells are emptied as well.
        for (const Cell& x : targets())
            setCellValue(x.r, x.c, QString());
        return;
    default:
        throw badValue(QStringLiteral("Action %1").arg(action));
    }
}

QString SpreadGrid::value() const
{
    // Row 0 is the heading; setValue() writes it under the same condition.
    if (row_ == 0 && col_ >= 1 && col_ <= columnCount())
        return horizontalHeaderItem(col_ - 1) ? horizontalHeaderItem(col_ - 1)->text() : QString();
    checkCell(row_, col_);
    return cellValue(row_ - 1, col_ - 1);
}

QString SpreadGrid::text() const
{
    if (row_ == 0)
        return value();
    checkCell(row_, col_);
    const int r = row_ - 1, c = col_ - 1;
    if (editor_ && editIndex_.row() == r && editIndex_.column() == c)
        return editor_->text();
    return displayFor(c, cellValue(r, c));
}

void SpreadGrid::setValue(const QString& text)
{
    if (row_ == 0 && col_ >= 1 && col_ <= columnCount()) {
        setColHeader(col_, text);
        return;
    }
    checkCell(row_, col_);
    // Writes the one cell at Row and Col, in block mode too; only Action 12 changes the text of a
    // whole block.
    setCellValue(row_ - 1, col_ - 1, text);
}

void SpreadGrid::setEditText(const QString& text)
{
    checkCell(row_, col_);
    if (editor_ && editIndex_.row() == row_ - 1 && editIndex_.column() == col_ - 1) {
        editor_->setText(text);
        return;
    }
    setCellValue(row_ - 1, col_ - 1, text);
}

bool SpreadGrid::lock() const
{
    if (row_ == -1 && col_ >= 1 && col_ <= columnCount())
        return cols_[size_t(col_ - 1)].locked;
    checkCell(row_, col_);
    return cellLocked(row_ - 1, col_ - 1);
}

void SpreadGrid::setLock(bool locked)
{
    const auto cells = targets();
    // Text being typed into a cell about to be locked is stored first, so that no editor stays
    // open on a locked cell. Unlocking leaves the editor alone.
    if (editor_) {
        for (const Cell& x : cells)
            if (editIndex_.row() == x.r && editIndex_.column() == x.c && locked) {
                commitEdit();
                break;
            }
    }
    // A whole column also gives its lock to the rows that are added later.
    if ((row_ == -1 || (blockMode_ && row2_ == -1)) && !cells.empty()) {
        for (const Cell& x : cells)
            cols_[size_t(x.c)].locked = locked;
    }
    // Runs after the columns have their new default, so setCellLock() finds that cells not made
    // yet already agree and does not make them.
    for (const Cell& x : cells)
        setCellLock(x.r, x.c, locked);
}

uint32_t SpreadGrid::backColor() const
{
    checkCell(row_, col_);
    return itemColor(item(row_ - 1, col_ - 1), kBackRole, kWinWhite);
}

void SpreadGrid::setBackColor(uint32_t c)
{
    setCellsColor(kBackRole, c);
}

uint32_t SpreadGrid::foreColor() const
{
    checkCell(row_, col_);
    return itemColor(item(row_ - 1, col_ - 1), kForeRole, kWinBlack);
}

void SpreadGrid::setForeColor(uint32_t c)
{
    setCellsColor(kForeRole, c);
}

void SpreadGrid::setCellsColor(int role, uint32_t c)
{
    for (const Cell& x : targets()) {
        // A cell that has the colour already is left alone (plain colours only: a system colour
        // may have changed with the palette).
        if (!(c & 0x80000000u) && itemColor(itemAt0(x.r, x.c), role, ~c) == c)
            continue;
        if (GridItem* g = asGridItem(itemAt0(x.r, x.c)))
            setItemColor(*g, x.r, x.c, role, c);
        else
            setCellRoles(*this, x.r, x.c, colorRoles(role, c));
        touched(x.r, x.c);
    }
}

bool SpreadGrid::colHidden() const
{
    if (col_ < 1 || col_ > columnCount())
        throw badValue(QStringLiteral("column %1").arg(col_));
    return isColumnHidden(col_ - 1);
}

void SpreadGrid::setColHidden(bool hidden)
{
    if (col_ == -1) {
        for (int c = 0; c < columnCount(); ++c)
            setColumnHidden(c, hidden);
        return;
    }
    if (col_ < 1 || col_ > columnCount())
        throw badValue(QStringLiteral("column %1").arg(col_));
    // The editor would otherwise stay open in a column that can no longer be seen.
    if (hidden && editor_ && editIndex_.column() == col_ - 1)
        commitEdit();
    setColumnHidden(col_ - 1, hidden);
}

void SpreadGrid::setRowHeightUnits(int r, double points)
{
    // A point is 1/72 inch: 12 points at 96 dots per inch make 16 pixels. Adding 0.5 rounds to the
    // nearest pixel, and a row never gets less than one.
    const int px = std::max(1, int(points * logicalDpiY() / 72.0 + 0.5));
    if (r == -1) {
        // The default size is every shown row's, and the size of the rows added later; a hidden
        // row keeps its own until it is shown, so it is given the new one.
        QHeaderView* rows = verticalHeader();
        rows->setDefaultSectionSize(px);
        if (rows->hiddenSectionCount() > 0)
            for (int i = 0; i < rowCount(); ++i)
                if (isRowHidden(i))
                    setRowHeight(i, px);
        return;
    }
    if (r < 1 || r > rowCount())
        throw badValue(QStringLiteral("row %1").arg(r));
    setRowHeight(r - 1, px);
}

void SpreadGrid::setColWidthUnits(int c, double chars)
{
    if (c < 1 || c > columnCount())
        throw badValue(QStringLiteral("column %1").arg(c));
    // Characters times the average width, plus 8 pixels, plus 0.5 for rounding: 10 characters of 7
    // pixels give 78. widthUnits() takes the same 8 pixels off again.
    setColumnWidth(c - 1, int(chars * fontMetrics().averageCharWidth() + 8.5));
}

double SpreadGrid::colWidthUnits(int c) const
{
    if (c < 1 || c > columnCount())
        throw badValue(QStringLiteral("column %1").arg(c));
    return widthUnits(columnWidth(c - 1));
}

double SpreadGrid::widthUnits(int pixels) const
{
    // At 7 pixels a character, 81 pixels are 73 / 7, kept as 10.43; setColWidthUnits() turns that
    // into 81.51 and so back into 81. Widths under 8 pixels read as 0.
    const double chars = (pixels - 8) / double(std::max(1, fontMetrics().averageCharWidth()));
    return std::max(0.0, std::round(chars * 100.0) / 100.0);
}

void SpreadGrid::setColHeader(int c, const QString& text)
{
    if (c < 1 || c > columnCount())
        throw badValue(QStringLiteral("column %1").arg(c));
    setHorizontalHeaderItem(c - 1, new QTableWidgetItem(text));
}

QTableWidgetItem* SpreadGrid::cellItem(int r, int c)
{
    checkCell(r, c);
    return itemAt0(r - 1, c - 1);
}

int SpreadGrid::selStart() const
{
    return editor_ ? editor_->cursorPosition() : 0;
}

void SpreadGrid::setSelStart(int pos)
{
    if (editor_)
        editor_->setCursorPosition(std::clamp(pos, 0, int(editor_->text().size())));
}

void SpreadGrid::setTextCell(int c, int maxLength)
{
    if (c < 1 || c > columnCount())
        throw badValue(QStringLiteral("column %1").arg(c));
    ColumnType& t = cols_[size_t(c - 1)];
    t.number = false;
    // Limits what can be typed, as the editor takes it over when it opens; text written by the
    // program is not cut.
    t.maxLength = maxLength;
}

void SpreadGrid::setNumberCell(int c, Currency min, Currency max, int decimals, bool separator)
{
    if (c < 1 || c > columnCount() || min > max || decimals < 0 || decimals > 4)
        throw badValue(QStringLiteral("number cell of column %1").arg(c));
    ColumnType& t = cols_[size_t(c - 1)];
    t.number = true;
    t.min = min;
    t.max = max;
    t.decimals = decimals;
    t.separator = separator;
    // Cells already made are written again with their own value, so that their shown text follows
    // the new decimals and separators. The column type must be complete by now because
    // setCellValue() formats from it. Values outside min and max stay: the range is tested only on
    // typed text.
    for (int r = 0; r < rowCount(); ++r) {
        // Cells made later are aligned as they are made.
        QTableWidgetItem* it = item(r, c - 1);
        if (!it)
            continue;
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setCellValue(r, c - 1, it->data(kValueRole).toString());
    }
}

void SpreadGrid::storeEditorText(const QModelIndex& index, const QString& text)
{
    const int r = index.row(), c = index.column();
    if (r < 0 || c < 0)
        return;
    const ColumnType& t = cols_[size_t(c)];
    QString v = text;
    // Blank text skips the check, so a number can be deleted by emptying its cell.
    if (t.number && !text.trimmed().isEmpty()) {
        const auto n = readNumber(text);
        // With a range of 0 to 999 and no decimals, "1,000" is refused with a beep, while "12.5"
        // is stored as 13. Here the value itself is rounded, not just the text shown.
        if (!n || *n < t.min || *n > t.max) {
            QApplication::beep();
            return;   // refused: the cell keeps its value
        }
        v = n->roundHalfAway(t.decimals).toString();
    }
    QTableWidgetItem* it = itemAt0(r, c);
    it->setData(kValueRole, v);
    it->setData(Qt::DisplayRole, displayFor(c, v));
    touched(r, c);
}

void SpreadGrid::editorCreated(QLineEdit* e, const QModelIndex& index)
{
    editor_ = e;
    // A persistent index follows its cell when rows are inserted or removed above it.
    editIndex_ = index;
    connect(e, &QLineEdit::textEdited, this, [this, e] {
        // A closed editor can live on until Qt deletes it; edits in it no longer count as changes
        // of the grid.
        if (editor_ != e)
            return;
        emit Change(editIndex_.column() + 1, editIndex_.row() + 1);
    });
}

void SpreadGrid::commitEdit()
{
    if (!editor_)
        return;
    // Both are copied because closeEditor() clears the members. The text is stored before closing,
    // as closing with NoHint stores nothing.
    QLineEdit* e = editor_;
    const QPersistentModelIndex idx = editIndex_;
    storeEditorText(idx, e->text());
    closeEditor(e, QAbstractItemDelegate::NoHint);
}

void SpreadGrid::cancelEdit()
{
    if (editor_)
        closeEditor(editor_, QAbstractItemDelegate::RevertModelCache);
}

void SpreadGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Qt's own Tab and Enter moves never run: the grid decides where the cursor goes.
    if (hint != QAbstractItemDelegate::RevertModelCache)
        hint = QAbstractItemDelegate::NoHint;
    // Cleared before the base call, which can move the focus and set off other handlers: they must
    // already find the grid not editing and read the cell from its item.
    if (editor == editor_) {
        editor_ = nullptr;
        editIndex_ = QPersistentModelIndex();
    }
    QTableWidget::closeEditor(editor, hint);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

} // namespace platform
