// The settings window's commands: save and cancel, the connection tests, the card network's
// buttons, and the per-terminal copy in the main database.
#include "core/failure_note.h"
#include "settings/frm_setup.h"

#include "core/settings.h"
#include "platform/colors.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "settings/card_company.h"
#include "settings/setup_copy.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr uint32_t kTestingFore = 0x00FF00FF;
constexpr uint32_t kTestOkFore = 0x00008000;
constexpr uint32_t kTestFailedFore = 0x000040C0;
// The connect of the window's own connections waits this long for a server at most.
constexpr int kSetupConnectSecs = 30;

// NotRun means there was no usable terminal number, and the command returns without doing anything
// more. No skips the work but still goes through the command's closing steps, so the two must stay
// apart.
enum class PcAnswer { NotRun, No, Yes };

// The text that opens the database the boxes name, or why it cannot be opened. A SQLite file that
// is not there is refused: opening it would make an empty database where the typed path is wrong.
QString setupConnText(ConnParts boxes, bool resolve, QString* problem)
{
    // The boxes are checked before anything is resolved or looked up. Each empty return leaves its
    // reason in *problem, and callers tell failure by the empty text alone.
    const QString refusal = ConnBoxesRefusal(boxes);
    if (!refusal.isEmpty()) {
        *problem = refusal;
        return QString();
    }
    // boxes is a copy, so the resolved name goes into the connection text only and the window
    // keeps what was typed.
    if (resolve)
        boxes.server = ResolveServerName(boxes.server.trimmed(), 0);
    if (IsSQLite(boxes)) {
        const QString db = boxes.database.trimmed();
        // ":memory:" names no file, so it is let past the existence check.
        if (db.isEmpty() || (db != QStringLiteral(":memory:") && !QFileInfo::exists(SqliteFilePath(db)))) {
            *problem = QStringLiteral("데이타베이스 파일이 없습니다: %1").arg(db);
            return QString();
        }
    }
    return SetupConnText(boxes);
}

} // namespace

void frmSetup::showError(const QString& text, const QString& title)
{
    platform::MsgBox(text, platform::vbExclamation, title);
}

bool frmSetup::GetSetupValues()
{
    // The leading :: reaches the free function; the bare name would find this method instead. Its
    // refusal carries both the message and the name of the control at fault.
    const std::optional<SetupRefusal> refusal = ::GetSetupValues(form(), PosSettings);
    if (!refusal)
        return true;
    showError(refusal->text, windowTitle());
    // The control is found by its Qt object name. With no match the message has still been shown
    // and the focus stays where it was.
    if (auto* w = findChild<QWidget*>(refusal->control))
        w->setFocus();
    return false;
}

// Reads the boxes as they stand, saved or not, so a command works against the database now typed
// in. After true the caller has to call CloseSetupMainDB; after false the user has already been
// told and the caller need not say more.
bool frmSetup::OpenSetupMainDB()
{
    QString problem;
    const QString text = setupConnText(form().main, true, &problem);
    if (text.isEmpty()) {
        showError(QStringLiteral("메인 데이타베이스에 연결할 수 없습니다.\r\n") + problem, windowTitle());
        return false;
    }
    try {
        SetupMainConn.open(text, ShareMode::Separate, kSetupConnectSecs);
        return true;
    } catch (const PosError& e) {
        // A failed open still ends in a close, so the member starts from the closed state at the
        // next command.
        SetupMainConn.close();
        ShowFailure(QStringLiteral("메인 데이타베이스에 연결할 수 없습니다.\r\n서버와 네트워크 연결을 확인하십시오."),
                    QStringLiteral("frmSetup main database"), e, windowTitle());
        return false;
    }
}

void frmSetup::CloseSetupMainDB() { SetupMainConn.close(); }

// The boxes whose text is coloured by a test: 0 stands for the main database, and any other number
// gives the terminal's own.
std::vector<QLineEdit*> frmSetup::connBoxes(int which) const
{
    if (which == 0)
        return {txtMainServer, txtMainDB, txtMainUID, txtMainPWD};
    return {txtPosServer, txtPosDB, txtPosUID, txtPosPWD};
}

// Returns 1 when the database opened and 0 otherwise, whether the boxes were refused or the
// connect failed. The reason is dropped because testConnection shows the result by colour alone.
// Only the main server's name is resolved.
int16_t frmSetup::TestSetupDB(int which)
{
    const SetupForm f = form();
    QString problem;
    const QString text = setupConnText(which == 0 ? f.main : f.pos, which == 0, &problem);
    if (text.isEmpty())
        return 0;
    try {
        // A connection of its own keeps the test away from SetupMainConn.
        Connection trial;
        trial.open(text, ShareMode::Separate, kSetupConnectSecs);
        trial.close();
        return 1;
    } catch (const PosError&) {
        return 0;
    }
}

