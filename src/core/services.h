#pragma once
// Small services in place of the Windows runtime: message and input boxes, the clock, ending the
// program and starting outside programs. The real ones act; tests install scripted ones that
// record every call and answer from a script, so the exact Korean texts can be checked.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {

// Message box styles and answers carry the Windows values (buttons + icon + default).
enum MsgStyle : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
    vbDefaultButton2 = 256, vbDefaultButton3 = 512,
};
enum MsgResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int msgBox(const QString& text, int style, const QString& title) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText, bool password) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

// Sets the computer's clock: the date from a text "yyyy-mm-dd", the time from "hh:mm:ss", each
// already checked by the caller. The real one only logs where network time keeps the clock (it
// would undo the change at once), under CI, and where the program may not set the clock; the test
// main installs a recording one, so no test ever touches the machine's clock.
class ClockSetter {
public:
    virtual ~ClockSetter() = default;
    virtual void setDate(const QString& text) = 0;
    virtual void setTime(const QString& text) = 0;
};

// Thrown by the scripted program end so a test can see that the program would have ended.
struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int code) : std::runtime_error("program ended"), code(code) {}
    int code;
};

class ProgramControl {
public:
    virtual ~ProgramControl() = default;
    virtual void endProgram(int code) = 0;                                  // does not return
    virtual bool startProgram(const QString& program, const QStringList& args) = 0;
    // Ends every running copy of the program at that path (this process never); how many.
    virtual int stopPrograms(const QString& program) = 0;
};

// The installed services. Without windows, message boxes write to the log and answer as a
// cautious user would (OK, No, Cancel); the windows library installs the real ones.
MessageService& messages();
Clock& clock();
ProgramControl& program();
void setMessageService(MessageService* s);   // nullptr restores the default one
MessageService* installedMessageService();
void setClock(Clock* c);
ClockSetter& clockSetter();
void setClockSetter(ClockSetter* s);   // nullptr restores the real one
void setProgramControl(ProgramControl* p);
// The desktop's own beep: the windows library installs it, without a desktop a beep is silent.
extern void (*desktopBeep)();

// Shorthands the windows call.
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());
std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                const QString& defaultText = QString(), bool password = false);
QDateTime Now();
QDate Today();
[[noreturn]] void EndProgram(int code = 0);

} // namespace platform
