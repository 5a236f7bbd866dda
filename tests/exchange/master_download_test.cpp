// The daily master download on real databases, both roads: tables renewed in order with their
// progress, customers under each road's rule, the month's TrsMast only, hostile text kept, dump
// files overwritten; and whatever fails (each statement and COMMIT in turn, the source unreadable
// at one table, the process killed at each table) every local table holds its old rows or its
// new ones, never none.
#include "support/kill_child.h"
#include "support/db_fixture.h"
#include "support/failure_box.h"
#include "support/sweep_slice.h"
#include "support/isolated_dirs.h"
#include "support/table_rows.h"
#include "support/test_values.h"
#include "support/paint_gaps.h"
#include "support/two_db_sweep.h"
#include "support/wait_for.h"
#include "support/word_index_rows.h"

#include "core/paths.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "db/table_copy.h"
#include "db/word_index.h"
#include "exchange/goods_renew.h"
#include "exchange/master_download.h"
#include "lookup/goods_help_query.h"
#include "core/settings_store.h"
#include "sale/frm_msg_cst.h"
#include "sale/login_sequence.h"
#include "sale/screen_commands.h"
#include "screen/modal_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

const QString kHostileName = QStringLiteral("O'Neil\t\"똠\"\\n; --\r\nDrop Table GdsCode");

// The tables the checks look at: their rows as text, sorted.
QStringList RowsOf(Connection& conn, const QString& table, const QString& columns = QStringLiteral("*"))
{
    QStringList rows;
    Recordset rs = conn.query(QStringLiteral("Select ") + columns + QStringLiteral(" From ") + table);
    for (; !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i)
            fields << (rs.isNull(i) ? QStringLiteral("<null>") : rs.getText(i));
        rows << fields.join(u'|');
    }
    rows.sort();
    return rows;
}

// A store's catalogue as few goods as show it: the renewal keeps its goods' forms from one goods on
// (2,000 again after).
struct KeptFormsFromOneGoods {
    KeptFormsFromOneGoods() { SetGoodsFormsFloor(1); }
    ~KeptFormsFromOneGoods() { SetGoodsFormsFloor(2000); }
    KeptFormsFromOneGoods(const KeptFormsFromOneGoods&) = delete;
    KeptFormsFromOneGoods& operator=(const KeptFormsFromOneGoods&) = delete;
};

class MasterDownloadTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mainText = makeDatabase();
        MainConn.open(mainText, ShareMode::Separate);
        PosConn.open(connText());
        CreateTables();
        CreateTrsMastLocalTable(QString(), 2107);
        CreateTrsMastLocalTable(QString(), 2106);
        QStringList tables = MasterTables(2107);
        for (const QString& t : tables.mid(0, 21))
            CreateCatalogueTable(MainConn, t, t);
        CreateCatalogueTable(MainConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"));
        CreateTrsMastTable(QString(), 2107);
        PosSettings.gsSetPosDB = connText();
        PosSettings.gsSetMainDB = mainText;
        PosOnLineMode = 1;

        SeedLocal();
        using testrows::InsertRow;
        // Today's masters.
        for (int key : {10, 11, 12})
            InsertRow(MainConn, u"GdsCode"_qs,
                      {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, key == 12 ? kHostileName : QStringLiteral("상품%1").arg(key)}});
        InsertRow(MainConn, u"LogOn"_qs, {{u"LogID"_qs, u"demo"_qs}});
        InsertRow(MainConn, u"LogOn"_qs, {{u"LogID"_qs, u"kim"_qs}});
        InsertRow(MainConn, u"BarCode"_qs, {{u"BarBarcode"_qs, u"8801"_qs}, {u"BarGdsKey"_qs, 10}});
        InsertRow(MainConn, u"TrsMast2107"_qs, u"TrsMast"_qs,
                  {{u"TmsYear"_qs, 2021}, {u"TmsMon"_qs, 7}, {u"TmsTrsKey"_qs, 50}, {u"TmsDate"_qs, u"20210714"_qs}});
        for (int key : {1, 2})
            InsertRow(MainConn, u"CstCode"_qs,
                      {{u"CcdKey"_qs, key}, {u"CcdNo"_qs, key}, {u"CcdName"_qs, QStringLiteral("고객%1").arg(key)}, {u"CcdTcnt"_qs, 4},
                       {u"CcdVelda"_qs, 5000}, {u"CcdJumsu"_qs, 50}});
    }
    // What yesterday's download left.
    void SeedLocal()
    {
        using testrows::InsertRow;
        for (const QString& t : {u"GdsCode"_qs, u"LogOn"_qs, u"ComCode"_qs, u"BarCode"_qs, u"TrsMast2107"_qs,
                                 u"TrsMast2106"_qs, u"CstCode"_qs})
            PosConn.execute(u"Delete From "_qs + t);
        for (int key : {1, 2})
            InsertRow(PosConn, u"GdsCode"_qs, {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, QStringLiteral("옛상품%1").arg(key)}});
        InsertRow(PosConn, u"LogOn"_qs, {{u"LogID"_qs, u"old"_qs}});
        InsertRow(PosConn, u"ComCode"_qs, {});
        InsertRow(PosConn, u"TrsMast2107"_qs, u"TrsMast"_qs, {{u"TmsYear"_qs, 2021}, {u"TmsMon"_qs, 7}, {u"TmsTrsKey"_qs, 5}});
        InsertRow(PosConn, u"TrsMast2106"_qs, u"TrsMast"_qs, {{u"TmsYear"_qs, 2021}, {u"TmsMon"_qs, 6}, {u"TmsTrsKey"_qs, 6}});
        InsertRow(PosConn, u"CstCode"_qs, {{u"CcdKey"_qs, 99}, {u"CcdName"_qs, u"옛고객"_qs}});
    }
    void TearDown() override
    {
        SetStatementHook({});
        DbTest::TearDown();
    }

    // Each checked table's rows before (old) and as the main database has them (new).
    struct Shot {
        std::map<QString, QStringList> rows;
        bool operator==(const Shot&) const = default;
    };
    QStringList Checked() { return MasterTables(2107) << u"CstCode"_qs << u"TrsMast2106"_qs; }
    QString ColumnsOf(const QString& table)
    {
        return table == u"CstCode" ? u"CcdKey, CcdName"_qs : u"*"_qs;
    }
    Shot Local()
    {
        Shot s;
        for (const QString& t : Checked())
            s.rows[t] = RowsOf(PosConn, t, ColumnsOf(t));
        return s;
    }
    // What a table holds after a download that renewed it.
    QStringList Renewed(const QString& table, const Shot& old)
    {
        if (table == u"TrsMast2106")
            return old.rows.at(table);
        return RowsOf(MainConn, table, ColumnsOf(table));
    }
    void ExpectEachOldOrNew(const Shot& old, const Shot& now)
    {
        for (const QString& t : Checked()) {
            const QStringList& rows = now.rows.at(t);
            EXPECT_TRUE(rows == old.rows.at(t) || rows == Renewed(t, old)) << t.toStdString() << ": " << rows.join(u';').toStdString();
        }
        // The goods the lookup finds through the word index are the goods there, old or new, once
        // the fill left after a download has run.
        FinishGoodsWordIndex(PosConn);
        EXPECT_EQ(GoodsWordIndexRows(PosConn), FreshGoodsWordIndexRows(PosConn));
    }
    int64_t CountOf(Connection& c, const QString& sql) { return c.query(sql).getInt64(0); }
    // The terminal on a SQLite file of its own, whatever the main runs on, its tables made empty.
    void OpenSqliteTerminal()
    {
        ConnParts l;
        l.driver = u"SQLite"_qs;
        QDir().mkpath(DataDir());
        l.database = QDir(DataDir()).filePath(u"terminal.db"_qs);
        PosConn.close();
        PosConn.open(MakeConnText(l));
        CreateTables();
        CreateTrsMastLocalTable(QString(), 2107);
        PosSettings.gsSetPosDB = MakeConnText(l);
    }

    MasterDownloadResult Run(bool direct, QStringList* shown = nullptr)
    {
        if (!direct)
            return DownloadMasterTables();
        return ReceiveCodeTables([&](const QString& table, int percent) {
            if (shown)
                *shown << QStringLiteral("%1 %2").arg(table).arg(percent);
        });
    }

    QString mainText;
    IsolatedDirs dirs;
};

