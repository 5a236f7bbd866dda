#pragma once
// The two modal pick windows of shortcut-key goods entry: the pack chooser frmGdsSelect and the
// key list frmKeylist. The goods lookups call them through an installable chooser, so the lookups
// run without windows and tests script the picks; the sales screen installs the real windows.
#include "core/currency.h"

#include <QString>
#include <vector>

// The pack chooser's exchange: the caller sets SelectSql (rows with Key2Pack, GcdKey, GcdName,
// GcdKyg, GcdMech, GcdMech2) and SelectKey 0; the window leaves the picked goods key in SelectKey,
// 0 when it closed without a pick.
struct GdsSelectResultRec {
    QString SelectSql;
    Currency SelectKey;
};
extern GdsSelectResultRec GdsSelectResult;
void ClearGdsSelectResult();

// One goods item answering a shortcut-key number, as the key list shows it.
struct KeyListItem {
    Currency GcdKey;
    Currency GcdNo;
    QString GcdName;
    QString GcdKyg;
    Currency GcdMech;
};

class KeyChooser {
public:
    virtual ~KeyChooser() = default;
    // frmGdsSelect, modal: runs GdsSelectResult.SelectSql on MainConn and sets SelectKey.
    virtual void showGdsSelect() = 0;
    // frmKeylist, modal: the distinct goods items of one key number, in the lookup's order.
    // Returns the goods key picked, 0 when closed with Esc.
    virtual Currency showKeylist(const std::vector<KeyListItem>& items) = 0;
};

// The installed chooser. With none installed nothing is shown and nothing is picked.
KeyChooser* keyChooser();
void setKeyChooser(KeyChooser* chooser);   // nullptr removes it

// What the lookups call.
void ShowGdsSelect();
Currency ShowKeylist(const std::vector<KeyListItem>& items);
