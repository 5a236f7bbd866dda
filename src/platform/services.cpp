#include "platform/services.h"

#include "core/settings_store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>

#include <cstdlib>

namespace platform {
namespace {

// Without windows a box cannot be answered: it is logged and gets the answer that changes nothing.
class LoggedMessages : public MessageService {
public:
    int msgBox(const QString& text, int style, const QString& title) override
    {
        qWarning().noquote() << title << text;
        switch (style & 0x7) {
        case vbOKOnly: return vbOK;
        case vbYesNo: return vbNo;
        case vbAbortRetryIgnore: return vbAbort;
        default: return vbCancel;
        }
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString&, bool) override
    {
        qWarning().noquote() << title << prompt;
        return std::nullopt;
    }
};

class RealClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class RealProgram : public ProgramControl {
public:
    void endProgram(int code) override
    {
        // The original ends at once; nothing is left half-done because every write commits or
        // rolls back before control returns to a window.
        std::exit(code);
    }
    bool startProgram(const QString& program, const QStringList& args) override
    {
        return QProcess::startDetached(program, args);
    }
};

LoggedMessages g_defaultMessages;
RealClock g_realClock;
RealProgram g_realProgram;
MessageService* g_messages = &g_defaultMessages;
Clock* g_clock = &g_realClock;
ProgramControl* g_program = &g_realProgram;

} // namespace

MessageService& messages() { return *g_messages; }
Clock& clock() { return *g_clock; }
ProgramControl& program() { return *g_program; }
void setMessageService(MessageService* s) { g_messages = s ? s : &g_defaultMessages; }
MessageService* installedMessageService() { return g_messages; }
void setClock(Clock* c) { g_clock = c ? c : &g_realClock; }
void setProgramControl(ProgramControl* p) { g_program = p ? p : &g_realProgram; }

int MsgBox(const QString& text, int style, const QString& title)
{
    return messages().msgBox(text, style, title);
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                bool password)
{
    return messages().inputBox(prompt, title, defaultText, password);
}

QDateTime Now() { return clock().now(); }
QDate Today() { return clock().today(); }

void EndProgram(int code)
{
    // Settings handed to their writer reach the file before the end.
    WaitForSettingsWrites();
    program().endProgram(code);
    std::exit(code); // a control that returns still ends the program
}

} // namespace platform
