#pragma once
// Work the login window would otherwise wait for, run on threads of their own while the program
// starts (std::jthread, joined when it goes): the font configuration (some fifty files of XML,
// parsed at the first text measured) and the session bus, which Qt's accessibility bridge
// connects to, blocking, at the first text a widget is given (and tries to launch where there is
// none). Neither changes what the window does: the same calls then find their work done.
namespace platform {

// Before the application object exists.
void LoadFontConfiguration();
// Once the application object exists; the thread must end before it goes.
void ConnectSessionBus();

} // namespace platform
