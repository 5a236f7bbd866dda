// The login's routines without the window: device ports, terminal address, the download rule,
// the user check, the audit row, the one-copy lock and the hardware settings printout.
#include "login_support.h"

#include "core/cp949.h"
#include "db/month_tables.h"
#include "slips/audit_records.h"
#include "support/env_var.h"
#include "support/read_all.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks each login routine by setting the process-wide state it reads, calling it, and comparing
// what it returns or leaves behind. The first group needs no database: it fills PosSettings and
// its neighbours by hand. The second group opens MainConn on the store its fixture prepared,
// because the user check and the audit row go through that connection. Both fixtures reset the
// shared state before and after a test, so no test may count on values left by another.
class LoginRoutinesTest : public LoginWindowTest {};

// A port number set for the display replaces the model's own port but not its settings: model 1
// gives port 6, and with port 7 configured it gives 7. The two are decided separately, so unknown
// model 6 with port 5 takes the port and keeps "x". With no display even a configured port is
// ignored, and 9 stays.
TEST_F(LoginRoutinesTest, DevicePortsByModelAndDisplay)
{
    struct Case {
        int16_t pos, disp, disPort;
        int16_t wantPort;
        const char* wantSettings;
    };
    // Starting from port 9 with settings "x": an unknown model and "no display" leave both.
    const Case cases[] = {
        {0, 1, 0, 2, "9600,n,8,1"}, {0, 5, 0, 3, "9600,n,8,1"}, {1, 1, 0, 6, "9600,n,8,1"},
        {2, 1, 0, 4, "9600,n,8,1"}, {3, 2, 0, 4, "9600,n,8,1"}, {4, 3, 0, 6, "9600,n,8,1"},
        {5, 1, 0, 4, "9600,n,8,1"}, {6, 1, 0, 9, "x"},          {1, 1, 7, 7, "9600,n,8,1"},
        {6, 1, 5, 5, "x"},          {1, 0, 7, 9, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pos " << c.pos << " disp " << c.disp << " port " << c.disPort);
        // Seeded again for each row, because some rows expect the old values to survive. Without
        // this the row for model 6 with port 5 would find "9600,n,8,1" left by the row before it,
        // not "x".
        DisplayPortNo = 9;
        DisplayPortSettings = QStringLiteral("x");
        PosSettings.giSetPos = c.pos;
        PosSettings.giSetDisp = c.disp;
        PosSettings.giSetDisPortNo = c.disPort;
        PosSettings.giSetScanPort = 4;
        PosSettings.gsSetScan = QStringLiteral("19200,N,8,1");
        SetLoginDevicePorts();
        EXPECT_EQ(DisplayPortNo, c.wantPort);
        EXPECT_EQ(DisplayPortSettings, QString::fromLatin1(c.wantSettings));
        // The scanner's port and settings are copied as configured in every row, also where the
        // display is left alone.
        EXPECT_EQ(ScanPortNo, 4);
        EXPECT_EQ(ScanPortSettings, QStringLiteral("19200,N,8,1"));
    }
}

// The sum has to be made in a type wider than the 16-bit terminal number. 32757 + 10 = 32767 is
// the last result that fits; 32758 + 10 must print as 32768, where a 16-bit sum would turn
// negative. The result is not held to the range of an address part either: -32768 gives -32758.
TEST_F(LoginRoutinesTest, TerminalAddressAddsTenWithoutWrapping)
{
    struct Case {
        int16_t posNo;
        const char* address;
    } cases[] = {
        {1, "192.168.0.11"},
        {0, "192.168.0.10"},
        {-10, "192.168.0.0"},
        {-32768, "192.168.0.-32758"},
        {32757, "192.168.0.32767"},
        {32758, "192.168.0.32768"},
        {32767, "192.168.0.32777"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posNo);
        EXPECT_EQ(MakePosPcIp(c.posNo), QString::fromLatin1(c.address));
    }
}

TEST_F(LoginRoutinesTest, DailyDownloadRule)
{
    // The code date is compared as yyyymmdd text, so this day is "20210715". The first row meets
    // every condition with no earlier run, the second shows that yesterday's run does not count,
    // and each later row breaks a single condition.
    const QDate today(2021, 7, 15);
    struct Case {
        int16_t ccNot;
        const char* codeDate;
        int16_t mode;
        const char* mainDb;
        bool due;
    };
    const Case cases[] = {
        {0, "", 1, "main", true},
        {0, "20210714", 1, "main", true},
        {0, "20210715", 1, "main", false},   // already run today
        {1, "", 1, "main", false},           // switched off
        {0, "", 2, "main", false},           // offline
        {0, "", 1, "local", false},          // main and local are one database
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeDate);
        PosSettings.giSetCcNot = c.ccNot;
        PosSettings.gsCodeDate = QString::fromLatin1(c.codeDate);
        PosSettings.gsSetMainDB = QString::fromLatin1(c.mainDb);
        PosSettings.gsSetPosDB = QStringLiteral("local");
        PosOnLineMode = c.mode;
        EXPECT_EQ(DailyDownloadDue(today), c.due);
    }
}