// The button stays disabled during the connect, which may wait up to kSetupConnectSecs, and is
// enabled again whatever the result.
void frmSetup::testConnection(QPushButton* button, int which)
{
    platform::WaitCursor wait;
    button->setEnabled(false);
    for (QLineEdit* e : connBoxes(which))
        platform::SetForeColor(e, kTestingFore);
    const int16_t ok = TestSetupDB(which);
    for (QLineEdit* e : connBoxes(which))
        platform::SetForeColor(e, ok == 1 ? kTestOkFore : kTestFailedFore);
    button->setEnabled(true);
}

void frmSetup::ZevMainCmd_Click() { testConnection(ZevMainCmd, 0); }
void frmSetup::ZevPosCmd_Click() { testConnection(ZevPosCmd, 1); }

// The controls go into PosSettings first, then SaveSettings stores them. A refusal or a failed
// save returns early and leaves the window open for correction; only a completed save ends the
// program.
void frmSetup::cmdSave_Click()
{
    if (!GetSetupValues())
        return;
    try {
        SaveSettings();
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("설정을 저장하지 못했습니다. 이전 설정은 그대로입니다."), QStringLiteral("SaveSettings"), e,
                    QStringLiteral("저장오류"));
        return;
    }
    platform::EndProgram(0);
}

void frmSetup::cmdExit_Click() { reject(); }

// Qt also comes here for Escape and for closing the window, so those ways out pass the same
// PcCopied check as the Cancel button.
void frmSetup::reject()
{
    // After a copy to or from the main database the terminal starts afresh on the stored values.
    if (PcCopied != 0)
        platform::EndProgram(0);
    CloseSetupMainDB();
    QDialog::reject();
}

// The choice goes into PosSettings at once, without waiting for a save, because IpPortCmd_Click
// and CardTableCmd_Click read giSetVan from there.
void frmSetup::SetVanOpt_Click(int index) { PosSettings.giSetVan = static_cast<int16_t>(index); }

void frmSetup::SetVanDanChk_Click() { PosSettings.giSetVanDan = SetVanDanChk->isChecked() ? 1 : 0; }

void frmSetup::IpPortCmd_Click()
{
    // A network without defaults gives nullopt and leaves the boxes as they were. Otherwise only
    // the boxes change, and the values reach PosSettings when GetSetupValues next takes them.
    if (const std::optional<AgentDefaults> d = LocalAgentDefaults(PosSettings.giSetVan)) {
        txtDanNo->setText(d->danId);
        txtServerIP->setText(d->serverIp);
        txtPortNo->setText(d->serverPort);
    }
}

// Puts the values held in PosSettings back into the boxes, replacing what was typed there since.
void frmSetup::CardSetsCmd_Click()
{
    txtDanNo->setText(PosSettings.gsSetDanId);
    txtServerIP->setText(PosSettings.gsSetServerIp);
    txtPortNo->setText(PosSettings.gsSetServerPort);
    txtSaupNo->setText(PosSettings.gsSaupNo);
}

void frmSetup::CardTableCmd_Click()
{
    if (platform::MsgBox(QStringLiteral("* 카드사 테이블을 만들까요 ?"), platform::vbInformation | platform::vbYesNo,
                         QStringLiteral("카드정보")) != platform::vbYes)
        return;
    CardTableCmd->setEnabled(false);
    bool done = false;
    // The failure is kept as text and shown only after the connection is closed and the button
    // enabled. If the database did not open, done is false and error is empty, so
    // OpenSetupMainDB's own message is not followed by a second one.
    QString error;
    if (OpenSetupMainDB()) {
        platform::WaitCursor wait;
        try {
            MakeSetupCardCom(SetupMainConn, PosSettings.giSetVan);
            done = true;
        } catch (const PosError& e) {
            error = FailureDetail(e);
        }
        CloseSetupMainDB();
    }
    CardTableCmd->setEnabled(true);
    if (done)
        platform::MsgBox(QStringLiteral("* 작업 완료 !"));
    else if (!error.isEmpty())
        ShowFailure(QStringLiteral("카드사 테이블을 만들지 못했습니다. 이전 내용은 그대로입니다."), QStringLiteral("MakeSetupCardCom"), error,
                    QStringLiteral("카드정보"), platform::vbCritical);
}

// ---- The per-terminal copy ----

namespace {

PcAnswer askPcQuestion(int32_t pcNo, const QString& text, const QString& title)
{
    // A blank or unreadable number box comes through PcNumberOf as 0, so no question is asked.
    // With 7 the question's %1 becomes PC[7].
    if (pcNo <= 0)
        return PcAnswer::NotRun;
    const int answer = platform::MsgBox(text.arg(pcNo), platform::vbInformation | platform::vbYesNo, title);
    return answer == platform::vbYes ? PcAnswer::Yes : PcAnswer::No;
}

} // namespace

