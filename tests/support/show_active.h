#pragma once
// Shows a window and makes it the active one, as the kiosk's windows take the keyboard; true once
// it is active (within the bound), so real key events reach its controls.
#include "support/wait_for.h"

#include <QApplication>
#include <QWidget>

inline bool ShowActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    return WaitFor([&] { return w.isActiveWindow(); });
}
