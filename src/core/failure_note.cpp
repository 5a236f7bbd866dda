#include "core/failure_note.h"

#include "core/daily_log.h"
#include "core/file_write.h"
#include "core/pos_error.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <utility>
#include <vector>

namespace {
// Same-second failures (and a fixed test clock) still get distinct references.
int g_sequence = 0;
// Per file the operator was told could not be written: the cause told; cleared by a write that went.
QHash<QString, QString> g_toldUnwritten;
// The last references whose log line could not be written, with why: their boxes say so.
std::vector<std::pair<QString, QString>> g_unwritten;
} // namespace

QString FailureDetail(const std::exception& e)
{
    if (const auto* p = dynamic_cast<const PosError*>(&e))
        return u'[' + QString::number(p->number()) + u']' + p->description();
    return QString::fromLocal8Bit(e.what());
}

long FailureNumber(const std::exception& e)
{
    const auto* p = dynamic_cast<const PosError*>(&e);
    return p ? p->number() : 0;
}

QString FailureCause(const std::exception& e)
{
    if (const auto* p = dynamic_cast<const PosError*>(&e))
        return p->cause();
    return QString();
}

QString NoteFailure(const QString& where, const QString& detail)
{
    g_sequence = (g_sequence + 1) % 100;
    const QString ref = u'E' + platform::Now().time().toString(QStringLiteral("HHmmss")) +
                        QStringLiteral("%1").arg(g_sequence, 2, 10, QLatin1Char('0'));
    // One line: a statement spread over lines would split the log's records.
    const QString line = QStringLiteral("참조 ") + ref + u' ' + where + QStringLiteral(": ") + detail.simplified();
    qWarning().noquote() << line;
    // Kept whatever the log switch says: the box points support at this line.
    if (const FileFailure f = WriteLogLine(kLogCodeFailure, line)) {
        g_unwritten.emplace_back(ref, f.cause());
        if (g_unwritten.size() > 20)
            g_unwritten.erase(g_unwritten.begin());
    }
    return ref;
}

QString NoteFailure(const QString& where, const std::exception& e) { return NoteFailure(where, FailureDetail(e)); }

QString WithFailureRef(const QString& said, const QString& ref)
{
    const QString text = said + QStringLiteral(" (참조 ") + ref + u')';
    for (const auto& [unwritten, cause] : g_unwritten)
        if (unwritten == ref)
            return text + QString::fromUtf16(kFailureLogUnwritten) + cause;
    return text;
}

QString NumberedFailureText(long number, const QString& said, const QString& ref, bool spaced)
{
    const QString colon = spaced ? QStringLiteral(" : ") : QStringLiteral(":");
    return QStringLiteral("오류번호") + colon + QString::number(number) + QStringLiteral("\r\n오류내용") + colon +
           WithFailureRef(said, ref);
}

int ShowFailure(const QString& said, const QString& where, const QString& detail, const QString& title, int style)
{
    return platform::MsgBox(WithFailureRef(said, NoteFailure(where, detail)), style, title);
}

int ShowConnectFailure(int16_t flag, long number, const QString& detail, const QString& cause)
{
    // The real cause where it is known (the terminal's file: a folder's rights, a full disk);
    // otherwise where to look.
    QString said = flag == 0 ? QStringLiteral("메인 데이타베이스에 연결하지 못했습니다. ")
                             : QStringLiteral("이 단말기의 데이타베이스를 열지 못했습니다. ");
    if (!cause.isEmpty())
        said += cause;
    else
        said += flag == 0 ? QStringLiteral("서버와 네트워크 연결을 확인하십시오.") : QStringLiteral("데이타베이스 설정을 확인하십시오.");
    const QString ref = NoteFailure(flag == 0 ? QStringLiteral("DBConnect main") : QStringLiteral("DBConnect local"), detail);
    return platform::MsgBox(NumberedFailureText(number, said, ref, true), platform::vbCritical | platform::vbOKOnly,
                            QStringLiteral("DB연결실패"));
}

int ShowConnectFailure(int16_t flag, const std::exception& e)
{
    return ShowConnectFailure(flag, FailureNumber(e), FailureDetail(e), FailureCause(e));
}

int ShowFailure(const QString& said, const QString& where, const std::exception& e, const QString& title, int style)
{
    // The real cause, where the failure knows it, follows what did not happen.
    const QString cause = FailureCause(e);
    const QString text = cause.isEmpty() || said.contains(cause) ? said : said + QStringLiteral("\r\n") + cause;
    return ShowFailure(text, where, FailureDetail(e), title, style);
}

void TellFileUnwritten(const QString& what, const FileFailure& f)
{
    const QString cause = f.cause();
    if (g_toldUnwritten.value(what) == cause)
        return;
    g_toldUnwritten.insert(what, cause);
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [what, cause] {
            platform::MsgBox(what + QStringLiteral("에 기록하지 못했습니다. 판매는 계속할 수 있습니다.\r\n") + cause,
                             platform::vbExclamation, QStringLiteral("파일 기록 실패"));
        });
}

void TellFileWritten(const QString& what)
{
    if (!g_toldUnwritten.isEmpty())
        g_toldUnwritten.remove(what);
}