TEST_P(MasterDownloadTest, BothRoadsRenewTheMastersInOrder)
{
    // The link's own way of freeing pages is the same after the goods' replacement as before.
    auto secureDelete = [&] { return isSqlite() ? PosConn.query(u"PRAGMA secure_delete"_qs).getInt(0) : 0; };
    const int secure = secureDelete();
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        const Shot old = Local();
        QStringList shown;
        const MasterDownloadResult r = Run(direct, &shown);
        EXPECT_TRUE(r.Ran);
        EXPECT_EQ(r.Failed, QStringList());
        QStringList order = MasterTables(2107);
        if (direct)
            order.insert(21, u"CstCode"_qs);
        else
            order << u"CstCode"_qs;
        EXPECT_EQ(r.Renewed, order);
        for (const QString& t : Checked())
            EXPECT_EQ(RowsOf(PosConn, t, ColumnsOf(t)), Renewed(t, old)) << t.toStdString();
        EXPECT_EQ(PosConn.query(u"Select GcdName From GdsCode Where GcdKey=12"_qs).getText(0), kHostileName);
        // The word index comes whole with the goods: the one a full fill from the new goods makes.
        EXPECT_FALSE(GoodsWordIndexFillPending(PosConn));
        EXPECT_EQ(GoodsWordIndexRows(PosConn), FreshGoodsWordIndexRows(PosConn));
        EXPECT_NE(GoodsWordIndexRows(PosConn).find("\ngram 품1|11"), std::string::npos);
        EXPECT_EQ(CountOf(PosConn, u"Select count(*) From CstCode Where CcdTcnt<>0 Or CcdTvelda<>0 Or CcdTjumsu<>0 "
                                   "Or CcdCnt<>0 Or CcdVelda<>0 Or CcdJumsu<>0"_qs),
                  0);
        EXPECT_EQ(PosConn.transDepth(), 0);
        EXPECT_EQ(secureDelete(), secure);
        if (direct) {
            ASSERT_EQ(shown.size(), 23);
            EXPECT_EQ(shown[0], u"ComCode 4"_qs);
            EXPECT_EQ(shown[2], u"ZevEnvironment 13"_qs);
            EXPECT_EQ(shown[21], u"CstCode 95"_qs);
            EXPECT_EQ(shown[22], u"TrsMast 100"_qs);
        } else {
            // No table goes to a file on the way.
            EXPECT_FALSE(QFile::exists(QDir(DataDir()).filePath(u"ZevBackup/GdsCode.txt"_qs)));
        }
        // The next day's run starts from yesterday's rows again.
        PosConn.execute(u"Delete From GdsCode"_qs);
        testrows::InsertRow(PosConn, u"GdsCode"_qs, {{u"GcdKey"_qs, 1}, {u"GcdNo"_qs, 1}});
    }
}

// The morning download of a catalogue that changed little: the terminal's goods become the main's
// and their word index stays whole through it (ready with the goods, no fill left for later),
// only the goods that differ written (a changed name, a size changed in case only, a price, an
// empty text become NULL and back, a goods gone, a new one); a catalogue new to the terminal comes
// with its index whole too.
TEST_P(MasterDownloadTest, AChangedLittleCatalogueKeepsTheIndexWholeWritingOnlyWhatChanged)
{
    {
        TransScope trans(MainConn);
        for (int key = 100; key < 1100; ++key)
            testrows::InsertRow(MainConn, u"GdsCode"_qs,
                                {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, QStringLiteral("고을 가정용 김치 %1").arg(key)},
                                 {u"GcdKyg"_qs, u"ea"_qs}, {u"GcdBarcode"_qs, QStringLiteral("880%1").arg(key)}});
        MainConn.execute(u"Update GdsCode Set GcdLabel='x' Where GcdKey=102"_qs);
        trans.commit();
    }
    // The goods the download writes on the terminal, as the engine's own trigger sees them.
    const QStringList counting =
        isSqlite() ? QStringList{u"CREATE TABLE IF NOT EXISTS GdsWrites (Op TEXT, K NUMERIC)"_qs,
                                 u"CREATE TRIGGER IF NOT EXISTS GdsWritesIn AFTER INSERT ON GdsCode BEGIN INSERT INTO GdsWrites VALUES ('i', new.GcdKey); END"_qs,
                                 u"CREATE TRIGGER IF NOT EXISTS GdsWritesOut AFTER DELETE ON GdsCode BEGIN INSERT INTO GdsWrites VALUES ('d', old.GcdKey); END"_qs,
                                 u"CREATE TRIGGER IF NOT EXISTS GdsWritesUp AFTER UPDATE ON GdsCode BEGIN INSERT INTO GdsWrites VALUES ('u', old.GcdKey); END"_qs}
                   : QStringList{u"CREATE TABLE IF NOT EXISTS GdsWrites (Op text, K numeric)"_qs,
                                 u"CREATE OR REPLACE FUNCTION GdsWritesNote() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                                 "IF TG_LEVEL = 'STATEMENT' THEN INSERT INTO GdsWrites VALUES ('t', NULL); "
                                 "ELSIF TG_OP = 'INSERT' THEN INSERT INTO GdsWrites VALUES ('i', NEW.GcdKey); "
                                 "ELSE INSERT INTO GdsWrites VALUES (lower(left(TG_OP, 1)), OLD.GcdKey); END IF; "
                                 "RETURN NULL; END $f$"_qs,
                                 u"CREATE OR REPLACE TRIGGER GdsWritesNote AFTER INSERT OR DELETE OR UPDATE ON GdsCode FOR EACH ROW "
                                 "EXECUTE FUNCTION GdsWritesNote()"_qs,
                                 u"CREATE OR REPLACE TRIGGER GdsWritesCut AFTER TRUNCATE ON GdsCode EXECUTE FUNCTION GdsWritesNote()"_qs};
    auto writes = [&] { return RowsOf(PosConn, u"GdsWrites"_qs, u"Op, K"_qs); };
    auto expectIndexWhole = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(RowsOf(PosConn, u"GdsCode"_qs), RowsOf(MainConn, u"GdsCode"_qs));
        EXPECT_FALSE(GoodsWordIndexFillPending(PosConn));
        EXPECT_TRUE(GoodsWordIndexWhole(PosConn));
        EXPECT_TRUE(GoodsWordTableReady(PosConn));
        EXPECT_EQ(GoodsWordIndexRows(PosConn), FreshGoodsWordIndexRows(PosConn));
    };
    int day = 0;
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        // A catalogue new to the terminal (yesterday's two goods gone).
        ASSERT_EQ(Run(direct).Failed, QStringList());
        expectIndexWhole("new catalogue");
        for (const QString& sql : counting)
            PosConn.execute(sql);
        PosConn.execute(u"DELETE FROM GdsWrites"_qs);
        ++day;
        MainConn.execute(u"Update GdsCode Set GcdName=? Where GcdKey=11"_qs, {QStringLiteral("숙성 묵은지 %1").arg(day)});
        MainConn.execute(u"Update GdsCode Set GcdKyg=? Where GcdKey=100"_qs, {day % 2 ? u"EA"_qs : u"ea"_qs});
        MainConn.execute(u"Update GdsCode Set GcdDanga=? Where GcdKey=101"_qs, {QStringLiteral("%1.5").arg(1000 + day)});
        MainConn.execute(day % 2 ? u"Update GdsCode Set GcdLabel='' Where GcdKey=102"_qs : u"Update GdsCode Set GcdLabel=NULL Where GcdKey=102"_qs);
        MainConn.execute(u"Delete From GdsCode Where GcdKey=?"_qs, {150 + day});
        testrows::InsertRow(MainConn, u"GdsCode"_qs, {{u"GcdKey"_qs, 5000 + day}, {u"GcdNo"_qs, 5000 + day}, {u"GcdName"_qs, u"햇반 210g"_qs}});
        ASSERT_EQ(Run(direct).Failed, QStringList());
        expectIndexWhole("changed little");
        const QStringList changed{u"11"_qs, u"100"_qs, u"101"_qs, u"102"_qs};
        QStringList want;
        for (const QString& k : changed)
            want << u"d|"_qs + k << u"i|"_qs + k;
        want << QStringLiteral("d|%1").arg(150 + day) << QStringLiteral("i|%1").arg(5000 + day);
        want.sort();
        EXPECT_EQ(writes(), want);
        GoodsSearchRequest r;
        r.SearchText = u"묵은"_qs;
        const GoodsStatement st = BuildGoodsQuery(r, PosConn.dialect(), GoodsWordTableReady(PosConn));
        EXPECT_EQ(PosConn.query(st.Sql, st.Args).getInt(0), 11);
        for (const QString& t : isSqlite() ? QStringList{u"GdsWritesIn"_qs, u"GdsWritesOut"_qs, u"GdsWritesUp"_qs}
                                           : QStringList{u"GdsWritesNote ON GdsCode"_qs, u"GdsWritesCut ON GdsCode"_qs})
            PosConn.execute(u"DROP TRIGGER IF EXISTS "_qs + t);
        PosConn.execute(u"DROP TABLE GdsWrites"_qs);
        // The next day starts from yesterday's two goods again.
        PosConn.execute(u"Delete From GdsCode"_qs);
        testrows::InsertRow(PosConn, u"GdsCode"_qs, {{u"GcdKey"_qs, 1}, {u"GcdNo"_qs, 1}});
    }
}

