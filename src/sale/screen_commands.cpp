/*
 * Carries out commands of the sales screen that reach beyond the current sale: the help text, the
 * speech program, program exit, the master and customer downloads and the data rebuild. The
 * commands that change much ask first and leave early on a refusal, before their work begins.
 * Downloads and the rebuild mostly run inside modal windows, so the code after such a call runs
 * once the window has closed. The stored customer download date links the manual download with the
 * automatic one, which runs at most once a day.
 */
#include "sale/screen_commands.h"

#include "core/failure_note.h"
#include "core/paths.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "exchange/master_download.h"
#include "exchange/screen_exchange.h"
#include "platform/services.h"
#include "sale/login_sequence.h"
#include "screen/modal_windows.h"
#include "slips/audit_records.h"
#include "slips/text_date_routines.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <exception>

int16_t NextOiPrnSu(int16_t current)
{
    // The sum is made in int, so even 32767 + 1 does not overflow before the test. The value
    // cycles 0 to 5: 4 gives 5, 5 gives 0, and a stray -3 also gives 0.
    const int next = current + 1;
    return int16_t(next > 5 || next < 0 ? 0 : next);
}

QString JulBarcodeGroups(const QString& julBarcode)
{
    // Twelve places filled from the right; a longer value keeps its last twelve characters.
    const QString places = julBarcode.right(12).rightJustified(12, u' ');
    // The result is 17 characters long for any input: six pairs and five blanks between them.
    // "1234567" is padded with five blanks, and its last four pairs become " 1", "23", "45" and
    // "67".
    QStringList groups;
    for (int i = 0; i < 12; i += 2)
        groups << places.mid(i, 2);
    return groups.join(u' ');
}

QStringList HelpLines(const QString& julBarcode)
{
    return {
        QStringLiteral("[ 단축 번호 설명서 ]"),
        QStringLiteral("F1  -->상품 조회창 호출"),
        QStringLiteral("F2  -->고객 조회/해제"),
        QStringLiteral("F3  -->거래처 조회창 호출 (2800)"),
        QStringLiteral("F4  -->배달전표 출력창 호출"),
        QStringLiteral("F5  -->상품정보 조회창 호출"),
        QStringLiteral("    -->영수증 고객점수 추가"),
        QStringLiteral("F6  -->상품단가 입력란 이동"),
        QStringLiteral("F7  -->단품 할인율 적용"),
        QStringLiteral("F8 -> 돈통열기, F9 -> 현삭제, F10 -> 위삭제"),
        QStringLiteral("F11 -->신용취소 입력창 호출 (6000)"),
        QStringLiteral("F12 -->반품"),
        QStringLiteral("0???" "-->동전계수기 동전 꺼내기"),
        QStringLiteral("1???" "-->단축키번호로 상품 호출"),
        QStringLiteral("2700-->고객 조회창 호출"),
        QStringLiteral("2701-->화면 출력"),
        QStringLiteral("2702-->배달전표 출력"),
        QStringLiteral("2800-->거래처 조회창 호출"),
        QStringLiteral("2900-->상품가격 조회창 호출"),
        QStringLiteral("3000-->외상 조회창 호출"),
        QStringLiteral("4000-->중간 입금창 호출"),
        QStringLiteral("4444-->배달전표 호출/저장 (화면)"),
        QStringLiteral("5000-->외매회수 입력창 호출"),
        QStringLiteral("6000-->신용취소 입력창 호출"),
        QStringLiteral("7000-->직전 영수증 출력 (실행중)"),
        QStringLiteral("7777-->현금 영수증 발행"),
        QStringLiteral("8000-->카드승인/취소 로그조회"),
        QStringLiteral("8888-->전표번호로 전표조회 (식별번호14자리가능)"),
        QStringLiteral("    -->일자6-전표번호, (식별번호13자리는화면출력전표)"),
        QStringLiteral("PgUp-->영수증 재발행 (속도용)"),
        QStringLiteral("PgDn-->대기 호출/저장"),
        QStringLiteral("Ins -->핸드스캐너입력창"),
        QStringLiteral("Del -->전표조회 후 수정재기록,반품"),
        QStringLiteral("Home-->전체할인 해제"),
        QStringLiteral("End -->전체할인 (저울,점수제외,묶음 품목제외)"),
        QStringLiteral("       할인율 해제 [1%] 또는 Home 키"),
        QStringLiteral("구분-->T:면세,M:묶음,X:제외,B:점수,%:점수,O:OneMoa"),
        QStringLiteral("(영업마감)F1-->고객 점수 변경"),
        QStringLiteral("[ 전자저울식별번호: ") + JulBarcodeGroups(julBarcode) + QStringLiteral(" ]"),
        QStringLiteral("바코드>바코드12자리\u2015 (자동완성)"),
        QStringLiteral("저울-->식별2자리\u2015번호"),
        QStringLiteral("저울-->식별2자리\u2015번호\u2015금액"),
    };
}

