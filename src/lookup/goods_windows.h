#pragma once
// What the goods edit, price-check and new-goods windows share: the event period as they show
// it, the event test at the work date and the present time, their error box and their buttons,
// and their registration by name with the sales screen's modal windows.
#include "slips/goods_prices.h"

#include <QString>

class PosError;
class QPushButton;
class QWidget;

// "yyyy.mm.dd~yyyy.mm.dd", each date filled from the right (an empty one shows blanks).
QString EventPeriodText(const GoodsEvent& event);
// EventInForce at the work date and the clock's present time.
bool EventInForceNow(const GoodsEvent& event);
// The numbered failure box of the goods windows: said is what did not happen, where goes to the log.
void ShowGoodsError(const PosError& e, const QString& said, const QString& where, const QString& title);
// A command button that never takes Enter from the window's own keys.
QPushButton* NewGoodsButton(QWidget* parent, const char* name, const QString& text);

// GdsEditFrm, frmGdsCode, frmGdsNew and XgsViewFrm by name.
void RegisterGoodsWindows();
