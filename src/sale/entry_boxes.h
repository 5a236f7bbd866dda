#pragma once
// The sales screen's small entry boxes: the goods-edit password box (fraNumber / txtNumber) and
// the hand-scanner box (BarScanFme / BarScanTxt), and EnterGridCode, through which a code reaches
// the grid's key handler as if it had been typed into the code cell.
#include <QString>
#include <functional>

class frmMain;
namespace platform { class SpreadGrid; }

// Puts the code into the code cell of the grid's active row and runs the grid's key handler with
// Enter and no shift. Nothing happens while the grid has no active row.
void EnterGridCode(platform::SpreadGrid& grid, const QString& code);

// The openers the dispatcher uses: the panel shown, its box emptied and given the focus. The grid
// stays enabled for both.
void OpenGoodsPassword(frmMain& w);
void OpenHandScanner(frmMain& w);

// Key down in the password box. Enter: the typed text is kept in GdsPassEntered and, when it is
// exactly "PosGdsPass", the goods edit runs for the active row; Enter and Esc close the panel and
// give the grid the focus. Other keys do nothing here.
void GoodsPasswordKeyDown(frmMain& w, int keyCode);

// The fewest digits a hand-scanned code must keep to reach the grid.
inline constexpr int kHandScanMinDigits = 6;
// Key down in the hand-scanner box. Enter: the digits of the text go to EnterGridCode when there
// are at least six. Enter, Tab, Esc, Up, Down and F1 to F12 give the grid the focus (which closes
// the panel). True when the key was one of those.
bool HandScannerKeyDown(frmMain& w, int keyCode);

// The goods edit of a sale line (row, column 8); installed by the goods edit, which comes with the
// line-editing keys. Until then the password box only checks the password.
using GoodsEditFn = std::function<void(int row, int col)>;
void SetGoodsEditOpener(GoodsEditFn fn);