QString TtsProgramPath() { return QDir(DataDir()).filePath(QStringLiteral("tts.exe")); }

void StopTts()
{
    platform::program().stopPrograms(TtsProgramPath());
    // Each key has its own try, so a failed write of one does not keep the others from being set
    // to 0.
    for (const char* key : {"giSetWavStart", "giSetWavEnd", "giSetWavCard", "giSetWavAmt"}) {
        try {
            SaveSetting(QString::fromLatin1(key), QStringLiteral("0"));
        } catch (const PosError&) {
            // A store that cannot be written keeps its prompts; nothing else depends on them.
        }
    }
}

void StartTts()
{
    // A missing program file is passed over silently, since the speech program is optional; only a
    // failed start of an existing file is logged.
    const QString path = TtsProgramPath();
    if (QFileInfo(path).isFile() && !platform::program().startProgram(path, {}))
        qWarning().noquote() << "speech program not started:" << path;
}

void StoreOption(const QString& key, int value) { SaveSetting(key, QString::number(value)); }

bool ExitProgram(const std::function<void()>& closePorts, const OpenSale& open)
{
    // With open lines the question names their number and total, and the second button (No) is the
    // default, so a stray Enter does not throw the sale away.
    const int answer =
        open.lines > 0
            ? platform::MsgBox(QStringLiteral("계산하지 않은 판매가 있습니다 (상품 %1줄, 합계 %2원).\r\n"
                                              "보류하지 않고 종료하면 이 판매는 없어집니다.\r\n정말 종료하시겠습니까 ?")
                                   .arg(open.lines)
                                   .arg(FmtMoney(open.total, 0)),
                               platform::vbExclamation | platform::vbYesNo | platform::vbDefaultButton2,
                               QStringLiteral("종료확인"))
            : platform::MsgBox(QStringLiteral("정말 종료하시겠습니까 ?"), platform::vbInformation | platform::vbYesNo,
                               QStringLiteral("종료확인"));
    // Nothing has been closed or written up to here, so the screen can go on as before after a
    // refusal.
    if (answer != platform::vbYes)
        return false;
    try {
        WritePosLog(1, kLogExit);
    } catch (const std::exception&) {
        // The exit goes on whatever the audit write did.
    }
    // One try covers the ports and the connections: the first failure skips the rest of the block,
    // and the exit still goes on.
    try {
        if (closePorts)
            closePorts();
        if (CstServerConn.isOpen())
            CstServerConn.close();
        MainConn.close();
        PosConn.close();
    } catch (const std::exception&) {
    }
    if (QFileInfo(TtsProgramPath()).isFile())
        StopTts();
    // No return value follows, so this call must not come back to the function.
    platform::EndProgram(0);
}

