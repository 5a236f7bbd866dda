#pragma once
// Work the login window would otherwise wait for, run on threads of their own while the program
// starts (std::jthread, joined when it goes): the font configuration (some fifty files of XML,
// parsed at the first text measured) and the session bus, which Qt's accessibility bridge
// connects to, blocking, at the first text a widget is given (and tries to launch where there is
// none). Neither changes what the window does: the same calls then find their work done.
#include <QString>

namespace platform {

// Before the application object exists.
void LoadFontConfiguration();
// Once the application object exists; the threads must end before it goes.
void ConnectSessionBus();
// Qt's list of fonts and its fallback fonts for Hangul are kept for the whole program: measuring a
// Korean word in the application's font on a thread makes them ready before the login window lays
// out its texts (the glyphs themselves are cached per thread, so those stay with the window).
void LoadKoreanFallbacks();

// First thing in main, before any thread: where the session has no message bus (no address and no
// bus socket in the runtime folder), an address that is refused at once is set, so the bus library
// never forks a launcher while the program's threads start (the child could hang before its exec
// and the login window never come). Returns the address set, or an empty text when none was.
QString RefuseBusLauncher();

} // namespace platform
