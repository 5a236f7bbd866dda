/*
 * Opens the sales screen's modal windows by name, so that this code needs nothing from the
 * subsystems that own them. ShowModalWindow logs the name, looks in the map that
 * RegisterModalWindow fills, then in the placeholder table, and last falls back to the bare name.
 * An opener has to be registered before its window is asked for, or the cashier gets a notice in
 * its place.
 */
#include "sale/modal_windows.h"

#include "platform/event_gate.h"
#include "platform/services.h"
#include "sale/customer_search.h"
#include "sale/screen_state.h"

#include <QDebug>
#include <QHash>

namespace {

QStringList g_calls;

// Built on the first call, so a registration made during another source's static initialisation
// finds a usable map.
QHash<QString, ModalOpener>& openers()
{
    static QHash<QString, ModalOpener> map;
    return map;
}

// The windows the sales screen opens whose subsystems are not built yet, with their captions.
struct Placeholder {
    const char16_t* name;
    const char16_t* caption;
    bool clearsResult;   // the caller reads the lookup block's result flag afterwards
};
constexpr Placeholder kPlaceholders[] = {
    {u"frmTerminate", u"영업마감", false},      {u"frmPanSerch", u"판매보기", false},
    {u"frmHabGum", u"합계금액", false},         {u"frmTrsIODay", u"원장보기", false},
    {u"frmCstEdit", u"고객 점수 변경", true},   {u"frmDataRebuild", u"재전송작업", false},
    {u"frmMsgSendCst", u"통합고객 송신", false}, {u"frmMsgRecvCst", u"통합고객 수신", false},
    {u"frmMsgReceive", u"코드수신", false},   {u"frmTrsHelp", u"거래처", true},
    {u"frmCust", u"고객", true},
    {u"frmMsgReceive", u"코드수신", false},     {u"frmCash", u"계산결과", false},
    {u"frmWait", u"대기현황 조회", false},
    {u"frmGdsNew", u"신규상품등록", false},   {u"frmErrDisp", u"오류발생", false},
    {u"frmDlvList", u"배달전표조회", false},
    // The closing window's report options come later.
    {u"frmSelPrint", u"마감출력", false},
};

void ShowPlaceholder(const QString& name, const QString& caption, bool clearsResult)
{
    // Zeroed before the notice, so the caller does not take a flag left by an earlier lookup for
    // this window's answer.
    if (clearsResult)
        HelpParams.Result = 0;
    if (name == u"frmCust")
        CustPickResult = {};
    qInfo().noquote() << "window" << name << "(not built yet)";
    if (name == u"frmErrDisp") {
        // The notice itself must reach the cashier: its message and the code in a message box.
        platform::MsgBox(ErrDispParams.ErrDispMsg + QStringLiteral("\r\n") + ErrDispParams.ErrDispData,
                         platform::vbExclamation, caption);
        return;
    }
    platform::MsgBox(QStringLiteral("준비중인 화면입니다."), platform::vbInformation, caption);
}

} // namespace

void RegisterModalWindow(const QString& name, ModalOpener opener)
{
    if (opener)
        openers().insert(name, std::move(opener));
    else
        openers().remove(name);
}

void ShowModalWindow(const QString& name, QWidget* parent)
{
    g_calls << name;
    // Lives until the function returns, so it spans the opener's run as well as a placeholder's
    // message box.
    platform::ModalScope scope;
    if (auto it = openers().find(name); it != openers().end()) {
        it.value()(parent);
        return;
    }
    for (const Placeholder& p : kPlaceholders)
        if (name == QString::fromUtf16(p.name))
            return ShowPlaceholder(name, QString::fromUtf16(p.caption), p.clearsResult);
    // Not in the table either: the name doubles as the caption and the lookup result stays as it
    // was.
    ShowPlaceholder(name, name, false);
}

const QStringList& ModalWindowCalls() { return g_calls; }
void ClearModalWindowCalls() { g_calls.clear(); }

// Goes through the table only, so an unknown name given to ShowModalWindow is not listed.
QStringList PlaceholderWindows()
{
    QStringList names;
    for (const Placeholder& p : kPlaceholders)
        if (!openers().contains(QString::fromUtf16(p.name)))
            names << QString::fromUtf16(p.name);
    return names;
}