// The terminal's goods are read once: a renewal after one that compared them compares the main's
// with what that one kept, and a change to the terminal's goods made in any other way (a row
// written, added or deleted, the table made again) is still undone by the next download.
TEST_P(MasterDownloadTest, TheTerminalsGoodsAreReadOnceAndAChangeMadeElsewhereIsStillUndone)
{
    OpenSqliteTerminal();
    for (int key = 100; key < 112; ++key)
        testrows::InsertRow(MainConn, u"GdsCode"_qs, {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, QStringLiteral("햇살 두부 %1").arg(key)}});
    const KeptFormsFromOneGoods keptForms;
    QStringList localReads;
    SetStatementHook([&](const QString& sql) {
        if (sql == u"SELECT * FROM GdsCode")
            localReads << sql;
    });
    int day = 0;
    // A day's download, the main's goods changed a little; whether it read the terminal's goods.
    auto renew = [&](const char* what) {
        SCOPED_TRACE(what);
        ++day;
        MainConn.execute(u"Update GdsCode Set GcdName=? Where GcdKey=?"_qs, {QStringLiteral("햇살 두부 %1일").arg(day), 100 + day % 6});
        localReads.clear();
        EXPECT_EQ(Run(false).Failed, QStringList());
        EXPECT_EQ(RowsOf(PosConn, u"GdsCode"_qs), RowsOf(MainConn, u"GdsCode"_qs));
        EXPECT_TRUE(GoodsWordIndexWhole(PosConn));
        EXPECT_FALSE(GoodsWordIndexFillPending(PosConn));
        EXPECT_EQ(GoodsWordIndexRows(PosConn), FreshGoodsWordIndexRows(PosConn));
        return !localReads.isEmpty();
    };
    renew("a new catalogue");
    // A PostgreSQL main's row versions are kept from the first day: its goods are not read.
    EXPECT_EQ(renew("the first compared"), isSqlite());
    EXPECT_FALSE(renew("the next compared")) << "the terminal's goods read again";
    for (const char* elsewhere : {"Update GdsCode Set GcdName='바뀐 이름' Where GcdKey=110", "Delete From GdsCode Where GcdKey=111",
                                  "Insert Into GdsCode (GcdKey, GcdNo, GcdName) Values (999, 999, '끼어든 상품')", "Drop Table GdsCode"}) {
        PosConn.execute(QString::fromUtf8(elsewhere));
        if (QByteArrayView(elsewhere).startsWith("Drop"))
            CreateCatalogueTable(PosConn, u"GdsCode"_qs, u"GdsCode"_qs);
        renew(elsewhere);
    }
    renew("the first compared after the table was made again");
    EXPECT_FALSE(renew("the next compared after the table was made again")) << "the terminal's goods read again";
}

// From a PostgreSQL main the goods whose row version is unchanged are not read: a change to the
// main's table that gives every goods another reading without a new version of any (a column made
// again with a default, the table rewritten or its type changed) has them all read and written
// again, and the terminal ends as a whole download would leave it.
TEST_P(MasterDownloadTest, AMainsGoodsReadByVersionFollowEveryChangeOfTheirTable)
{
    if (isSqlite())
        GTEST_SKIP() << "row versions are read from a PostgreSQL main";
    OpenSqliteTerminal();
    const KeptFormsFromOneGoods keptForms;
    // Enough goods that one changed is read by its key.
    {
        TransScope trans(MainConn);
        for (int key = 100; key < 140; ++key)
            testrows::InsertRow(MainConn, u"GdsCode"_qs,
                                {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, QStringLiteral("햇살 두부 %1").arg(key)},
                                 {u"GcdLabel"_qs, u"라벨"_qs}, {u"GcdKyg"_qs, u"ea"_qs}});
        trans.commit();
    }
    QStringList byKey;
    SetStatementHook([&](const QString& sql) {
        if (sql.startsWith(u"SELECT * FROM ("_qs))
            byKey << sql;
    });
    struct Day {
        QStringList change;
        bool readByKey;   // the changed goods read by their keys, not the whole table
    };
    const Day days[] = {
        {{}, false},
        {{u"Update GdsCode Set GcdKyg='EA' Where GcdKey=101"_qs}, true},
        {{u"Update GdsCode Set GcdLabel=NULL Where GcdKey=102"_qs}, true},
        // A day without a change keeps the versions for the next.
        {{}, false},
        {{u"Update GdsCode Set GcdName='두부 한 모' Where GcdKey=104"_qs}, true},
        // No row written: every one reads '새 라벨' from the column's default.
        {{u"Alter Table GdsCode Drop Column GcdLabel"_qs, u"Alter Table GdsCode Add Column GcdLabel citext Default '새 라벨'"_qs}, false},
        {{u"Update GdsCode Set GcdDanga=1500.5 Where GcdKey=103"_qs}, true},
        {{u"Vacuum Full GdsCode"_qs}, false},
        {{u"Alter Table GdsCode Alter Column GcdDanga Type numeric(19,0)"_qs}, false},
    };
    for (const Day& day : days) {
        SCOPED_TRACE(day.change.join(u';').toStdString());
        for (const QString& sql : day.change)
            MainConn.execute(sql);
        byKey.clear();
        ASSERT_EQ(Run(false).Failed, QStringList());
        // By name: the main's GcdLabel comes last once made again.
        const QString columns = u"GcdKey, GcdNo, GcdName, GcdKyg, GcdLabel, GcdDanga, GcdBarcode"_qs;
        EXPECT_EQ(RowsOf(PosConn, u"GdsCode"_qs, columns), RowsOf(MainConn, u"GdsCode"_qs, columns));
        EXPECT_EQ(byKey.size(), day.readByKey ? 1 : 0) << byKey.join(u'\n').toStdString();
        EXPECT_TRUE(GoodsWordIndexWhole(PosConn));
        EXPECT_EQ(GoodsWordIndexRows(PosConn), FreshGoodsWordIndexRows(PosConn));
    }
}