TEST_F(LoginRoutinesTest, OneRunningCopyPerSettingsFolder)
{
    EXPECT_TRUE(ClaimSingleInstance());
    EXPECT_TRUE(ClaimSingleInstance());   // the holder asking again
    // A second lock object on the same path plays the other copy. Its refusal also proves that the
    // claim locks this very file, in the test's own settings folder. The zero timeout makes it
    // answer at once, without waiting for the holder.
    QLockFile other(dirs.filePath(QStringLiteral("config/zevpos.lock")));
    EXPECT_FALSE(other.tryLock(0));
    ReleaseSingleInstance();
    EXPECT_TRUE(other.tryLock(0));
    // Now the roles are swapped: while the other object holds the file the claim must fail, and
    // once that is unlocked the same call succeeds.
    EXPECT_FALSE(ClaimSingleInstance());
    other.unlock();
    EXPECT_TRUE(ClaimSingleInstance());

    // A lock file left by a copy that ended without removing it (a crash, a power cut) holds
    // nothing: the next start takes it.
    ReleaseSingleInstance();
    QFile left(dirs.filePath(QStringLiteral("config/zevpos.lock")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    // Process id, application name and host name, one to a line, as QLockFile writes them. No
    // process holds the file, so the text alone must not block the claim.
    left.write("4242\nzevpos\nelsewhere\n");
    left.close();
    EXPECT_TRUE(ClaimSingleInstance());
    // Taking over the leftover file must give a real lock, one that shuts out others.
    EXPECT_FALSE(other.tryLock(0));
}

// The four device ports are all different, 3 to 6, so a line that printed another device's port
// would show up in the comparison.
void SetHardware()
{
    PosSettings.gsSetMainDB = QStringLiteral("server=srv;driver={PostgreSQL};uid=sa;pwd=topsecret;database=pos");
    PosSettings.gsSetPosDB = QStringLiteral("driver={SQLite};uid=;pwd=local9;database=/var/pos.db");
    PosSettings.giSetPosNo = 7;
    PosSettings.giSetPos = 1;
    PosSettings.giSetKey = 2;
    PosSettings.giSetPrint = 2;
    PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
    PosSettings.giSetDisp = 1;
    PosSettings.giSetDisPortNo = 3;
    PosSettings.giSetCoin = 2;
    PosSettings.giSetCoinPortNo = 4;
    PosSettings.giSetVan = 10;   // outside the list: no line
    PosSettings.gsSetDanId = QStringLiteral("1234567890");
    PosSettings.gsSetScan = QStringLiteral("9600,N,8,1");
    PosSettings.giSetScanPort = 5;
    PosSettings.giSetSignPad = 1;
    PosSettings.giSetSignPortNo = 6;
}

// The whole list is compared, so the order of the lines and the absence of one for giSetVan count
// as much as the texts. The terminal number is padded to four digits, 7 becoming 0007, and an
// empty pwd would not show here since both connection texts carry one.
TEST_F(LoginRoutinesTest, HardwareSettingsPrintoutLines)
{
    SetHardware();
    const QStringList want = {
        QStringLiteral("server=srv;driver={PostgreSQL};uid=sa;pwd=****;database=pos"),
        QStringLiteral("driver={SQLite};uid=;pwd=****;database=/var/pos.db"),
        QStringLiteral("계산대 번호:0007"),
        QStringLiteral("포스기종:TPS-57II"),
        QStringLiteral("키보드종류:삼성-80키"),
        QStringLiteral("프린터기종:TMU-T88II"),
        QStringLiteral("프린터포트:LPT1"),
        QStringLiteral("디스플레이:CD-7220"),
        QStringLiteral("디스플레이포트:3"),
        QStringLiteral("동전계수기:Cm-1(신형)"),
        QStringLiteral("동전계수기포트:4"),
        QStringLiteral("단말기번호:1234567890"),
        QStringLiteral("스캐너셋팅:9600,N,8,1"),
        QStringLiteral("스캐너포트:5"),
        QStringLiteral("사인패드사용여부:1"),
        QStringLiteral("사인패드포트번호:6"),
    };
    EXPECT_EQ(HardwareSettingsLines(), want);
    // Searches every line, not just the two connection texts, so a password is still caught if the
    // expected list is ever changed to match a wrong printout.
    for (const QString& line : HardwareSettingsLines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("topsecret")));
        EXPECT_FALSE(line.contains(QStringLiteral("local9")));
    }
}

