#pragma once
// Scripted stand-ins for the platform services: they record every call and answer from a script,
// so a test can check the exact Korean texts.
#include "devices/coin_dispenser.h"
#include "platform/services.h"

#include <deque>
#include <functional>
#include <vector>

namespace platform {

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
    // Called with each message box as it is shown (what else is on screen at that moment).
    std::function<void(const MsgCall&)> onBox;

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

// What the clock would have been set to; the test main installs one for the whole run.
class RecordedClockSetter : public ClockSetter {
public:
    QStringList dates;
    QStringList times;
    void setDate(const QString& text) override { dates << text; }
    void setTime(const QString& text) override { times << text; }
};
RecordedClockSetter& TestClockSetter();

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
    QStringList stopped;
    int stopPrograms(const QString& program) override
    {
        stopped << program;
        return 0;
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

private:
    MessageService* previous_ = installedMessageService();
};

class ScriptedCoinDispenser : public CoinDispenser {
public:
    std::vector<int16_t> opened;     // port numbers of every CoinOpen
    std::vector<int16_t> paid;       // amounts of every CoinOut
    std::deque<int16_t> answers;     // next CoinOut answers; `otherwise` when empty
    int16_t otherwise = 0;
    // Throws this PosError number from CoinOut when not 0 (a failing library call).
    long failWith = 0;

    int16_t CoinOpen(int16_t portNo) override
    {
        opened.push_back(portNo);
        return 0;
    }
    int16_t CoinOut(int16_t amount) override;
};

} // namespace platform