// A terminal keeps its own SQLite file whatever its main runs on: by either road each value lands
// there as the main holds it, a number as a number (whole or not), a text that reads like a number
// as that text.
TEST_P(MasterDownloadTest, EachValueReachesTheTerminalsFileAsTheMainHoldsIt)
{
    OpenSqliteTerminal();
    struct Case {
        int key;
        QString name, barcode;
        QString danga;   // as decimal text: the money column's own reading
        int boxSel;
        QString expected;   // GcdKey, GcdName, GcdBarcode, GcdDanga, GcdPBoxsel: each typeof:value
    };
    const Case cases[] = {
        {21, u"0012"_qs, u"0012"_qs, u"1500"_qs, 7, u"integer:21 text:0012 text:0012 integer:1500 integer:7"_qs},
        {22, u"1e3"_qs, u"880 1"_qs, u"1234.5"_qs, -1, u"integer:22 text:1e3 text:880 1 real:1234.5 integer:-1"_qs},
        {23, u""_qs, u"-0"_qs, u"-0.0001"_qs, 0, u"integer:23 text: text:-0 real:-0.0001 integer:0"_qs},
        {24, u"고을 가정용 김치 \\N"_qs, u"\\t"_qs, u"0"_qs, 2147483647,
         u"integer:24 text:고을 가정용 김치 \\N text:\\t integer:0 integer:2147483647"_qs},
        {25, u" 2 \b\f\v"_qs, u"9"_qs, u"99999999.9999"_qs, 1, u"integer:25 text: 2 \b\f\v text:9 real:99999999.9999 integer:1"_qs},
    };
    MainConn.execute(u"Delete From GdsCode"_qs);
    for (const Case& c : cases) {
        testrows::InsertRow(MainConn, u"GdsCode"_qs,
                            {{u"GcdKey"_qs, c.key}, {u"GcdNo"_qs, c.key}, {u"GcdName"_qs, c.name}, {u"GcdBarcode"_qs, c.barcode},
                             {u"GcdPBoxsel"_qs, c.boxSel}});
        MainConn.execute(u"Update GdsCode Set GcdDanga=? Where GcdKey=?"_qs, {c.danga, c.key});
    }
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        PosConn.execute(u"Delete From GdsCode"_qs);
        const MasterDownloadResult r = Run(direct);
        EXPECT_EQ(r.Failed, QStringList());
        Recordset rs = PosConn.query(
            u"Select typeof(GcdKey) || ':' || GcdKey || ' ' || typeof(GcdName) || ':' || GcdName || ' ' || typeof(GcdBarcode) "
            "|| ':' || GcdBarcode || ' ' || typeof(GcdDanga) || ':' || GcdDanga || ' ' || typeof(GcdPBoxsel) || ':' || GcdPBoxsel "
            "From GdsCode Order By GcdKey"_qs);
        for (const Case& c : cases) {
            ASSERT_FALSE(rs.eof()) << c.key;
            EXPECT_EQ(rs.getText(0).toStdString(), c.expected.toStdString());
            rs.moveNext();
        }
        EXPECT_TRUE(rs.eof());
    }
}

// No file decides whether a table is renewed: a dump folder that cannot be made or written, or a
// dump's name taken by a folder, renews every table as usual; the files earlier versions left are
// removed (nothing read them), anything else in the folder stays.
TEST_P(MasterDownloadTest, NoDumpFileDecidesWhetherATableIsRenewed)
{
    const QString folder = QDir(DataDir()).filePath(u"ZevBackup"_qs);
    const QString other = QDir(folder).filePath(u"OneMoaError20210715.Txt"_qs);
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"the folder's name taken by a file",
         [&] {
             QDir(folder).removeRecursively();
             ASSERT_TRUE(QDir().mkpath(DataDir()));
             QFile f(folder);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        {"yesterday's dumps, one name taken by a folder",
         [&] {
             QFile::remove(folder);
             ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(u"LogOn.txt"_qs)));
             for (const QString& f : {u"GdsCode.txt"_qs, u"TrsMast2107.txt"_qs, other}) {
                 QFile file(QDir(folder).filePath(f));
                 ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                 file.write("1\t2\n");
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        SeedLocal();
        const Shot old = Local();
        const MasterDownloadResult r = DownloadMasterTables();
        EXPECT_EQ(r.Failed, QStringList());
        for (const QString& t : Checked())
            EXPECT_EQ(RowsOf(PosConn, t, ColumnsOf(t)), Renewed(t, old)) << t.toStdString();
        EXPECT_EQ(PosConn.transDepth(), 0);
        if (QFileInfo(folder).isDir()) {
            EXPECT_FALSE(QFile::exists(QDir(folder).filePath(u"GdsCode.txt"_qs)));
            EXPECT_FALSE(QFile::exists(QDir(folder).filePath(u"TrsMast2107.txt"_qs)));
            EXPECT_TRUE(QFile::exists(other));
        }
    }
}

// The goods lookup's word index follows the goods each road brings, whole as the goods come: the
// new names are found through it as the plain scan finds them.
TEST_P(MasterDownloadTest, GoodsWordIndexFollowsEachRoad)
{
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        ASSERT_EQ(Run(direct).Failed, QStringList());
        GoodsSearchRequest r;
        auto keys = [&](bool indexed) {
            QList<int> out;
            const GoodsStatement st = BuildGoodsQuery(r, PosConn.dialect(), indexed && GoodsWordTableReady(PosConn));
            for (Recordset rs = PosConn.query(st.Sql, st.Args); !rs.eof(); rs.moveNext())
                out << rs.getInt(0);
            return out;
        };
        {
            EXPECT_FALSE(GoodsWordIndexFillPending(PosConn));
            EXPECT_TRUE(GoodsWordTableReady(PosConn));
            EXPECT_GT(CountOf(PosConn, u"Select count(*) From "_qs + kGoodsGramTable), 0);
            r.SearchText = u"상품1"_qs;
            r.SearchMode = 0;
            EXPECT_EQ(keys(true), (QList<int>{10, 11}));
            EXPECT_EQ(keys(false), (QList<int>{10, 11}));
            // Words too short for a trigram go through the gram table, which follows the goods too.
            for (const auto& [word, want] : {std::pair{u"품1"_qs, QList<int>{10, 11}}, std::pair{u"똠"_qs, QList<int>{12}},
                                             std::pair{u"옛"_qs, QList<int>{}}}) {
                r.SearchText = word;
                EXPECT_EQ(keys(true), want) << word.toStdString();
                EXPECT_EQ(keys(false), want) << word.toStdString();
            }
        }
        EXPECT_EQ(GoodsWordIndexRows(PosConn), FreshGoodsWordIndexRows(PosConn));
        PosConn.execute(u"Delete From GdsCode"_qs);
        testrows::InsertRow(PosConn, u"GdsCode"_qs, {{u"GcdKey"_qs, 1}, {u"GcdNo"_qs, 1}, {u"GcdName"_qs, u"옛상품1"_qs}});
    }
}

TEST_P(MasterDownloadTest, CustomersFollowEachRoadsRule)
{
    PosConn.execute(u"Update CstCode Set CcdVelda=500"_qs);
    // Dumps: a terminal holding totals of its own keeps its customers; the masters are renewed.
    MasterDownloadResult r = DownloadMasterTables();
    EXPECT_EQ(r.Failed, QStringList());
    EXPECT_EQ(RowsOf(PosConn, u"CstCode"_qs, u"CcdKey, CcdVelda"_qs), (QStringList{u"99|500"_qs}));
    EXPECT_EQ(CountOf(PosConn, u"Select count(*) From LogOn"_qs), 2);
    // The direct road always replaces them.
    r = ReceiveCodeTables();
    EXPECT_EQ(r.Failed, QStringList());
    EXPECT_EQ(RowsOf(PosConn, u"CstCode"_qs, u"CcdKey"_qs), (QStringList{u"1"_qs, u"2"_qs}));
    // No customer on the main database: the local table ends empty.
    MainConn.execute(u"Delete From CstCode"_qs);
    EXPECT_EQ(DownloadMasterTables().Failed, QStringList());
    EXPECT_EQ(CountOf(PosConn, u"Select count(*) From CstCode"_qs), 0);
}

TEST_P(MasterDownloadTest, EmptySettingTouchesNothingAndNoStatementCarriesTheLogin)
{
    for (bool direct : {false, true}) {
        PosSettings.gsSetPosDB.clear();
        const Shot old = Local();
        EXPECT_FALSE(Run(direct).Ran);
        EXPECT_EQ(Local(), old);
        PosSettings.gsSetPosDB = connText();
    }
    if (!isPostgres())
        return;
    // A password holding "=" and a quote reaches the server whole, and never a statement.
    MainConn.execute(u"Create Role dlw Login Password 'pw=4711''x'"_qs);
    MainConn.execute(u"Grant All On Schema public To dlw"_qs);
    MainConn.execute(u"Grant Select On All Tables In Schema public To dlw"_qs);
    ConnParts p = ParseConnText(mainText);
    p.uid = u"dlw"_qs;
    p.pwd = u"pw=4711'x"_qs;
    PosSettings.gsSetMainDB = MakeConnText(p);
    QStringList sent;
    SetStatementHook([&](const QString& sql) { sent << sql; });
    for (bool direct : {false, true})
        EXPECT_EQ(Run(direct).Failed, QStringList());
    SetStatementHook({});
    for (const QString& sql : sent)
        EXPECT_FALSE(sql.contains(u"4711"_qs)) << sql.toStdString();
    MainConn.execute(u"Drop Owned By dlw"_qs);
    MainConn.execute(u"Drop Role dlw"_qs);
}

