#include "core/failure_note.h"

#include "core/daily_log.h"
#include "core/pos_error.h"

#include <QDebug>
#include <QStringList>
#include <QTime>

namespace {
// Same-second failures (and a fixed test clock) still get distinct references.
int g_sequence = 0;
// The last references whose log line could not be written (a full disk): their boxes say so.
QStringList g_unwritten;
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

QString NoteFailure(const QString& where, const QString& detail)
{
    g_sequence = (g_sequence + 1) % 100;
    const QString ref = u'E' + platform::Now().time().toString(QStringLiteral("HHmmss")) +
                        QStringLiteral("%1").arg(g_sequence, 2, 10, QLatin1Char('0'));
    // One line: a statement spread over lines would split the log's records.
    const QString line = QStringLiteral("참조 ") + ref + u' ' + where + QStringLiteral(": ") + detail.simplified();
    qWarning().noquote() << line;
    // Kept whatever the log switch says: the box points support at this line.
    if (!WriteLogAlways(kLogCodeFailure, line).isEmpty()) {
        g_unwritten << ref;
        if (g_unwritten.size() > 20)
            g_unwritten.removeFirst();
    }
    return ref;
}

QString NoteFailure(const QString& where, const std::exception& e) { return NoteFailure(where, FailureDetail(e)); }

QString WithFailureRef(const QString& said, const QString& ref)
{
    const QString text = said + QStringLiteral(" (참조 ") + ref + u')';
    if (!g_unwritten.contains(ref))
        return text;
    return text + QString::fromUtf16(kFailureLogUnwritten);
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

int ShowConnectFailure(int16_t flag, long number, const QString& detail)
{
    const QString said = flag == 0
                             ? QStringLiteral("메인 데이타베이스에 연결하지 못했습니다. 서버와 네트워크 연결을 확인하십시오.")
                             : QStringLiteral("이 단말기의 데이타베이스를 열지 못했습니다. 데이타베이스 설정을 확인하십시오.");
    const QString ref = NoteFailure(flag == 0 ? QStringLiteral("DBConnect main") : QStringLiteral("DBConnect local"), detail);
    return platform::MsgBox(NumberedFailureText(number, said, ref, true), platform::vbCritical | platform::vbOKOnly,
                            QStringLiteral("DB연결실패"));
}

int ShowConnectFailure(int16_t flag, const std::exception& e)
{
    return ShowConnectFailure(flag, FailureNumber(e), FailureDetail(e));
}

int ShowFailure(const QString& said, const QString& where, const std::exception& e, const QString& title, int style)
{
    return ShowFailure(said, where, FailureDetail(e), title, style);
}
