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

class QWidget;

namespace platform {

// Message box styles and answers carry the values the documents use (buttons + icon + default).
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
};

// The installed services; the real ones unless a test installs others.
MessageService& messages();
Clock& clock();
ProgramControl& program();
void setMessageService(MessageService* s);   // nullptr restores the real one
void setClock(Clock* c);
void setProgramControl(ProgramControl* p);

// Shorthands the windows call.
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());
std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                const QString& defaultText = QString(), bool password = false);
QDateTime Now();
QDate Today();
[[noreturn]] void EndProgram(int code = 0);

// ---- Scripted stand-ins for tests ----

struct MsgCall {
    QString text;
    int style = 0;
    QString title;
};

class ScriptedMessages : public MessageService {
public:
    std::vector<MsgCall> boxes;                          // every message box shown
    std::vector<MsgCall> inputs;                         // every input box shown (style 1 = password)
    std::deque<int> answers;                             // next message box answers; vbOK/vbYes when empty
    std::deque<std::optional<QString>> inputAnswers;     // next input box answers; cancel when empty

    int msgBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText, bool password) override;
    const MsgCall* last() const { return boxes.empty() ? nullptr : &boxes.back(); }
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t) : t_(std::move(t)) {}
    QDateTime now() const override { return t_; }
    void set(QDateTime t) { t_ = std::move(t); }
    void advanceSecs(int s) { t_ = t_.addSecs(s); }

private:
    QDateTime t_;
};

class ScriptedProgram : public ProgramControl {
public:
    std::vector<std::pair<QString, QStringList>> started;
    bool startResult = true;
    void endProgram(int code) override { throw ProgramEnded(code); }
    bool startProgram(const QString& program, const QStringList& args) override
    {
        started.emplace_back(program, args);
        return startResult;
    }
};

// Installs scripted services for the life of a test and restores the real ones after.
class ScriptedServices {
public:
    ScriptedServices();
    ~ScriptedServices();
    ScriptedMessages msg;
    FixedClock clock{QDateTime(QDate(2021, 7, 15), QTime(10, 30, 0))};
    ScriptedProgram prog;
};

} // namespace platform