TEST_P(MasterDownloadTest, UnreadableSourceTableKeepsItsOldRowsAndIsTold)
{
    MainConn.execute(u"Drop Table GdsCode"_qs);
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        const Shot old = Local();
        const MasterDownloadResult r = Run(direct);
        ASSERT_EQ(r.Failed.size(), 1);
        EXPECT_TRUE(r.Failed[0].startsWith(u"GdsCode: "_qs));
        EXPECT_EQ(RowsOf(PosConn, u"GdsCode"_qs), old.rows.at(u"GdsCode"_qs));
        // Dumps go on with the other tables; the direct copy stops at the failing one.
        EXPECT_EQ(CountOf(PosConn, u"Select count(*) From BarCode"_qs), direct ? 0 : 1);
        EXPECT_EQ(PosConn.transDepth(), 0);
        FailureLog log;
        ShowMasterDownloadNotice(r);
        ASSERT_FALSE(services.msg.boxes.empty());
        EXPECT_EQ(services.msg.boxes.back().style, platform::vbCritical);
        // The table and the engine's words are kept for support, under the box's reference.
        ExpectFailureBox(services.msg.boxes.back(), log.text(), u"GdsCode: "_qs, u"전송오류!!"_qs);
        EXPECT_TRUE(services.msg.boxes.back().text.startsWith(u"코드 수신 실패: 받지 못한 자료 1가지는"_qs));
        PosConn.execute(u"Delete From BarCode"_qs);
    }
    // The main database out of reach: one line says so, and nothing is touched.
    PosSettings.gsSetMainDB = u"server=127.0.0.1:1;driver={PostgreSQL};uid=x;pwd=y;database=z"_qs;
    for (bool direct : {false, true}) {
        const Shot old = Local();
        const MasterDownloadResult r = Run(direct);
        ASSERT_EQ(r.Failed.size(), 1);
        EXPECT_EQ(Local(), old);
    }
}

// The main database's GdsCode made again as the back office may have it: columns in another
// order, one left out, one added.
void RebuildMainGdsCode(bool reversed, const QString& leaveOut, const QString& added)
{
    const db::TableDef* def = db::FindTableDef(u"GdsCode");
    QStringList columns;
    for (const db::ColumnDef& c : def->columns)
        if (leaveOut.compare(QLatin1String(c.name), Qt::CaseInsensitive) != 0)
            columns << QLatin1String(c.name) + u' ' + db::ColumnTypeSql(c, MainConn.engine());
    if (reversed)
        std::reverse(columns.begin(), columns.end());
    if (!added.isEmpty())
        columns << added + u" INT"_qs;
    MainConn.execute(u"Drop Table GdsCode"_qs);
    MainConn.execute(u"Create Table GdsCode ("_qs + columns.join(u", "_qs) + u')');
}

TEST_P(MasterDownloadTest, SourceColumnsAreMatchedByName)
{
    struct Case {
        const char* name;
        bool reversed;
        QString leaveOut;    // a column the main table lacks
        QString added;       // a column only the main table has
        bool renewed;
    };
    const Case cases[] = {
        {"same columns in another order", true, {}, {}, true},
        {"a column only on main", true, {}, u"GcdBackOffice"_qs, false},
        {"a column only locally", true, u"GcdKyg"_qs, {}, false},
    };
    const QString shown = u"GcdKey, GcdNo, GcdName, GcdDanga, GcdSaleDanga, GcdTax"_qs;
    for (const Case& c : cases) {
        RebuildMainGdsCode(c.reversed, c.leaveOut, c.added);
        for (int key : {10, 11})
            testrows::InsertRow(MainConn, u"GdsCode"_qs,
                                {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key + 1000}, {u"GcdName"_qs, QStringLiteral("상품%1").arg(key)},
                                 {u"GcdDanga"_qs, key * 100}, {u"GcdSaleDanga"_qs, key * 150}, {u"GcdTax"_qs, 1}});
        for (bool direct : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (direct ? ", direct" : ", dumps"));
            SeedLocal();
            const QStringList old = RowsOf(PosConn, u"GdsCode"_qs, shown);
            const MasterDownloadResult r = Run(direct);
            EXPECT_EQ(PosConn.transDepth(), 0);
            if (c.renewed) {
                EXPECT_EQ(r.Failed, QStringList());
                const QStringList main = RowsOf(MainConn, u"GdsCode"_qs, shown);
                EXPECT_EQ(main.size(), 2);
                EXPECT_TRUE(main.value(0).startsWith(u"10|1010|상품10|1000"_qs)) << main.value(0).toStdString();
                EXPECT_EQ(RowsOf(PosConn, u"GdsCode"_qs, shown), main);
                continue;
            }
            ASSERT_EQ(r.Failed.size(), 1);
            EXPECT_TRUE(r.Failed[0].startsWith(u"GdsCode: "_qs)) << r.Failed[0].toStdString();
            const QString missing = c.leaveOut.isEmpty() ? c.added : c.leaveOut;
            EXPECT_TRUE(r.Failed[0].contains(missing, Qt::CaseInsensitive)) << r.Failed[0].toStdString();
            EXPECT_EQ(RowsOf(PosConn, u"GdsCode"_qs, shown), old);
            if (!direct) {
                EXPECT_TRUE(r.Renewed.contains(u"BarCode"_qs));
            }
        }
    }
}

// Every statement and COMMIT of a whole download failed in turn, on both roads.
TEST_P(MasterDownloadTest, EachStatementFailedInTurnLeavesOldOrNewRows)
{
    const SweepSlice slice;
    int step = 0;   // numbered over both roads
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        // Each transaction statement, and every other statement the first time its text goes
        // out (the rows' inserts differ only in their values).
        QStringList sent;
        SetStatementHook([&](const QString& sql) { sent << sql.simplified(); });
        Run(direct);
        SetStatementHook({});
        std::vector<int> failing;
        // Catalogue look-ups fail like any read before them: they are left out.
        static const QRegularExpression catalogue(QStringLiteral("information_schema|sqlite_master|pg_|PRAGMA|1=0"),
                                                  QRegularExpression::CaseInsensitiveOption);
        for (int i = 0; i < sent.size(); ++i)
            if (sent[i].startsWith(u"BEGIN"_qs, Qt::CaseInsensitive) || sent[i].startsWith(u"COMMIT"_qs, Qt::CaseInsensitive)
                || (sent.indexOf(sent[i]) == i && !catalogue.match(sent[i]).hasMatch()))
                failing.push_back(i + 1);
        ASSERT_GT(failing.size(), 40u);
        for (int nth : failing) {
            if (!slice.takes(++step))
                continue;
            SCOPED_TRACE(nth);
            SeedLocal();
            const Shot old = Local();
            int seen = 0;
            SetStatementHook([&](const QString&) {
                if (++seen == nth)
                    throw PosError(-1, QStringLiteral("장애 %1").arg(nth));
            });
            const MasterDownloadResult r = Run(direct);
            SetStatementHook({});
            EXPECT_EQ(PosConn.transDepth(), 0);
            ExpectEachOldOrNew(old, Local());
            if (HasFailure())
                break;
            EXPECT_TRUE(r.Failed.size() <= (direct ? 1 : 23));
        }
    }
}

TEST_P(MasterDownloadTest, CodeReceiveWindowShowsEachTableAndCloses)
{
    frmMsgReceive w;
    EXPECT_EQ(w.DspTitleLbl->text(), u"* 코드 데이타 불러 오는 중 *"_qs);
    EXPECT_EQ(w.Label1->text(), u"= 잠시 대기 ="_qs);
    w.Form_Activate();
    EXPECT_EQ(w.MsgTextLbl->text(), u"TrsMast"_qs);
    EXPECT_EQ(w.ProgressBar1->value(), 100);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(CountOf(PosConn, u"Select count(*) From GdsCode"_qs), 3);
    EXPECT_TRUE(services.msg.boxes.empty());
}

// Adds n goods and n customers to the main database, keys from 1000.
void AddMainRows(Connection& main, int n)
{
    TransScope t(main);
    for (int i = 0; i < n; ++i) {
        testrows::InsertRow(main, u"GdsCode"_qs, {{u"GcdKey"_qs, 1000 + i}, {u"GcdNo"_qs, 1000 + i}, {u"GcdName"_qs, QStringLiteral("상품%1").arg(i)}});
        testrows::InsertRow(main, u"CstCode"_qs, {{u"CcdKey"_qs, 1000 + i}, {u"CcdNo"_qs, 1000 + i}, {u"CcdName"_qs, QStringLiteral("고객%1").arg(i)}});
    }
    t.commit();
}

