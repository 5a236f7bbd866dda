#include "platform/services.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>

#include <cstdlib>

namespace platform {
namespace {

class RealMessages : public MessageService {
public:
    int msgBox(const QString& text, int style, const QString& title) override
    {
        QMessageBox box;
        box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
        box.setText(text);
        switch (style & 0x70) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct B { QMessageBox::StandardButton b; int result; };
        std::vector<B> buttons;
        switch (style & 0x7) {
        case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
        case vbAbortRetryIgnore:
            buttons = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
            break;
        case vbYesNoCancel:
            buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
            break;
        case vbYesNo: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
        case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
        default: buttons = {{QMessageBox::Ok, vbOK}}; break;
        }
        QMessageBox::StandardButtons all;
        for (auto& b : buttons)
            all |= b.b;
        box.setStandardButtons(all);
        size_t def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
        if (def < buttons.size())
            box.setDefaultButton(buttons[def].b);
        auto clicked = QMessageBox::StandardButton(box.exec());
        for (auto& b : buttons)
            if (b.b == clicked)
                return b.result;
        return (style & 0x7) == vbOKOnly ? vbOK : vbCancel;
    }

    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    bool password) override
    {
        bool ok = false;
        QString t = QInputDialog::getText(nullptr, title.isEmpty() ? QCoreApplication::applicationName() : title,
                                          prompt, password ? QLineEdit::Password : QLineEdit::Normal,
                                          defaultText, &ok);
        if (!ok)
            return std::nullopt;
        return t;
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

RealMessages g_realMessages;
RealClock g_realClock;
RealProgram g_realProgram;
MessageService* g_messages = &g_realMessages;
Clock* g_clock = &g_realClock;
ProgramControl* g_program = &g_realProgram;

} // namespace

MessageService& messages() { return *g_messages; }
Clock& clock() { return *g_clock; }
ProgramControl& program() { return *g_program; }
void setMessageService(MessageService* s) { g_messages = s ? s : &g_realMessages; }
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
    program().endProgram(code);
    std::exit(code); // a control that returns still ends the program
}

int ScriptedMessages::msgBox(const QString& text, int style, const QString& title)
{
    boxes.push_back({text, style, title});
    if (!answers.empty()) {
        int a = answers.front();
        answers.pop_front();
        return a;
    }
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

ScriptedServices::ScriptedServices()
{
    setMessageService(&msg);
    setClock(&clock);
    setProgramControl(&prog);
}

ScriptedServices::~ScriptedServices()
{
    setMessageService(nullptr);
    setClock(nullptr);
    setProgramControl(nullptr);
}

} // namespace platform
