#pragma once
// Opening a lookup window of the guarded family (goods, partner, customer and extra-code lookups,
// the go-directly box): the request is already in HelpParams. A second request while one window
// is on its way up shows nothing; a window that fails to load leaves the guard down again.
#include <QString>
#include <cstdint>

class QWidget;

// Shows the named window modally through the guard and returns HelpParams.Result: 0 when the guard
// was up, when the window failed to load (its load never cleared the guard, or it raised an
// error, which is shown) or when nothing was picked.
int16_t OpenGuardedLookup(const QString& name, QWidget* parent);
