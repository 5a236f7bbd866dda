#include "screen/modal_windows.h"

#include "platform/event_gate.h"
#include "platform/services.h"
#include "screen/sale_window_results.h"
#include "screen/screen_state.h"
#include "slips/hold_records.h"

#include <QDebug>
#include <QHash>

namespace {

QStringList g_calls;

QHash<QString, ModalOpener>& openers()
{
    static QHash<QString, ModalOpener> map;
    return map;
}

// Captions for the message shown when a window is opened that this program never registered (a
// test program registers only the windows it opens).
struct Placeholder {
    const char16_t* name;
    const char16_t* caption;
};
constexpr Placeholder kPlaceholders[] = {
    {u"frmTerminate", u"영업마감"},      {u"frmCash", u"계산결과"},
    {u"frmWait", u"대기현황 조회"},
    {u"frmSelPrint", u"마감출력"},
};

// The result records the sales screen reads after the named window, as a window closed without a
// result leaves them: no stale pick of an earlier window is taken for this one's.
void ResetWindowResults(const QString& name)
{
    HelpParams.Result = 0;
    if (name == u"frmCust")
        CustPickResult = {};
    else if (name == u"frmGdsHelp") {
        GdsQuickResult = {};
        PickedPriceLevel = 0;
    } else if (name == u"frmOisang")
        CreditPickTrsNo = Currency();
    else if (name == u"frmWait")
        WatChitRec.WctChtNo = 0;
    else if (name == u"frmBdlChit")
        BdlChitRec.BctChtNo = 0;
}

void ShowPlaceholder(const QString& name, const QString& caption)
{
    ResetWindowResults(name);
    qInfo().noquote() << "window" << name << "(not registered)";
    ShowNotBuilt(caption);
}

} // namespace

void RegisterModalWindow(const QString& name, ModalOpener opener)
{
    if (opener)
        openers().insert(name, std::move(opener));
    else
        openers().remove(name);
}

bool ShowModalWindow(const QString& name, QWidget* parent)
{
    g_calls << name;
    platform::ModalScope scope;
    if (auto it = openers().find(name); it != openers().end()) {
        it.value()(parent);
        return true;
    }
    QString caption = name;
    for (const Placeholder& p : kPlaceholders)
        if (name == QString::fromUtf16(p.name)) {
            caption = QString::fromUtf16(p.caption);
            break;
        }
    ShowPlaceholder(name, caption);
    return false;
}

bool IsPlaceholderWindow(const QString& name)
{
    return !openers().contains(name);
}

void ShowNotBuilt(const QString& caption)
{
    platform::MsgBox(QStringLiteral("아직 만들어지지 않은 화면입니다. 아무것도 바뀌지 않았습니다."), platform::vbInformation,
                     caption);
}

const QStringList& ModalWindowCalls() { return g_calls; }
void ClearModalWindowCalls() { g_calls.clear(); }

QStringList PlaceholderWindows()
{
    QStringList names;
    for (const Placeholder& p : kPlaceholders)
        if (!openers().contains(QString::fromUtf16(p.name)))
            names << QString::fromUtf16(p.name);
    return names;
}

QStringList RegisteredWindows()
{
    QStringList names = openers().keys();
    names.sort();
    return names;
}
