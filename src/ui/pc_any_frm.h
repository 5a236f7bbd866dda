#pragma once
// The remote-support launcher "원격 작업 선택", from the login window's "원격": a notice page from
// the support host and buttons that restart the remote-support programs. The programs' command
// lines are settings of the terminal (one per line of their key, "|" between them); a button
// whose program is not set up is hidden.
#include <QDialog>
#include <QStringList>

class QPushButton;
class QTextBrowser;

inline constexpr auto kTeamViewerKey = u"gsPcAnyTeamViewer";
inline constexpr auto kTeamViewer13Key = u"gsPcAnyTeamViewer13";
inline constexpr auto kZookAgentKey = u"gsPcAnyZookAgent";
inline constexpr auto kNoticePagePath = u"/jdatas13.php?tb=2&id=229&pagenum=1";

// The commands stored under a key, in order, blanks around each trimmed.
QStringList RemoteCommands(const QString& key);
// Asks the windows of each title to close, then starts each command in order without waiting;
// a command that cannot start is passed over.
void RestartRemoteProgram(const QStringList& closeTitles, const QStringList& commands);

class PcAnyFrm : public QDialog {
    Q_OBJECT
public:
    explicit PcAnyFrm(QWidget* parent = nullptr);

    QPushButton* TeamViewCmd;
    QPushButton* TeamView13Cmd;
    QPushButton* ZookAgentCmd;
    QPushButton* PrgExitCmd;
    QTextBrowser* Web;

    void Form_Load();

public slots:
    void TeamViewCmd_Click();
    void TeamView13Cmd_Click();
    void ZookAgentCmd_Click();
    void PrgExitCmd_Click();
};
