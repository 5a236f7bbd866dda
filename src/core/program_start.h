#pragma once
// The program's start: either the normal road to the login window, or, when automatic update is on
// and the network answers, the hand-over to the updater program, which ends this process.
#include <QString>

#include <functional>

// Probed by name resolution only; no connection is made to it.
inline constexpr auto kUpdateHost = u"update.zevpos.co.kr";
// The updater program: looked for and started at one path, in the data folder.
inline constexpr auto kUpdaterFileName = u"AutoUpdate.exe";
QString UpdaterPath();

// Shows the login window modally and returns when it is closed or hidden.
using ShowLoginWindow = std::function<void()>;

// Reads "giSetAutoUpdate" and "giSetUpdater" straight from the settings store (the settings record
// is not loaded yet), then shows the login window or hands over to the updater and ends the program.
void Main(const ShowLoginWindow& showLogin);
