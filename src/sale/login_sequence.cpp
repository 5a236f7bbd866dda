#include "sale/login_sequence.h"

#include "core/cp949.h"
#include "core/paths.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "devices/comm_port.h"
#include "slips/audit_records.h"

#include <QDate>
#include <QDir>
#include <QIODevice>
#include <QFile>
#include <QVariant>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

void ClearLoginState()
{
    DisplayPortNo = 0;
    DisplayPortSettings.clear();
    ScanPortNo = 0;
    ScanPortSettings.clear();
    PosPcIp.clear();
}

void SetLoginDevicePorts()
{
    const PosSettingsRec& s = PosSettings;
    if (s.giSetDisp != 0) {
        int16_t port = -1;
        switch (s.giSetPos) {
        case 0: port = s.giSetDisp == 5 ? 3 : 2; break;
        case 1: port = 6; break;
        case 2: port = 4; break;
        case 3: port = 4; break;
        case 4: port = 6; break;
        case 5: port = 4; break;
        default: break;
        }
        if (port >= 0) {
            DisplayPortNo = port;
            DisplayPortSettings = QStringLiteral("9600,n,8,1");
        }
        if (s.giSetDisPortNo != 0)
            DisplayPortNo = s.giSetDisPortNo;
    }
    ScanPortNo = s.giSetScanPort;
    ScanPortSettings = s.gsSetScan;
}

QString MakePosPcIp(int16_t posNo)
{
    return QStringLiteral("192.168.0.") + QString::number(int32_t(posNo) + 10);
}

bool CheckLoginUser(const QString& id, const QString& password)
{
    // The server compared char(10) columns: trailing blanks never counted, letter case by the
    // column's collation (case-blind text columns here, and lower() where a function wraps one).
    static const QString sql = QStringLiteral(
        " Select  A.*, B.PcdNo, B.PcdName, B.PcdMbTele "
        " From    LogOn A Left Outer Join PsnCode B On A.LogPsnKey = B.PcdKey "
        " Where   lower(rtrim(A.LogID)) = lower(rtrim(?)) "
        "   And   lower(rtrim(A.LogPwd)) = lower(rtrim(?)) "
        " Order By A.LogID ");
    Recordset rs;
    const int32_t n = RsOpen(MainConn, rs, sql, {id, password});
    const bool found = n > 0;
    if (found) {
        LoginUser.LogID = rs.getText(QStringLiteral("LogID")).trimmed();
        LoginUser.LogPwd = rs.getText(QStringLiteral("LogPwd")).trimmed();
        LoginUser.LogPsnKey = rs.getMoney(QStringLiteral("LogPsnKey"));
        LoginUser.PcdNo = rs.getMoney(QStringLiteral("PcdNo"));
        LoginUser.PcdName = StrNz(rs.value(QStringLiteral("PcdName")));
        LoginUser.PcdMbTele = StrNz(rs.value(QStringLiteral("PcdMbTele")));
        LoginUser.PosNo = PosSettings.giSetPosNo;
    }
    RsClose(rs);
    return found;
}

bool DailyDownloadDue(const QDate& today)
{
    const PosSettingsRec& s = PosSettings;
    return s.giSetCcNot == 0 && today.toString(QStringLiteral("yyyyMMdd")) != s.gsCodeDate
        && PosOnLineMode == 1 && s.gsSetMainDB != s.gsSetPosDB;
}

void StampDailyDownload(const QDate& today)
{
    PosSettings.gsCodeDate = today.isValid() ? today.toString(QStringLiteral("yyyyMMdd")) : QString();
    SaveSetting(QStringLiteral("gsCodeDate"), PosSettings.gsCodeDate);
}

void WriteLoginLog(int32_t row, int16_t kind, const QString& text1, const QString& text2, const QString& text3)
{
    // The login's rows number from 0 when nothing shares their date, slip, time and row.
    WritePosLog(row, kind, text1, text2, text3, 0);
}

namespace {

// The lock is the kernel's lock on the open file (the one Qt's lock files take too, so either
// kind of holder keeps the other out): it goes with the process however it ends, and taking it
// writes nothing to disk, where a lock file synced at every start cost the login window a disk
// flush (tens of milliseconds on a busy disk).
struct InstanceLock {
    int fd = -1;
    QString path;
};
InstanceLock g_instanceLock;

} // namespace

bool ClaimSingleInstance()
{
    const QString path = QDir(ConfigDir()).filePath(QStringLiteral("zevpos.lock"));
    if (g_instanceLock.fd >= 0 && g_instanceLock.path == path)
        return true;
    ReleaseSingleInstance();
    QDir().mkpath(ConfigDir());
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    g_instanceLock = {fd, path};
    return true;
}

void ReleaseSingleInstance()
{
    if (g_instanceLock.fd < 0)
        return;
    // Removed while still held, as Qt's lock files are, so that no one takes a lock on a file
    // that is going.
    ::unlink(QFile::encodeName(g_instanceLock.path).constData());
    ::close(g_instanceLock.fd);
    g_instanceLock = {};
}