// Each road paints (or reports, for its caller to paint) within a few thousand rows, inside the
// large tables and the customers too, never one report a table; "CC"'s window included.
TEST_P(MasterDownloadTest, EveryRoadPaintsWithinAFewThousandRows)
{
    const int n = 5000;
    AddMainRows(MainConn, n);
    const int bound = int(kCopyProgressRows) + 40;   // a table's rows, and the statements around them
    PaintGaps gaps;
    // The direct road tells the rows so far inside a table, the bar moving on.
    QStringList shown;
    EXPECT_EQ(Run(true, &shown).Failed, QStringList());
    EXPECT_EQ(CountOf(PosConn, u"Select count(*) From GdsCode"_qs), n + 3);
    EXPECT_EQ(shown.filter(QRegularExpression(u"^GdsCode \\d+/5003 (2[6-9]|30)$"_qs)).size(), 2) << shown.join(u',').toStdString();
    EXPECT_EQ(shown.filter(QRegularExpression(u"^CstCode \\d+/5002 (9[5-9]|100)$"_qs)).size(), 2) << shown.join(u',').toStdString();

    // The dump road, its reports counted as its callers paint at each; inside the large tables
    // they count the rows so far too (of yesterday's where the terminal held fewer: past them, the
    // rows alone), as the login's label and "CC"'s panel show them.
    SeedLocal();
    gaps.start();
    QStringList dumped;
    DownloadMasterTables([&](const QString& text, int) {
        gaps.painted();
        dumped << text;
    });
    gaps.stop();
    EXPECT_EQ(dumped.filter(QRegularExpression(u"^GdsCode \\d+(/\\d+)?$"_qs)).size(), 2) << dumped.join(u',').toStdString();
    EXPECT_EQ(dumped.filter(QRegularExpression(u"^CstCode \\d+(/\\d+)?$"_qs)).size(), 2) << dumped.join(u',').toStdString();
    RecordProperty("dump_road_longest_statements", gaps.longest);
    RecordProperty("dump_road_longest_ms", int(gaps.longestMs));
    EXPECT_LE(gaps.longest, bound);
    EXPECT_GE(gaps.paints, 2 * n / int(kCopyProgressRows) + 22);

    // "CC" by the direct road: the window itself, shown, counted as it paints.
    SeedLocal();
    frmMsgReceive w;
    PaintCounter counter(gaps);
    w.ProgressBar1->installEventFilter(&counter);
    gaps.start();
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.result() == QDialog::Accepted; }, 120000));
    gaps.stop();
    RecordProperty("direct_road_paints", gaps.paints);
    RecordProperty("direct_road_longest_statements", gaps.longest);
    RecordProperty("direct_road_longest_ms", int(gaps.longestMs));
    EXPECT_LE(gaps.longest, bound);
    EXPECT_GE(gaps.paints, 2 * n / int(kCopyProgressRows));
    EXPECT_EQ(CountOf(PosConn, u"Select count(*) From CstCode"_qs), n + 2);
}

// The login's bar goes by the rows the terminal holds of each table (yesterday's): a morning's
// download no longer counts the main's goods before it reads them (65-300 ms of it at 50,000
// goods). Only a table the terminal holds empty is counted on the main; either way the bar moves
// forward only and ends full.
TEST_P(MasterDownloadTest, TheLoginsBarCountsOnTheMainOnlyTheTablesTheTerminalHoldsEmpty)
{
    AddMainRows(MainConn, 30);
    const QRegularExpression mainCount(u"\\(Select count\\(\\*\\) From (\\w+)\\)"_qs);
    for (bool goodsHeld : {true, false}) {
        SCOPED_TRACE(goodsHeld ? "yesterday's goods held" : "no goods held");
        SeedLocal();   // two goods, a logon, no barcodes
        if (!goodsHeld)
            PosConn.execute(u"Delete From GdsCode"_qs);
        QStringList counted;
        SetStatementHook([&](const QString& sql) {
            for (auto m = mainCount.globalMatch(sql); m.hasNext();)
                counted << m.next().captured(1);
        });
        std::vector<int> percents;
        const MasterDownloadResult r = DownloadMasterTables([&](const QString&, int percent) { percents.push_back(percent); });
        SetStatementHook({});
        EXPECT_EQ(r.Failed, QStringList());
        EXPECT_EQ(counted.contains(u"GdsCode"_qs), !goodsHeld) << counted.join(u',').toStdString();
        EXPECT_TRUE(counted.contains(u"BarCode"_qs)) << counted.join(u',').toStdString();
        EXPECT_FALSE(counted.contains(u"LogOn"_qs)) << counted.join(u',').toStdString();
        ASSERT_FALSE(percents.empty());
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(percents.back(), 100);
        EXPECT_EQ(CountOf(PosConn, u"Select count(*) From GdsCode"_qs), CountOf(MainConn, u"Select count(*) From GdsCode"_qs));
    }
}

// A statement that runs long inside a wait (the goods' word index filled in one statement takes
// seconds at a large store) lets the wait's window paint: both roads keep a paint watch on the
// terminal's file through their statements, and under the watch a long statement makes the paints
// the window asked for. Paints are counted, not time.
TEST_P(MasterDownloadTest, ALongStatementInsideADownloadLetsItsWindowPaint)
{
    if (!isSqlite())
        GTEST_SKIP() << "the watch is on a terminal's SQLite file";
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        SeedLocal();
        int fills = 0, unwatched = 0;
        SetStatementHook([&](const QString& sql) {
            if (!sql.contains(u"INSERT INTO GdsCodeGrams"_qs, Qt::CaseInsensitive))
                return;
            ++fills;
            unwatched += !PaintsThroughStatements::On(PosConn);
        });
        EXPECT_EQ(Run(direct).Failed, QStringList());
        SetStatementHook({});
        EXPECT_GT(fills, 0);
        EXPECT_EQ(unwatched, 0);
        EXPECT_FALSE(PaintsThroughStatements::On(PosConn));
    }
    // Under the watch, a window that asked for a paint before a long statement is painted inside it.
    // A label (a bar's new value paints at once, a label's new text when the window may paint).
    QLabel label;
    label.show();
    ASSERT_TRUE(WaitFor([&] { return label.isVisible(); }));
    QCoreApplication::processEvents();
    bool inside = false;
    int paintsInside = 0;
    struct Counter : QObject {
        bool& inside;
        int& paints;
        Counter(bool& i, int& p) : inside(i), paints(p) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += inside && e->type() == QEvent::Paint;
            return false;
        }
    } counter(inside, paintsInside);
    label.installEventFilter(&counter);
    const QString longStatement = u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000) SELECT count(*) FROM c"_qs;
    SetStatementHook([&](const QString& sql) {
        if (sql == longStatement) {
            label.setText(u"GdsCode"_qs);
            inside = true;
        }
    });
    {
        const PaintsThroughStatements watch(PosConn);
        EXPECT_EQ(PosConn.query(longStatement).getInt64(0), 2000000);
        inside = false;
    }
    SetStatementHook({});
    EXPECT_GE(paintsInside, 1);
}

// On a PostgreSQL terminal no statement of a download was watched: its renewals and the index's
// fill held the window as long as the server took. Both roads keep a watch on the terminal's link
// on either engine, and no statement to a server holds the thread until its answer.
TEST_P(MasterDownloadTest, EveryStatementOfADownloadLetsItsWindowPaintOnEitherEngine)
{
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        SeedLocal();
        int inserts = 0, unwatched = 0;
        const int unpainted = PaintsThroughStatements::UnpaintedStatements();
        SetStatementHook([&](const QString& sql) {
            if (!sql.simplified().startsWith(u"Insert Into"_qs, Qt::CaseInsensitive))
                return;
            ++inserts;
            unwatched += !PaintsThroughStatements::On(PosConn);
        });
        EXPECT_EQ(Run(direct).Failed, QStringList());
        SetStatementHook({});
        EXPECT_GT(inserts, 0);
        EXPECT_EQ(unwatched, 0);
        EXPECT_EQ(PaintsThroughStatements::UnpaintedStatements() - unpainted, 0);
        EXPECT_FALSE(PaintsThroughStatements::On(PosConn));
    }
    // From a PostgreSQL main to a terminal's file that keeps the goods' versions: the versions and
    // the changed goods are read painted too.
    if (isSqlite())
        return;
    OpenSqliteTerminal();
    const KeptFormsFromOneGoods keptForms;
    for (int day = 0; day < 2; ++day) {
        SCOPED_TRACE(day);
        MainConn.execute(u"Update GdsCode Set GcdName=? Where GcdKey=11"_qs, {QStringLiteral("숙성 묵은지 %1").arg(day)});
        const int unpainted = PaintsThroughStatements::UnpaintedStatements();
        EXPECT_EQ(Run(false).Failed, QStringList());
        EXPECT_EQ(PaintsThroughStatements::UnpaintedStatements() - unpainted, 0);
    }
}