CodeReceiveOutcome CodeReceive(QWidget* parent)
{
    // This comes first so that PosOnLineMode is tested as it stands after the check.
    screenExchange().CheckOnline();
    // Offline the main connection is the local database: a download would copy it onto itself.
    if (PosOnLineMode != 1) {
        platform::MsgBox(QStringLiteral("코드 수신작업은 서버에 연결된 상태에서만 할 수 있습니다."),
                         platform::vbInformation, QStringLiteral("코드수신"));
        return CodeReceiveOutcome::NeedsServer;
    }
    const int answer = platform::MsgBox(QStringLiteral("* 코드 수신작업을 할까요 ?"),
                                        platform::vbInformation | platform::vbYesNo, QStringLiteral("코드수신"));
    if (answer != platform::vbYes)
        return CodeReceiveOutcome::Declined;
    const QString pos = PosSettings.gsSetPosDB;
    const QString main = PosSettings.gsSetMainDB;
    // Both names must be set and differ, as the download copies from one database to the other.
    if (pos.isEmpty() || main.isEmpty() || pos == main)
        return CodeReceiveOutcome::SameDatabase;
    bool whole = false;
    // The window returns no result here, so its outcome is read from LastMasterDownload after it
    // closes; the direct call returns its own.
    if (PosSettings.giSetCcBcp != 0) {
        ShowModalWindow(QStringLiteral("frmMsgReceive"), parent);
        whole = MasterDownloadWhole(LastMasterDownload());
    } else {
        whole = screenExchange().DownloadMasterData();
    }
    // A download that kept old rows leaves the day unmarked: the next login takes it again, as
    // its message says.
    StampDailyDownload(whole ? platform::Today() : QDate());
    if (whole)
        platform::MsgBox(QStringLiteral("코드 수신을 마쳤습니다."), platform::vbInformation, QStringLiteral("코드수신"));
    // Received means the download was run, not that it was whole: a partial one also ends here,
    // without the closing message.
    return CodeReceiveOutcome::Received;
}

bool CustomerDownload(QWidget* parent)
{
    if (CstServerState != 2)
        return false;
    const int answer = platform::MsgBox(QStringLiteral("* 통합고객(") + QString::number(CstServerSettings.SupTrsNo)
                                            + QStringLiteral(") 수신작업을 할까요 ?"),
                                        platform::vbInformation | platform::vbYesNo, QStringLiteral("고객수신"));
    if (answer != platform::vbYes)
        return false;
    // Storing today's date here also makes AfterCustomerServerLinked skip its own download for the
    // rest of the day.
    PosSettings.gsCstTsDate = platform::Today().toString(QStringLiteral("yyyyMMdd"));
    SaveSetting(QStringLiteral("gsCstTsDate"), PosSettings.gsCstTsDate);
    ShowModalWindow(QStringLiteral("frmMsgRecvCst"), parent);
    return true;
}

bool DataRebuild(QWidget* parent)
{
    screenExchange().CheckOnline();
    const std::optional<QString> answer =
        platform::InputBox(QStringLiteral("비밀번호2를 입력하세요"), QStringLiteral("데이타재전송작업"));
    // No answer and a wrong one end alike, without a message; the comparison is exact, including
    // case and blanks.
    if (!answer || *answer != QString::fromUtf16(kRebuildPassword))
        return false;
    ShowModalWindow(QStringLiteral("frmDataRebuild"), parent);
    return true;
}

bool AfterCustomerServerLinked(QWidget* parent)
{
    screenExchange().EnsureServerTables(CalcYymm(WorkDate.Year, WorkDate.Month));
    // The sending window stands before the date test, so it opens on each call, even when today's
    // download is already taken.
    ShowModalWindow(QStringLiteral("frmMsgSendCst"), parent);
    const QString today = platform::Today().toString(QStringLiteral("yyyyMMdd"));
    // The receive needs giSetCcBcp to be exactly 1, whereas CodeReceive accepts any value but 0.
    // True is returned only when the receive window was shown.
    if (PosSettings.giSetCcNot != 0 || PosSettings.giSetCcBcp != 1 || PosSettings.gsCstTsDate == today)
        return false;
    // The day is taken before the download, so a failed one is not repeated on the same day.
    PosSettings.gsCstTsDate = today;
    SaveSetting(QStringLiteral("gsCstTsDate"), today);
    ShowModalWindow(QStringLiteral("frmMsgRecvCst"), parent);
    return true;
}

bool RunGuardedStep(const QString& title, const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const platform::ProgramEnded&) {
        // Handlers are tried in order, so this one must stay ahead of std::exception: the end of
        // the program has to pass through and not be shown as a failed step.
        throw;
    } catch (const std::exception& e) {
        // The failure is reported here, so a caller that gets false need not show it again.
        ShowFailure(QStringLiteral("%1 작업을 마치지 못했습니다. 판매는 그대로 할 수 있습니다.").arg(title), title, e, title,
                    platform::vbInformation);
    }
    return false;
}
