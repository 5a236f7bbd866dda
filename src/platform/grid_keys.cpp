// The grid's keys, its cursor moves and its mouse: what the cashier's keys do before and after the
// screen's own handlers see them.
#include "platform/grid.h"

#include "platform/keys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace platform {

namespace {

// Keys that end an edit: the editor is committed before KeyDown sees them.
bool isCommandKey(int k, int s)
{
    if (k == vbKeyShift || k == vbKeyControl || k == vbKeyMenu)
        return false;
    if (s & (vbCtrlMask | vbAltMask))
        return true;
    switch (k) {
    case vbKeyReturn: case vbKeyTab: case vbKeyEscape: case vbKeyUp: case vbKeyDown:
    case vbKeyPageUp: case vbKeyPageDown: case vbKeyInsert:
        return true;
    default:
        return k >= vbKeyF1 && k <= vbKeyF16;
    }
}

// Keys the open editor handles itself when KeyDown leaves them alone.
bool isEditorKey(int k)
{
    switch (k) {
    case vbKeyLeft: case vbKeyRight: case vbKeyHome: case vbKeyEnd: case vbKeyDelete:
        return true;
    default:
        return false;
    }
}

} // namespace

void SpreadGrid::moveCursor(int r, int c)
{
    if (rowCount() == 0 || columnCount() == 0)
        return;
    r = std::clamp(r, 1, rowCount());
    c = std::clamp(c, 1, columnCount());
    commitEdit();
    setCurrentCell(r - 1, c - 1);
}

int SpreadGrid::nextVisibleCol(int c, int step) const
{
    for (int i = c + step; i >= 0 && i < columnCount(); i += step)
        if (!isColumnHidden(i))
            return i;
    return -1;
}

int SpreadGrid::firstVisibleCol() const { return nextVisibleCol(-1, 1); }
int SpreadGrid::lastVisibleCol() const { return nextVisibleCol(columnCount(), -1); }

void SpreadGrid::ownKey(int k, int s)
{
    const int r = currentRow(), c = currentColumn();
    if (r < 0 || c < 0) {
        if (rowCount() > 0 && columnCount() > 0 && k >= vbKeyPageUp && k <= vbKeyDown)
            moveCursor(1, std::max(firstVisibleCol(), 0) + 1);
        return;
    }
    const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(r)) - 1);
    switch (k) {
    case vbKeyUp: moveCursor(r, c + 1); break;          // r is 0-based: row above
    case vbKeyDown: moveCursor(r + 2, c + 1); break;
    case vbKeyPageUp: moveCursor(r + 1 - page, c + 1); break;
    case vbKeyPageDown: moveCursor(r + 1 + page, c + 1); break;
    case vbKeyLeft:
    case vbKeyRight: {
        const int n = nextVisibleCol(c, k == vbKeyLeft ? -1 : 1);
        if (n >= 0)
            moveCursor(r + 1, n + 1);
        break;
    }
    case vbKeyHome:
        if (firstVisibleCol() >= 0)
            moveCursor(r + 1, firstVisibleCol() + 1);
        break;
    case vbKeyEnd:
        if (lastVisibleCol() >= 0)
            moveCursor(r + 1, lastVisibleCol() + 1);
        break;
    case vbKeyTab: {
        const int step = (s & vbShiftMask) ? -1 : 1;
        int n = nextVisibleCol(c, step);
        int nr = r;
        if (n < 0 && r + step >= 0 && r + step < rowCount()) {
            nr = r + step;
            n = step > 0 ? firstVisibleCol() : lastVisibleCol();
        }
        if (n >= 0)
            moveCursor(nr + 1, n + 1);
        break;
    }
    case vbKeyF2:
        openEditorAtCursor();
        break;
    case vbKeyDelete:
        if (!cellLocked(r, c))
            setCellValue(r, c, QString());
        break;
    default:
        break;
    }
}

bool SpreadGrid::openEditorAtCursor()
{
    if (editor_)
        return true;
    const QModelIndex idx = currentIndex();
    if (!idx.isValid() || cellLocked(idx.row(), idx.column()) || !isEnabled())
        return false;
    edit(idx);
    if (!editor_)
        return false;
    // Typing goes on at the end of the cell's text (Qt selects it all on opening).
    editor_->deselect();
    editor_->setCursorPosition(int(editor_->text().size()));
    return true;
}

void SpreadGrid::typeInto(const QString& chars)
{
    if (!openEditorAtCursor())
        return;
    QLineEdit* e = editor_;
    // Both raise the line box's textEdited, which is the grid's Change.
    if (chars == u"\b")
        e->backspace();
    else
        e->insert(chars);
}

bool SpreadGrid::handleKey(QKeyEvent* e, QLineEdit* target)
{
    QPointer<SpreadGrid> self(this);
    const int origKey = WindowsKeyCode(e);
    int k = origKey;
    int s = WindowsShiftState(e->modifiers());
    // Windows counts a modifier key being pressed in its own shift state (Ctrl alone: 17 with 2);
    // Qt reports the state from before the press.
    if (k == vbKeyShift)
        s |= vbShiftMask;
    else if (k == vbKeyControl)
        s |= vbCtrlMask;
    else if (k == vbKeyMenu)
        s |= vbAltMask;
    if (editor_ && isCommandKey(k, s))
        commitEdit();
    if (k != 0) {
        emit KeyDown(k, s);
        if (!self)
            return true;
    }
    bool passToEditor = false;
    if (k != 0 || s != 0) {
        if (editor_ && isEditorKey(k) && k == origKey && target == editor_)
            passToEditor = true;
        else if (!(editor_ && isEditorKey(k)))
            ownKey(k, s);
    }
    // The character of the key, as the Windows grid raised it after the key-down. The grid
    // keeps Enter and Esc to itself: they raise no key-press.
    const QString t = e->text();
    const bool ctrlAlt = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    const bool ownChar = !t.isEmpty() && (t[0] == u'\r' || t[0] == QChar(0x1b));
    if (!t.isEmpty() && !ownChar && t[0] != QChar(0x7f) && !(ctrlAlt && t[0].isPrint())) {
        int a = t[0].unicode();
        emit KeyPress(a);
        if (!self)
            return true;
        if (a == vbKeyBack) {
            if (editor_ && target == editor_ && a == t[0].unicode() && origKey == vbKeyBack)
                passToEditor = true;
            else if (currentIndex().isValid() && !cellLocked(currentRow(), currentColumn()))
                typeInto(QStringLiteral("\b"));
        } else if (a >= 32 && a != 0x7f) {
            const QModelIndex cur = currentIndex();
            if (cur.isValid() && !cellLocked(cur.row(), cur.column())) {
                if (editor_ && target == editor_ && a == t[0].unicode() && t.size() == 1)
                    passToEditor = true;
                else
                    typeInto(QString(QChar(a)));
            }
        }
    }
    return !passToEditor;
}

void SpreadGrid::keyPressEvent(QKeyEvent* e)
{
    handleKey(e, nullptr);
    e->accept();
}

void SpreadGrid::inputMethodEvent(QInputMethodEvent* e)
{
    // Input method text (Hangul from a Korean input method) goes in like typed characters.
    if (!e->commitString().isEmpty()) {
        for (QChar ch : e->commitString()) {
            int a = ch.unicode();
            emit KeyPress(a);
            if (a >= 32)
                typeInto(QString(QChar(a)));
        }
    }
    e->accept();
}

void SpreadGrid::mousePressEvent(QMouseEvent* e)
{
    commitEdit();
    QTableWidget::mousePressEvent(e);
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid())
        emit Click(idx.column() + 1, idx.row() + 1);
}

} // namespace platform