TEST_F(LoginRoutinesTest, HardwareSettingsPrintoutEnding)
{
    SetHardware();
    QByteArray body;
    for (const QString& line : HardwareSettingsLines())
        body += ToCp949(line) + "\r\n";
    // The length is given as 7: three bytes of feed command, two of line end, and the two that
    // close both forms of the printout.
    EXPECT_EQ(HardwareSettingsBytes(), body + "\r\n\r\n" + QByteArray("\x1b\x64\x03\r\n\x1b\x69", 7));

    PosSettings.giSetDisp = 5;   // LCD monitor: eight blank lines instead of the feed command
    // The body is built anew because the display model is itself one of the printed lines; the old
    // body would no longer match.
    body.clear();
    for (const QString& line : HardwareSettingsLines())
        body += ToCp949(line) + "\r\n";
    EXPECT_EQ(HardwareSettingsBytes(), body + QByteArray("\r\n").repeated(8) + QByteArray("\x1b\x69", 2));
}

TEST_F(LoginRoutinesTest, HardwarePrintPortNames)
{
    PosSettings.gsSetPrnPort = QStringLiteral("COM2");
    EXPECT_EQ(HardwarePrintPortName(), QStringLiteral("COM2:9600,N,8,1"));
    PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
    EXPECT_EQ(HardwarePrintPortName(), QStringLiteral("LPT1:"));
}

TEST_F(LoginRoutinesTest, HardwarePrintoutReachesThePrinterPort)
{
    SetHardware();
    const QString file = dirs.filePath(QStringLiteral("lpt1.out"));
    {
        // Sends LPT1, the port SetHardware chose, to a file the test can read. The inner block
        // limits the variable to the print itself.
        EnvVar lpt("ZEVPOS_PORT_LPT1", file);
        PrintHardwareSettings();
    }
    EXPECT_EQ(ReadAll(file), HardwareSettingsBytes());
}

// ---- On a database ----

class LoginUserCheckTest : public LoginDbTest {};

// Person key 7 in the login row leads to the PsnCode row with number 101, while PosNo comes from
// the settings and not from the database.
TEST_P(LoginUserCheckTest, FindsTheCashierWithTheirPersonRow)
{
    MainConn.open(mainText);
    PosSettings.giSetPosNo = 3;
    ASSERT_TRUE(CheckLoginUser(QStringLiteral("demo"), QStringLiteral("1234")));
    EXPECT_EQ(LoginUser.LogID, QStringLiteral("demo"));
    EXPECT_EQ(LoginUser.LogPwd, QStringLiteral("1234"));
    EXPECT_EQ(LoginUser.LogPsnKey, Currency::fromInt(7));
    EXPECT_EQ(LoginUser.PcdNo, Currency::fromInt(101));
    EXPECT_EQ(LoginUser.PcdName, QStringLiteral("김하나"));
    EXPECT_EQ(LoginUser.PcdMbTele, QStringLiteral("010-1234-5678"));
    EXPECT_EQ(LoginUser.PosNo, 3);

    // A login without a person row still qualifies, with no name and person number 0.
    ClearLoginUser();
    ASSERT_TRUE(CheckLoginUser(QStringLiteral("nobody"), QStringLiteral("0000")));
    // The key comes from the login row, so 99 is kept though no person has it. Clearing LoginUser
    // beforehand rules out a number or name left from the first cashier.
    EXPECT_EQ(LoginUser.LogPsnKey, Currency::fromInt(99));
    EXPECT_EQ(LoginUser.PcdNo, Currency());
    EXPECT_EQ(LoginUser.PcdName, QString());
}

