// PcAnyFrm "원격 작업 선택" (login window's "원격"): starts the remote-support programs.
#include "ui/pc_any_frm.h"

#include "core/settings_store.h"
#include "exchange/web_pages.h"
#include "platform/services.h"
#include "ui/window_routines.h"

#include <QHBoxLayout>
#include <QProcess>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Matched anywhere in a window title, with case respected. Both TeamViewer buttons use this list,
// so starting one variant first asks windows of either to close.
const QStringList kTeamViewerTitles = {QStringLiteral("TeamViewer.exe"), QStringLiteral("TeamViewer_Service.exe")};
const QStringList kZookTitles = {QStringLiteral("ZOOKServer.exe"), QStringLiteral("ZOOKServer.exe")};

} // namespace

// Blank pieces are dropped: "a.exe | | b.exe /s" gives "a.exe" and "b.exe /s". An unset or blank
// setting gives an empty list, which Form_Load takes as a reason to hide the button.
QStringList RemoteCommands(const QString& key)
{
    QStringList commands;
    for (const QString& c : GetSetting(key).split(u'|'))
        if (!c.trimmed().isEmpty())
            commands << c.trimmed();
    return commands;
}

void RestartRemoteProgram(const QStringList& closeTitles, const QStringList& commands)
{
    // All close requests go out before the first start, so they cannot match a window of the
    // program about to be started.
    for (const QString& title : closeTitles)
        CloseWindowsByTitle(title);
    for (const QString& command : commands) {
        // Splits at blanks but keeps double-quoted text whole, so a program path containing blanks
        // must be quoted in the setting.
        QStringList args = QProcess::splitCommand(command);
        // takeFirst needs a non-empty list.
        if (args.isEmpty())
            continue;
        const QString program = args.takeFirst();
        platform::program().startProgram(program, args);   // one that is not there is passed over
    }
}

PcAnyFrm::PcAnyFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PcAnyFrm"));
    setWindowTitle(QStringLiteral("원격 작업 선택"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    Web = new QTextBrowser(this);
    Web->setObjectName(QStringLiteral("Web"));
    // A click on a link in the notice must not replace the page shown.
    Web->setOpenLinks(false);
    top->addWidget(Web);
    auto* buttons = new QHBoxLayout;
    // NewCommandButton turns off the default-button behaviour, so Enter in this dialog does not
    // start a program by accident.
    TeamViewCmd = NewCommandButton(this, "TeamViewCmd", QStringLiteral("Team Viewer 실행"));
    TeamView13Cmd = NewCommandButton(this, "TeamView13Cmd", QStringLiteral("TV13"));
    ZookAgentCmd = NewCommandButton(this, "ZookAgentCmd", QStringLiteral("Zook Agent 실행"));
    PrgExitCmd = NewCommandButton(this, "PrgExitCmd", QStringLiteral("종료"));
    for (QPushButton* b : {TeamViewCmd, TeamView13Cmd, ZookAgentCmd, PrgExitCmd})
        buttons->addWidget(b);
    top->addLayout(buttons);
    resize(640, 480);
    connect(TeamViewCmd, &QPushButton::clicked, this, &PcAnyFrm::TeamViewCmd_Click);
    connect(TeamView13Cmd, &QPushButton::clicked, this, &PcAnyFrm::TeamView13Cmd_Click);
    connect(ZookAgentCmd, &QPushButton::clicked, this, &PcAnyFrm::ZookAgentCmd_Click);
    connect(PrgExitCmd, &QPushButton::clicked, this, &PcAnyFrm::PrgExitCmd_Click);
    // Runs last because it uses the buttons and the browser made above. The page is fetched here
    // too, so the constructor returns only after that attempt ends.
    Form_Load();
}

void PcAnyFrm::Form_Load()
{
    // Visibility is decided once, when the dialog is built, while each click handler reads its
    // setting again. The exit button is never hidden.
    TeamViewCmd->setVisible(!RemoteCommands(QString::fromUtf16(kTeamViewerKey)).isEmpty());
    TeamView13Cmd->setVisible(!RemoteCommands(QString::fromUtf16(kTeamViewer13Key)).isEmpty());
    ZookAgentCmd->setVisible(!RemoteCommands(QString::fromUtf16(kZookAgentKey)).isEmpty());
    // A page that cannot be had leaves the notice empty; the buttons work all the same.
    if (const std::optional<QString> page = FetchSupportPage(QString::fromUtf16(kNoticePagePath)))
        Web->setHtml(*page);
}

void PcAnyFrm::TeamViewCmd_Click()
{
    RestartRemoteProgram(kTeamViewerTitles, RemoteCommands(QString::fromUtf16(kTeamViewerKey)));
}

void PcAnyFrm::TeamView13Cmd_Click()
{
    RestartRemoteProgram(kTeamViewerTitles, RemoteCommands(QString::fromUtf16(kTeamViewer13Key)));
}

void PcAnyFrm::ZookAgentCmd_Click()
{
    RestartRemoteProgram(kZookTitles, RemoteCommands(QString::fromUtf16(kZookAgentKey)));
}

// Closes the dialog with the Accepted result; programs already started are left alone.
void PcAnyFrm::PrgExitCmd_Click() { accept(); }