void TestReceiptPrinterPort()
{
    const PosSettingsRec& s = PosSettings;
    if (!s.gsSetPrnPort.startsWith(QStringLiteral("COM")))
        return;
    if (s.giSetPrint != 4 && s.giSetPrint != 5)
        return;
    try {
        platform::CommPort port;
        port.setPorts(PortMapFromSettings());
        port.setCommPort(ToInt16(CurNz(QVariant(s.gsSetPrnPort.mid(3)))));
        port.setSettings(QStringLiteral("9600,N,8,1"));
        port.setHandshaking(s.giSetPrint == 4 ? platform::comXOnXOff : platform::comNone);
        port.setPortOpen(true);
        if (s.giSetPrint == 4)
            port.output(QStringLiteral("테스트"));
        else
            port.output(QByteArray("\x1b\x69", 2));
        port.setPortOpen(false);
    } catch (...) {
        // A missing, busy or wrong port only means there is nothing to test.
    }
}

namespace {

QString Pick(int16_t value, std::initializer_list<const char16_t*> texts)
{
    if (value < 0 || size_t(value) >= texts.size())
        return QString();
    return QString::fromUtf16(texts.begin()[value]);
}

} // namespace

QStringList HardwareSettingsLines()
{
    const PosSettingsRec& s = PosSettings;
    QStringList lines;
    auto add = [&lines](const QString& line) {
        if (!line.isEmpty())
            lines << line;
    };
    // The printout leaves the terminal: the connection passwords are not on it.
    lines << MaskConnPassword(s.gsSetMainDB);
    lines << MaskConnPassword(s.gsSetPosDB);
    lines << QStringLiteral("계산대 번호:") + QStringLiteral("%1").arg(int(s.giSetPosNo), 4, 10, QLatin1Char('0'));
    add(Pick(s.giSetPos, {u"포스기종:일반피씨", u"포스기종:TPS-57II", u"포스기종:VPS-7700", u"포스기종:CPT-1000",
                          u"포스기종:PT-1120", u"포스기종:PT-1110"}));
    add(Pick(s.giSetKey, {u"키보드종류:일반키보드", u"키보드종류:삼보-84키", u"키보드종류:삼성-80키",
                          u"키보드종류:삼성-98키", u"키보드종류:삼성-111키"}));
    add(Pick(s.giSetPrint, {u"프린터기종:없음", u"프린터기종:TPS-200", u"프린터기종:TMU-T88II", u"프린터기종:STP-131",
                            u"프린터기종:WTP-100", u"프린터기종:Princhi-III"}));
    lines << QStringLiteral("프린터포트:") + s.gsSetPrnPort;
    add(Pick(s.giSetDisp, {u"디스플레이:없음", u"디스플레이:CD-7220", u"디스플레이:CD-8240", u"디스플레이:CD-2532",
                           u"디스플레이:USB-COM3", u"디스플레이:LCD모니터", u"디스플레이:삼보"}));
    lines << QStringLiteral("디스플레이포트:") + QString::number(s.giSetDisPortNo);
    add(Pick(s.giSetCoin, {u"동전계수기:없음", u"동전계수기:CM-1(구형)", u"동전계수기:Cm-1(신형)"}));
    lines << QStringLiteral("동전계수기포트:") + QString::number(s.giSetCoinPortNo);
    add(Pick(s.giSetVan, {u"밴사업자: (주)엔씨밴", u"밴사업자: KICC", u"밴사업자: 금융결제원", u"밴사업자: 사용않함",
                          u"밴사업자: KMPOS", u"밴사업자: 스마트로", u"밴사업자: KS-NET", u"밴사업자: 스타밴",
                          u"밴사업자: KOCES", u"밴사업자: 나이스"}));
    lines << QStringLiteral("단말기번호:") + s.gsSetDanId;
    lines << QStringLiteral("스캐너셋팅:") + s.gsSetScan;
    lines << QStringLiteral("스캐너포트:") + QString::number(s.giSetScanPort);
    lines << QStringLiteral("사인패드사용여부:") + QString::number(s.giSetSignPad);
    lines << QStringLiteral("사인패드포트번호:") + QString::number(s.giSetSignPortNo);
    return lines;
}

QByteArray HardwareSettingsBytes()
{
    const QByteArray crlf("\r\n");
    QByteArray out;
    for (const QString& line : HardwareSettingsLines())
        out += ToCp949(line) + crlf;
    if (PosSettings.giSetDisp == 5) {
        for (int i = 0; i < 8; ++i)
            out += crlf;
    } else {
        out += crlf + crlf;
        out += QByteArray("\x1b\x64\x03", 3) + crlf;   // feed three lines
    }
    out += QByteArray("\x1b\x69", 2);                  // cut
    return out;
}

QString HardwarePrintPortName()
{
    const QString& port = PosSettings.gsSetPrnPort;
    return port + (port.startsWith(QStringLiteral("COM")) ? QStringLiteral(":9600,N,8,1") : QStringLiteral(":"));
}

void PrintHardwareSettings()
{
    const QByteArray bytes = HardwareSettingsBytes();
    std::unique_ptr<QIODevice> port = platform::OpenPortForOutput(HardwarePrintPortName(), PortMapFromSettings());
    platform::WriteAllAndClose(*port, bytes);
}