void frmSetup::PcSaveCmd_Click()
{
    PcNo = PcNumberOf(txtPosNo->text());
    const PcAnswer answer = askPcQuestion(PcNo, QStringLiteral("* 설정값을 저장후 PC[%1]로 저장할까요 ?"),
                                          QStringLiteral("PC저장"));
    if (answer == PcAnswer::NotRun)
        return;
    if (answer == PcAnswer::Yes) {
        PcSaveCmd->setEnabled(false);
        // -1 means the copy never finished, 0 that every row was written, and a positive number
        // how many rows failed. Only the last brings up the count message below.
        int failed = -1;
        // The controls are checked first, so a refused value stops the command before it tries to
        // connect.
        if (GetSetupValues() && OpenSetupMainDB()) {
            platform::WaitCursor wait;
            try {
                // ReadPcSetRegistry reads the settings store, not PosSettings. Saving first is
                // what makes the copy carry the values now in the window; the other way round it
                // would send the previous ones.
                SaveSettings();
                failed = WritePcSetMainDB(SetupMainConn, PcNo, ReadPcSetRegistry());
                // Rows that fail are counted, not thrown, so this is set after a partial copy too:
                // the terminal's own settings have been stored by then.
                PcCopied = 1;
            } catch (const PosError& e) {
                ShowFailure(QStringLiteral("설정을 서버에 복사하지 못했습니다. 다시 복사하십시오."), QStringLiteral("WritePcSetMainDB"), e,
                            QStringLiteral("저장오류"));
            }
            CloseSetupMainDB();
        }
        PcSaveCmd->setEnabled(true);
        if (failed > 0)
            showError(PcCopyFailedMessage(failed), QStringLiteral("PC저장"));
    }
    cmdExit->setFocus();
}

void frmSetup::PcLoadCmd_Click()
{
    PcNo = PcNumberOf(txtPosNo->text());
    const PcAnswer answer = askPcQuestion(PcNo, QStringLiteral("* PC[%1]의 설정값을 불러와서 저장할까요 ?"),
                                          QStringLiteral("PC불러옴"));
    if (answer == PcAnswer::NotRun)
        return;
    if (answer == PcAnswer::Yes) {
        PcLoadCmd->setEnabled(false);
        if (OpenSetupMainDB()) {
            platform::WaitCursor wait;
            const std::vector<std::optional<QString>> values = ReadPcSetMainDB(SetupMainConn, PcNo);
            // The values are already in memory, so the connection is closed before the local store
            // is written.
            CloseSetupMainDB();
            // One value found is enough to go on. SavePcSetRegistry passes over the missing ones,
            // so a terminal with 3 rows changes 3 settings and keeps the rest.
            const bool any = std::any_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
            if (!any) {
                // Storing nothing over everything would blank the terminal's settings.
                showError(PcNoRowsMessage(PcNo), QStringLiteral("PC불러옴"));
            } else {
                try {
                    SavePcSetRegistry(values);
                    PcCopied = 1;
                } catch (const PosError& e) {
                    ShowFailure(QStringLiteral("%1번 포스의 설정값을 저장하지 못했습니다. 설정 파일을 확인하십시오.").arg(PcNo),
                                QStringLiteral("SavePcSetRegistry"), e, QStringLiteral("저장오류"));
                }
            }
        }
        PcLoadCmd->setEnabled(true);
    }
    // This also runs after No and after a failed load, so unsaved typing gives way to the stored
    // settings. PosSettings has to be reloaded before the controls are filled from it.
    loadStoredSettings();
    ShowSetupValues();
    cmdExit->setFocus();
}

// Removes rows from the main database only. The terminal's own settings stay, and PcCopied is left
// alone, so a delete by itself does not make Cancel end the program.
void frmSetup::PcDeltCmd_Click()
{
    PcNo = PcNumberOf(txtPosNo->text());
    const PcAnswer answer =
        askPcQuestion(PcNo, QStringLiteral("* PC[%1]의 설정값을 삭제할까요 ?"), QStringLiteral("PC삭제"));
    if (answer == PcAnswer::NotRun)
        return;
    if (answer == PcAnswer::Yes) {
        PcDeltCmd->setEnabled(false);
        // Stays 0 when the database could not be opened, since OpenSetupMainDB has then given its
        // message.
        int failed = 0;
        if (OpenSetupMainDB()) {
            platform::WaitCursor wait;
            failed = DeletePcSetMainDB(SetupMainConn, PcNo);
            CloseSetupMainDB();
        }
        PcDeltCmd->setEnabled(true);
        if (failed > 0)
            showError(QStringLiteral("* 설정값 %1개를 삭제하지 못했습니다.").arg(failed), QStringLiteral("PC삭제"));
    }
    cmdExit->setFocus();
}