// A large table's COMMIT synced the log and copied it into the file on the event loop, a second
// and more at 50,000 goods: inside a download the commits do neither (the copy runs apart), and
// the download ends with the log emptied into the file and the link's own settings back.
TEST_P(MasterDownloadTest, ADownloadsCommitsLeaveTheDiskToACopyApartAndEndWithTheLogEmpty)
{
    if (!isSqlite())
        GTEST_SKIP() << "the write-ahead log is SQLite's";
    AddMainRows(MainConn, 300);
    const QString wal = SqliteFilePath(ParseConnText(connText()).database) + u"-wal"_qs;
    auto asked = [] {
        return PosConn.query(u"PRAGMA synchronous"_qs).getText(0) + u' ' + PosConn.query(u"PRAGMA wal_autocheckpoint"_qs).getText(0);
    };
    const QString before = asked();
    ASSERT_EQ(before, u"2 1000"_qs);   // FULL, the engine's own checkpoint
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        SeedLocal();
        QStringList atCommits;
        bool asking = false;
        SetStatementHook([&](const QString& sql) {
            if (asking || sql != u"COMMIT")
                return;
            asking = true;
            atCommits << asked();
            asking = false;
        });
        EXPECT_EQ(Run(direct).Failed, QStringList());
        SetStatementHook({});
        ASSERT_FALSE(atCommits.isEmpty());
        EXPECT_EQ(atCommits.filter(u"0 0"_qs).size(), atCommits.size()) << atCommits.join(u',').toStdString();
        EXPECT_EQ(asked(), before);
        EXPECT_EQ(QFileInfo(wal).size(), 0);
        EXPECT_EQ(CountOf(PosConn, u"Select count(*) From GdsCode"_qs), CountOf(MainConn, u"Select count(*) From GdsCode"_qs));
    }
}

// The main read in one snapshot: goods a back office adds while the earlier tables load come with
// their barcodes and partner prices at the next download, never the barcodes and prices alone.
TEST_P(MasterDownloadTest, GoodsAddedMeanwhileNeverComeWithoutTheirGoods)
{
    Connection writer;
    writer.open(mainText, ShareMode::Separate);
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        SeedLocal();
        const int key = direct ? 78 : 77;
        bool written = false;
        SetStatementHook([&](const QString& sql) {
            // The goods are in; the barcodes are about to be read.
            if (written || !sql.simplified().startsWith(u"Select * From BarCode"_qs, Qt::CaseInsensitive))
                return;
            written = true;   // the writer's own statements pass through here too
            TransScope t(writer);
            testrows::InsertRow(writer, u"GdsCode"_qs, {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, u"새상품"_qs}});
            testrows::InsertRow(writer, u"BarCode"_qs, {{u"BarBarcode"_qs, QStringLiteral("88%1").arg(key)}, {u"BarGdsKey"_qs, key}});
            testrows::InsertRow(writer, u"TrsPris"_qs, {{u"TpsTrsKey"_qs, 50}, {u"TpsGdsKey"_qs, key}});
            t.commit();
        });
        const MasterDownloadResult r = Run(direct);
        SetStatementHook({});
        ASSERT_TRUE(written);
        EXPECT_EQ(r.Failed, QStringList());
        const SqlArgs k{key};
        EXPECT_EQ(PosConn.query(u"Select count(*) From GdsCode Where GcdKey=?"_qs, k).getInt64(0), 0);
        EXPECT_EQ(PosConn.query(u"Select count(*) From BarCode Where BarGdsKey=?"_qs, k).getInt64(0), 0);
        EXPECT_EQ(PosConn.query(u"Select count(*) From TrsPris Where TpsGdsKey=?"_qs, k).getInt64(0), 0);
        // The next download brings the three together.
        EXPECT_EQ(Run(direct).Failed, QStringList());
        EXPECT_EQ(PosConn.query(u"Select count(*) From GdsCode Where GcdKey=?"_qs, k).getInt64(0), 1);
        EXPECT_EQ(PosConn.query(u"Select count(*) From BarCode Where BarGdsKey=?"_qs, k).getInt64(0), 1);
        EXPECT_EQ(PosConn.query(u"Select count(*) From TrsPris Where TpsGdsKey=?"_qs, k).getInt64(0), 1);
    }
}

// A replacement rolled back (as on a full disk) gives its room back: the terminal file's
// write-ahead log is empty after the download, by either road.
TEST_P(MasterDownloadTest, ARolledBackReplacementGivesItsRoomBack)
{
    if (!isSqlite())
        GTEST_SKIP() << "the write-ahead log is SQLite's";
    AddMainRows(MainConn, 3000);
    const QString wal = SqliteFilePath(ParseConnText(connText()).database) + u"-wal"_qs;
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        SeedLocal();
        // A small page cache spills the goods' rows into the log before the failure, as a large
        // table does.
        PosConn.execute(u"PRAGMA cache_size=5"_qs);
        int goods = 0;
        SetStatementHook([&](const QString& sql) {
            // The goods' rows go in directly or through the renewal's load table.
            const QString st = sql.simplified();
            if ((st.startsWith(u"Insert Into GdsCode "_qs, Qt::CaseInsensitive)
                 || st.startsWith(u"Insert Into GdsCodeLoad"_qs, Qt::CaseInsensitive))
                && ++goods == 2900)
                throw PosError(13, u"database or disk is full"_qs);
        });
        const MasterDownloadResult r = Run(direct);
        SetStatementHook({});
        ASSERT_FALSE(r.Failed.isEmpty());
        EXPECT_TRUE(r.Failed[0].startsWith(u"GdsCode: "_qs)) << r.Failed[0].toStdString();
        EXPECT_EQ(CountOf(PosConn, u"Select count(*) From GdsCode"_qs), 2);
        EXPECT_EQ(QFileInfo(wal).size(), 0);
    }
    PosConn.execute(u"PRAGMA cache_size=-2000"_qs);
}

// The download's commits on the terminal's file do not wait for the disk: its end puts them all
// there (the log checkpointed) before the day can be stamped, whether the download was whole or
// not, and the link's sales after it wait for the disk again.
TEST_P(MasterDownloadTest, TheDownloadsCommitsReachTheDiskAtItsEndAndTheSalesAfterWaitForIt)
{
    OpenSqliteTerminal();
    const QString wal = QDir(DataDir()).filePath(u"terminal.db-wal"_qs);
    const int checkpoint = PosConn.query(u"PRAGMA wal_autocheckpoint"_qs).getInt(0);
    for (bool direct : {false, true})
        for (bool whole : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(direct ? u"direct" : u"dumps", whole ? u"whole" : u"a table missing on the main").toStdString());
            if (!whole)
                MainConn.execute(u"Drop Table LogOn"_qs);
            QStringList commits;
            bool asking = false;
            SetStatementHook([&](const QString& sql) {
                if (asking || !sql.simplified().startsWith(u"COMMIT"_qs, Qt::CaseInsensitive))
                    return;
                asking = true;
                commits << PosConn.query(u"PRAGMA synchronous"_qs).getText(0);
                asking = false;
            });
            const MasterDownloadResult r = Run(direct);
            SetStatementHook({});
            EXPECT_EQ(r.Failed.isEmpty(), whole);
            EXPECT_FALSE(commits.isEmpty());
            EXPECT_EQ(commits.filter(u"0"_qs).size(), commits.size()) << commits.join(u' ').toStdString();
            EXPECT_EQ(QFileInfo(wal).size(), 0);
            EXPECT_EQ(PosConn.query(u"PRAGMA synchronous"_qs).getInt(0), 2);
            EXPECT_EQ(PosConn.query(u"PRAGMA wal_autocheckpoint"_qs).getInt(0), checkpoint);
            if (!whole)
                CreateCatalogueTable(MainConn, u"LogOn"_qs, u"LogOn"_qs);
        }
}

