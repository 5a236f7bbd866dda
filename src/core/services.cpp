/*
 * Keeps the message, clock, clock-setting and program services behind process-wide pointers that
 * start at the default objects defined here. The accessors and the shorthands follow the pointer
 * at the moment of the call, so a replacement takes effect from the next call on. The setters
 * store the bare pointer and take no ownership: a replacement must outlive its use or be taken out
 * first by passing null. The defaults log message boxes, read the system clock and handle
 * processes through /proc and signals.
 */
#include "core/services.h"

#include "core/settings_store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <csignal>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

// Without windows a box cannot be answered: it is logged and gets the answer that changes nothing.
class LoggedMessages : public MessageService {
public:
    int msgBox(const QString& text, int style, const QString& title) override
    {
        qWarning().noquote() << title << text;
        // The low three bits hold the button set, so icon and default-button bits are masked off:
        // 4 + 32 + 256 = 292, and 292 & 7 = 4 is vbYesNo, answered with vbNo.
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
        // The same answer as a cancelled box; the default text is not taken as if it had been
        // typed.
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
        // The child is detached and outlives this program; the result tells whether it started,
        // not how it ended.
        return QProcess::startDetached(program, args);
    }
    int stopPrograms(const QString& program) override
    {
        const QString target = QFileInfo(program).canonicalFilePath();
        // The canonical path of a missing file is empty. Without this return it would equal the
        // equally empty path of a process whose exe link cannot be resolved, and that process
        // would be signalled.
        if (target.isEmpty())
            return 0;
        int stopped = 0;
        const QString self = QString::number(QCoreApplication::applicationPid());
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const int id = pid.toInt(&number);
            if (!number || pid == self || !RunsProgram(pid, target))
                continue;
            // Counts signals sent, not processes gone: SIGTERM asks a process to end, and it may
            // still be running when this returns.
            if (::kill(id, SIGTERM) == 0)
                ++stopped;
        }
        return stopped;
    }

private:
    // The process runs the file itself, or an interpreter runs it as its script.
    static bool RunsProgram(const QString& pid, const QString& target)
    {
        const QString proc = QStringLiteral("/proc/") + pid;
        if (QFileInfo(proc + QStringLiteral("/exe")).canonicalFilePath() == target)
            return true;
        QFile cmdline(proc + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            return false;
        // Arguments are separated by NUL bytes. Argument 0 is the interpreter itself, so 1 and 2
        // are tried, which leaves room for one option before the script.
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        for (qsizetype i = 1; i < std::min<qsizetype>(args.size(), 3); ++i)
            if (!args[i].isEmpty() && !args[i].startsWith('-')
                && QFileInfo(QString::fromLocal8Bit(args[i])).canonicalFilePath() == target)
                return true;
        return false;
    }
};

// Network time (systemd-timesyncd, chrony, ntpd) keeps the clock where it runs: the terminal
// then leaves the clock to it.
bool NetworkTimeKeepsClock()
{
    for (const char* mark : {"/run/systemd/timesync/synchronized", "/run/chrony/chronyd.pid", "/run/chronyd.pid",
                             "/run/ntpd.pid"})
        if (QFileInfo::exists(QString::fromLatin1(mark)))
            return true;
    return false;
}

class RealClockSetter : public ClockSetter {
public:
    void setDate(const QString& text) override
    {
        // A text that does not parse gives a null date, which makes the combined value invalid,
        // and set() then returns without touching the clock.
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        const QDateTime now = QDateTime::currentDateTime();
        set(QDateTime(d, now.time()), QStringLiteral("date ") + text);
    }
    void setTime(const QString& text) override
    {
        const QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        set(QDateTime(QDate::currentDate(), t), QStringLiteral("time ") + text);
    }

private:
    static void set(const QDateTime& when, const QString& what)
    {
        if (!when.isValid())
            return;
        if (qEnvironmentVariableIsSet("CI") || NetworkTimeKeepsClock()) {
            qInfo().noquote() << "clock: left to network time, the support page said" << what;
            return;
        }
        timespec ts{};
        // The local time becomes seconds since the epoch; tv_nsec stays 0, so the fraction of a
        // second is dropped.
        ts.tv_sec = time_t(when.toSecsSinceEpoch());
        if (::clock_settime(CLOCK_REALTIME, &ts) != 0)
            qWarning().noquote() << "clock: cannot set the" << what << "-" << QString::fromLocal8Bit(std::strerror(errno));
        else
            qInfo().noquote() << "clock: set the" << what;
    }
};

// The pointers below start at these objects and are never null, because the setters swap null for
// the default; that is why the accessors dereference them without a check.
LoggedMessages g_defaultMessages;
RealClockSetter g_realClockSetter;
ClockSetter* g_clockSetter = &g_realClockSetter;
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
ClockSetter& clockSetter() { return *g_clockSetter; }
void setClockSetter(ClockSetter* s) { g_clockSetter = s ? s : &g_realClockSetter; }
// Null until a beep is installed, so a caller must test it before calling.
void (*desktopBeep)() = nullptr;

int MsgBox(const QString& text, int style, const QString& title)
{
    return messages().msgBox(text, style, title);
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                bool password)
{
    return messages().inputBox(prompt, title, defaultText, password);
}

// Both shorthands go through the installed clock, and its today() is taken from now(), so one
// replacement moves date and time together.
QDateTime Now() { return clock().now(); }
QDate Today() { return clock().today(); }

void EndProgram(int code)
{
    // Settings handed to their writer reach the file before the end.
    WaitForSettingsWrites();
    // A control may also leave by throwing, as with ProgramEnded; the exception then passes to the
    // caller and the exit below is not reached.
    program().endProgram(code);
    std::exit(code); // a control that returns still ends the program
}

} // namespace platform
