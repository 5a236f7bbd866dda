/*
 * Keeps the installed chooser and passes the goods lookups' pick requests to it.
 */
#include "slips/key_choosers.h"

GdsSelectResultRec GdsSelectResult;

namespace {
// Not owned here: the installer must remove its chooser before destroying it.
KeyChooser* gChooser = nullptr;
}

void ClearGdsSelectResult()
{
    GdsSelectResult = GdsSelectResultRec{};
}

KeyChooser* keyChooser()
{
    return gChooser;
}

void setKeyChooser(KeyChooser* chooser)
{
    gChooser = chooser;
}

void ShowGdsSelect()
{
    if (gChooser)
        gChooser->showGdsSelect();
}

Currency ShowKeylist(const std::vector<KeyListItem>& items)
{
    return gChooser ? gChooser->showKeylist(items) : Currency();
}