TEST_P(LoginUserCheckTest, ComparesAsTheServerDid)
{
    MainConn.open(mainText);
    // Letter case and trailing blanks do not count; anything else does.
    EXPECT_TRUE(CheckLoginUser(QStringLiteral("DEMO"), QStringLiteral("1234")));
    // Blanks are forgiven at the end of both boxes, but a leading one makes a different id, and a
    // longer password is no match for its first four characters.
    EXPECT_TRUE(CheckLoginUser(QStringLiteral("demo  "), QStringLiteral("1234 ")));
    EXPECT_FALSE(CheckLoginUser(QStringLiteral("demo"), QStringLiteral("12345")));
    EXPECT_FALSE(CheckLoginUser(QStringLiteral(" demo"), QStringLiteral("1234")));
    EXPECT_FALSE(CheckLoginUser(QString(), QString()));
}

TEST_P(LoginUserCheckTest, TypedQuotesNeverOpenTheDoor)
{
    MainConn.open(mainText);
    // Pasted into the statement between quotes, these texts would change its condition: the first
    // would read LogPwd='' OR '1'='1'. They have to be compared as plain values, which match no
    // row.
    const std::pair<const char*, const char*> attempts[] = {
        {"demo", "' OR '1'='1"},
        {"' OR ''='", "' OR ''='"},
        {"demo'--", "x"},
        {"demo", "x' OR LogID='demo"},
    };
    for (auto [id, pwd] : attempts) {
        ClearLoginUser();
        EXPECT_FALSE(CheckLoginUser(QString::fromLatin1(id), QString::fromLatin1(pwd))) << id << " / " << pwd;
        // A refused check must leave LoginUser empty, as the clearing before each attempt left it.
        EXPECT_TRUE(LoginUser.LogID.isEmpty());
    }
}

TEST_P(LoginUserCheckTest, LoginRowsOfOneSecondNumberFromZero)
{
    MainConn.open(mainText);
    PosConn.open(localText);
    const QDate today = services.clock.today();
    // Two digits of the year, then the month: 2021 % 100 * 100 + 7 = 2107. The same number names
    // the table created here and the one read below.
    const int16_t yymm = int16_t(today.year() % 100 * 100 + today.month());
    CreatePosLogsTable(QString(), yymm, 0);
    PosSettings.giSetPosNo = 3;
    LoginUser.LogPsnKey = Currency::fromInt(7);
    // The work date is set a day behind the clock, so that PlgDate, taken from the clock, and
    // PlgSetDate, taken from the work date, cannot be mistaken for each other.
    WorkDate = {2021, 7, 14};
    WriteLoginLog(1, 91, QString(), QString(), QString());
    // The same call at the same clock time: only PlgSeq can tell the two rows apart, so it has to
    // move from 0 to 1.
    WriteLoginLog(1, 91, QString(), QString(), QString());
    Recordset rs = MainConn.query(QStringLiteral("Select PlgSeq, PlgSel, PlgNo, PlgPosNo, PlgPsnKey, PlgDate, PlgTime, "
                                                 "PlgSetDate, PlgText1, PlgSss1 From PosLogs")
                                  + MonthSuffix(yymm) + QStringLiteral(" Order By PlgSeq"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.getInt(QStringLiteral("PlgSeq")), 0);
    EXPECT_EQ(rs.getInt(QStringLiteral("PlgSel")), 91);
    EXPECT_EQ(rs.getInt(QStringLiteral("PlgNo")), 1);
    EXPECT_EQ(rs.getInt(QStringLiteral("PlgPosNo")), 3);
    EXPECT_EQ(rs.getMoney(QStringLiteral("PlgPsnKey")), Currency::fromInt(7));
    EXPECT_EQ(rs.getText(QStringLiteral("PlgDate")).trimmed(), QStringLiteral("20210715"));
    EXPECT_EQ(rs.getText(QStringLiteral("PlgTime")).trimmed(), QStringLiteral("103000"));
    EXPECT_EQ(rs.getText(QStringLiteral("PlgSetDate")).trimmed(), QStringLiteral("20210714"));
    EXPECT_EQ(rs.getText(QStringLiteral("PlgText1")), QString());
    EXPECT_EQ(rs.getInt(QStringLiteral("PlgSss1")), 0);
    rs.moveNext();
    EXPECT_EQ(rs.getInt(QStringLiteral("PlgSeq")), 1);
}

ZEVPOS_DB_TEST(LoginUserCheckTest);

} // namespace
