/*
 * Answers message boxes, input boxes and coin payouts from queues a test fills, keeping what each
 * call was given. Queues are used from the front; once one is empty, a default answers instead. A
 * ScriptedServices object puts its message box, clock and program control in place when built and
 * takes them out when destroyed.
 */
#include "support/scripted_services.h"

#include "core/pos_error.h"

namespace platform {

int ScriptedMessages::msgBox(const QString& text, int style, const QString& title)
{
    boxes.push_back({text, style, title});
    if (onBox)
        onBox(boxes.back());
    if (!answers.empty()) {
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    // The low three bits of style are the button set, so icon flags drop out: vbYesNo | vbQuestion
    // is 4 + 32 = 36, and 36 & 7 = 4.
    switch (style & 0x7) {
    case vbYesNo:
    case vbYesNoCancel: return vbYes;
    case vbRetryCancel: return vbRetry;
    case vbAbortRetryIgnore: return vbAbort;
    default: return vbOK;
    }
}

std::optional<QString> ScriptedMessages::inputBox(const QString& prompt, const QString& title,
                                                  const QString& defaultText, bool password)
{
    Q_UNUSED(defaultText);
    inputs.push_back({prompt, password ? 1 : 0, title});
    std::optional<QString> a;
    if (!inputAnswers.empty()) {
        a.swap(inputAnswers.front());
        inputAnswers.pop_front();
    }
    return a;
}

RecordedClockSetter& TestClockSetter()
{
    static RecordedClockSetter setter;
    return setter;
}

ScriptedServices::ScriptedServices()
{
    setMessageService(&msg);
    setClock(&clock);
    setProgramControl(&prog);
}

ScriptedServices::~ScriptedServices()
{
    setMessageService(previous_);
    setClock(nullptr);
    setProgramControl(nullptr);
}

int16_t ScriptedCoinDispenser::CoinOut(int16_t amount)
{
    paid.push_back(amount);
    // The amount is already in paid when this throws, and no queued answer is used up.
    if (failWith)
        throw PosError(failWith, QStringLiteral("coin dispenser failed"));
    if (answers.empty())
        return otherwise;
    const int16_t a = answers.front();
    answers.pop_front();
    return a;
}

} // namespace platform