// As a cashier meets it: "CC" on the sales screen, Yes, and the masters are today's, by either road.
TEST_P(MasterDownloadTest, CodeReceiveRenewsTheMastersByEitherRoad)
{
    RegisterCodeReceiveWindow();
    for (int16_t road : {0, 1}) {
        SCOPED_TRACE(road);
        SeedLocal();
        PosSettings.giSetCcBcp = road;
        PosSettings.gsCodeDate.clear();
        services.msg.answers = {platform::vbYes};
        services.msg.boxes.clear();
        EXPECT_EQ(CodeReceive(nullptr), CodeReceiveOutcome::Received);
        ASSERT_EQ(services.msg.boxes.size(), 2u);
        EXPECT_EQ(services.msg.boxes[0].text, u"* 코드 수신작업을 할까요 ?"_qs);
        // The wait ends with a line saying it is done.
        EXPECT_EQ(services.msg.boxes[1].text, u"코드 수신을 마쳤습니다."_qs);
        EXPECT_EQ(services.msg.boxes[1].title, u"코드수신"_qs);
        EXPECT_EQ(PosSettings.gsCodeDate, u"20210715"_qs);
        EXPECT_EQ(GetSetting(u"gsCodeDate"_qs), u"20210715"_qs);
        EXPECT_EQ(RowsOf(PosConn, u"LogOn"_qs, u"LogID"_qs), (QStringList{u"demo"_qs, u"kim"_qs}));
        EXPECT_EQ(CountOf(PosConn, u"Select count(*) From GdsCode"_qs), 3);
    }
    RegisterModalWindow(QStringLiteral("frmMsgReceive"), {});
}

// A download that keeps old rows says the next login takes it again: so it must. Whether the day
// was marked before (the morning's login) or not, it is left unmarked and the next login is due.
TEST_P(MasterDownloadTest, CodeReceiveThatFailsLeavesTheDayForTheNextLogin)
{
    RegisterCodeReceiveWindow();
    MainConn.execute(u"Drop Table LogOn"_qs);
    for (int16_t road : {0, 1}) {
        SCOPED_TRACE(road);
        SeedLocal();
        PosSettings.giSetCcBcp = road;
        PosSettings.gsCodeDate = u"20210715"_qs;
        services.msg.boxes.clear();
        services.msg.answers = {platform::vbYes};
        EXPECT_EQ(CodeReceive(nullptr), CodeReceiveOutcome::Received);
        ASSERT_EQ(services.msg.boxes.size(), 2u);
        EXPECT_TRUE(services.msg.boxes[1].text.contains(u"다음 로그인 때 다시 받습니다"_qs)) << services.msg.boxes[1].text.toStdString();
        EXPECT_EQ(PosSettings.gsCodeDate, QString());
        EXPECT_EQ(GetSetting(u"gsCodeDate"_qs), QString());
        EXPECT_TRUE(DailyDownloadDue(platform::Today()));
        EXPECT_EQ(RowsOf(PosConn, u"LogOn"_qs, u"LogID"_qs), QStringList{u"old"_qs});
    }
    RegisterModalWindow(QStringLiteral("frmMsgReceive"), {});
}

// ---- The download killed at each table ----

// Runs in a child process: one download on the parent's databases, SIGKILLed when the insert of
// the table named by ZEVPOS_MASTER_KILL_TABLE (its first row) is about to go out; without a table,
// when the statement numbered ZEVPOS_MASTER_KILL_AT is (0: each one listed as "STMT n sql").
TEST(MasterDownloadKillChild, OneDownload)
{
    const QString mainText = qEnvironmentVariable("ZEVPOS_MASTER_MAIN");
    if (mainText.isEmpty())
        GTEST_SKIP() << "run by MasterDownloadTest.KilledAtEachTable";
    IsolatedDirs dirs;
    platform::ScriptedServices services;
    const QString local = qEnvironmentVariable("ZEVPOS_MASTER_LOCAL");
    MainConn.open(mainText, ShareMode::Separate);
    PosConn.open(local, ShareMode::Separate);
    PosOnLineMode = 1;
    PosSettings.gsSetMainDB = mainText;
    PosSettings.gsSetPosDB = local;
    const QString table = qEnvironmentVariable("ZEVPOS_MASTER_KILL_TABLE");
    const QString needle = u"Insert Into "_qs + table + u' ';
    const int killAt = ServeKillRuns(u"ZEVPOS_MASTER"_qs);
    int seen = 0;
    SetStatementHook([&](const QString& sql) {
        if (!table.isEmpty()) {
            if (sql.simplified().startsWith(needle.simplified() + u' ', Qt::CaseInsensitive))
                std::raise(SIGKILL);
            return;
        }
        if (++seen == killAt)
            std::raise(SIGKILL);
        if (killAt == 0)
            std::printf("STMT %d %s\n", seen, sql.simplified().toUtf8().constData());
    });
    if (qEnvironmentVariableIntValue("ZEVPOS_MASTER_DIRECT") == 1)
        ReceiveCodeTables();
    else
        DownloadMasterTables();
    SetStatementHook({});
    std::fflush(stdout);
}

TEST_P(MasterDownloadTest, KilledAtEachTableLeavesOldOrNewRows)
{
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "dumps");
        for (const QString& table : QStringList{u"LogOn"_qs, u"GdsCode"_qs, u"BarCode"_qs,
                                                u"TrsMast2107"_qs, u"CstCode"_qs}) {
            SCOPED_TRACE(table.toStdString());
            SeedLocal();
            const Shot old = Local();
            MainConn.close();
            PosConn.close();
            const auto p = StartChildTest(u"MasterDownloadKillChild.OneDownload"_qs,
                                          {{u"ZEVPOS_MASTER_MAIN"_qs, mainText},
                                           {u"ZEVPOS_MASTER_LOCAL"_qs, connText()},
                                           {u"ZEVPOS_MASTER_KILL_TABLE"_qs, table},
                                           {u"ZEVPOS_MASTER_DIRECT"_qs, direct ? u"1"_qs : u"0"_qs}});
            ASSERT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << "the child was not killed";
            MainConn.open(mainText, ShareMode::Separate);
            PosConn.open(connText());
            const Shot now = Local();
            ExpectEachOldOrNew(old, now);
            // The table it was killed in still holds its old rows.
            EXPECT_EQ(now.rows.at(table), old.rows.at(table));
        }
    }
}

// The dump road under the one sweep of every write across two databases: whatever stops the
// download, each local table holds its old rows or the main database's, never a mix or twice
// over, and the next download leaves every table with the main database's rows.
TEST_P(MasterDownloadTest, TwoDatabaseSweep)
{
    Shot old;
    twodb::Path p;
    p.arrange = [&] {
        SeedLocal();
        old = Local();
    };
    p.act = [&] { DownloadMasterTables(); };
    p.nextTry = [&](bool) {
        EXPECT_EQ(PosConn.transDepth(), 0);
        ExpectEachOldOrNew(old, Local());   // what the run itself left
        EXPECT_EQ(DownloadMasterTables().Failed, QStringList());
    };
    p.check = [&](const std::string&) {
        for (const QString& t : Checked())
            EXPECT_EQ(RowsOf(PosConn, t, ColumnsOf(t)), Renewed(t, old)) << t.toStdString();
    };
    p.killChild = u"MasterDownloadKillChild.OneDownload"_qs;
    p.killPrefix = u"ZEVPOS_MASTER"_qs;
    // A catalogue look-up fails or stops like any read before it, and a table's later rows go in by
    // the insert its first row took: the same statements the failure sweep of each road leaves out.
    p.passOver = [](const QStringList& sent, int n) {
        static const QRegularExpression catalogue(QStringLiteral("information_schema|sqlite_master|pg_|PRAGMA|1=0"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const QString& sql = sent[n - 1];
        if (sql.startsWith(u"BEGIN"_qs, Qt::CaseInsensitive) || sql.startsWith(u"COMMIT"_qs, Qt::CaseInsensitive))
            return false;
        return sent.indexOf(sql) != n - 1 || catalogue.match(sql).hasMatch();
    };
    twodb::Sweep("master download", p);
}

ZEVPOS_DB_TEST(MasterDownloadTest);

} // namespace
