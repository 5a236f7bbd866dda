// The stored receipt file on both set-ups: a card sale's file against its golden file, the file's
// name and folder, a failed write that leaves no partial file, and the explicit reprints that find
// the file under either online/offline digit, rebuild the receipt, or say that there is none.
#include "support/test_paths.h"
#include "print/receipt_fixture.h"

#include "print/receipt_file.h"
#include "print/receipt_reprint.h"
#include "screen/screen_state.h"
#include "slips/tender_values.h"
#include "support/env_var.h"
#include "support/read_all.h"
#include "support/test_values.h"
#include "support/failure_box.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kDate = QStringLiteral("20210715");

// A golden file is kept as UTF-8 text with LF line ends for reading; the stored file is its code
// page 949 form with CR LF.
QByteArray Golden(const QString& name)
{
    QByteArray text = ReadAll(TestSourceDir() + QStringLiteral("/tests/print/golden/") + name);
    EXPECT_FALSE(text.isEmpty()) << name.toStdString();
    return ToCp949(QString::fromUtf8(text).replace(u'\n', QStringLiteral("\r\n")));
}

class ReceiptFileTest : public ReceiptSlipTest {
protected:
    void TearDown() override
    {
        SetReceiptFileWriteFault(0);
        ReceiptSlipTest::TearDown();
    }

    int16_t digit() const { return offline() ? 2 : 1; }
    QString fileOf(int32_t no, int16_t d = 0) const { return ReceiptFilePath(kDate, d ? d : digit(), no); }

    // A card sale with a company-use part and an own gift certificate, by a member customer who
    // also has a membership and took a cash receipt: every part that the file shows differently.
    int32_t CardSale(int16_t simulated = 0)
    {
        PosSettings.giSetVan = 2;
        PosSettings.giSetJunPrnNone = 1;
        FillSale();
        PanChitRow& c = PanChitRec;
        c.PctCstKey = Currency::fromInt(55);
        c.PctCard = Currency::fromInt(3000);
        c.PctCSobi = Currency::fromInt(1000);
        c.PctCardNo = QStringLiteral("9410123456781234");
        c.PctCmitNo = QStringLiteral("30012345");
        c.PctCmitDate = kDate;
        c.PctGamyNo = QStringLiteral("987654321");
        c.PctCdComName = S("젤다카드");
        c.PctCdGubun = QStringLiteral("00");
        PanListRow& l = PanListRec;
        l.PclSss1 = 200;
        l.PclSss2 = 1;
        l.PclGum01 = Currency::fromInt(30);
        l.PclGum03 = Currency::fromInt(530);
        l.PclJaSangPum = Currency::fromInt(1000);
        l.PclSss5 = simulated;
        Line(1, 101, 5, 1000, 5000);
        Totals(5000, 4545, 455, 0, 5000, 0);
        c.PctMoney = Currency();
        ReadCurrentCstRec(MainConn.query(QStringLiteral("SELECT * FROM CstCode WHERE CcdKey=55")));
        OneMoaMember.OneMoaPersonName = S("원모아");
        OneMoaMember.OneMoaUsingPoint = Currency::fromInt(1500);
        SlipMessage1 = S("  정상승인  ");
        CashReceiptPrintInfo = {QStringLiteral("01012345678"), QStringLiteral("123456789")};
        return Write();
    }

    // A cash sale of one line.
    int32_t CashSale(int amount = 1000)
    {
        FillSale();
        Line(1, 101, 1, amount, amount);
        Totals(amount, amount * 10 / 11, amount - amount * 10 / 11, 0, amount, 0);
        return Write();
    }

    static void ExpectGolden(const QByteArray& actual, const QString& name)
    {
        const QByteArray want = Golden(name);
        if (actual == want)
            return;
        // What was written, in the golden file's own form, to compare by eye.
        const QString path = QDir::temp().filePath(QStringLiteral("zevpos-") + name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(FromCp949(actual).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8());
        ADD_FAILURE() << "the stored file differs from " << name.toStdString() << "; written to " << path.toStdString();
        EXPECT_EQ(Lines(FromCp949(actual)), Lines(FromCp949(want)));
    }
};

TEST_P(ReceiptFileTest, CardSaleWithTwoCopiesMatchesItsGoldenFile)
{
    const int32_t no = CardSale();
    ASSERT_EQ(PrintReceiptFile(kDate, no, kReceiptSale, 0), ReceiptFileOutcome::Written);
    EXPECT_TRUE(services.msg.boxes.empty());
    const QString golden = offline() ? QStringLiteral("card_sale_two_copies_offline.txt")
                                     : QStringLiteral("card_sale_two_copies.txt");
    const QByteArray written = ReadAll(fileOf(no));
    ExpectGolden(written, golden);

    // Reloaded from the database (a reprint's kind aside) the file is the same receipt.
    ClearSaleRecords();
    ASSERT_EQ(PrintReceiptFile(kDate, no, kReceiptSale, 1), ReceiptFileOutcome::Written);
    EXPECT_EQ(ReadAll(fileOf(no)), written);

    // Sent to the printer: each copy's identification number is followed by its barcode.
    ReprintReceiptFileTo(sink, fileOf(no), 0, {true, 0});
    EXPECT_EQ(sink.bytes.count(kBarcodeHead + char(0x48) + char(14) + "21071500000120\r\n"), 2);
    EXPECT_TRUE(sink.bytes.startsWith(offline() ? QByteArray("\x1b\x21\x20", 3) + B("[오 프 라 인 모 드]")
                                                : QByteArray("\x1b\x21\x20", 3) + B("젤다마트")));
    EXPECT_FALSE(sink.bytes.contains("||||"));
    EXPECT_FALSE(sink.bytes.contains("9410123456781234"));
}

TEST_P(ReceiptFileTest, ASimulatedApprovalIsMarkedOnBothCopiesAndNothingElseChanges)
{
    const auto textLines = [](const QByteArray& b) { return FromCp949(b).split(QStringLiteral("\r\n")); };
    const int32_t no = CardSale(kSimulatedApprovalMark);
    ASSERT_EQ(PrintReceiptFile(kDate, no, kReceiptSale, 0), ReceiptFileOutcome::Written);
    QStringList lines = textLines(ReadAll(fileOf(no)));
    EXPECT_EQ(lines.count(kSimulatedApprovalLine), 2);
    // Each copy carries it under the approval; without it the receipt is the real one.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i] == kSimulatedApprovalLine) {
            EXPECT_TRUE(lines.value(i - 1).startsWith(QStringLiteral("가맹점 번 호 :"))) << i;
        }
    }
    lines.removeAll(kSimulatedApprovalLine);
    EXPECT_EQ(lines, textLines(Golden(offline() ? QStringLiteral("card_sale_two_copies_offline.txt")
                                                : QStringLiteral("card_sale_two_copies.txt"))));

    // A reprint from the database marks it the same.
    ClearSaleRecords();
    ASSERT_EQ(PrintReceiptFile(kDate, no, kReceiptSale, 1), ReceiptFileOutcome::Written);
    EXPECT_EQ(textLines(ReadAll(fileOf(no))).count(kSimulatedApprovalLine), 2);
}

TEST_P(ReceiptFileTest, OneFilePerSlipAndModeInTheFolderOfItsDate)
{
    const int32_t no = CashSale();
    const QString folder = QDir(DataDir()).filePath(QStringLiteral("ZevBackup/Print/20210715"));
    EXPECT_FALSE(QDir(folder).exists());
    ASSERT_EQ(PrintReceiptFile(kDate, no, kReceiptSale, 0), ReceiptFileOutcome::Written);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("%1%2.txt").arg(digit()).arg(no)});
    const QByteArray first = ReadAll(fileOf(no));
    EXPECT_TRUE(first.endsWith("****1B****64****3||||\r\n****1B****69||||\r\n"));

    // The same slip again in the same mode replaces the file.
    SetRegChar(QStringLiteral("PosPrnMsg1"), S("또 오세요"));
    ASSERT_EQ(PrintReceiptFile(kDate, no, kReceiptSale, 0), ReceiptFileOutcome::Written);
    const QByteArray second = ReadAll(fileOf(no));
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.contains(B("또 오세요\r\n")));

    // In the other mode it lies beside the first. A reprint looks under the current digit first,
    // then under the other one.
    const int16_t mode = PosOnLineMode;
    PosOnLineMode = int16_t(3 - digit());
    ASSERT_EQ(PrintReceiptFile(kDate, no, kReceiptSale, 0), ReceiptFileOutcome::Written);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("1%1.txt").arg(no), QStringLiteral("2%1.txt").arg(no)}));
    EXPECT_EQ(FindReceiptFile(kDate, no), fileOf(no, PosOnLineMode));
    QFile::remove(fileOf(no, PosOnLineMode));
    EXPECT_EQ(FindReceiptFile(kDate, no), fileOf(no, mode));
    PosOnLineMode = mode;
    EXPECT_EQ(FindReceiptFile(kDate, no), fileOf(no));
    EXPECT_EQ(FindReceiptFile(kDate, no + 1), QString());
    EXPECT_EQ(FindReceiptFile(QStringLiteral("20210716"), no), QString());
}

TEST_P(ReceiptFileTest, AFailedWriteLeavesNoPartialFile)
{
    const int32_t kept = CashSale(1000);      // a slip whose earlier file must stay whole
    ASSERT_EQ(PrintReceiptFile(kDate, kept, kReceiptSale, 0), ReceiptFileOutcome::Written);
    const QByteArray keptBytes = ReadAll(fileOf(kept));
    const int32_t fresh = CashSale(2000);     // a slip without a file yet
    struct Case {
        const char* name;
        int failAtLine;             // the nth line written fails
        const char* failStatement;  // or this statement of the receipt's reads
        const char* message;
    };
    const Case cases[] = {
        {"disk full", 12, nullptr, nullptr},
        {"goods read", 0, "From GdsCode", "injected failure"},
        {"first line", 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int32_t no : {kept, fresh}) {
            services.msg.boxes.clear();
            ClearSaleRecords();
            SetReceiptFileWriteFault(c.failAtLine);
            std::unique_ptr<FailStatement> fail;
            if (c.failStatement)
                fail = std::make_unique<FailStatement>(QLatin1String(c.failStatement));
            EXPECT_EQ(PrintReceiptFile(kDate, no, kReceiptReprint, 1), ReceiptFileOutcome::Failed);
            SetReceiptFileWriteFault(0);
            ASSERT_EQ(services.msg.boxes.size(), 1u);
            EXPECT_EQ(services.msg.boxes[0].style, 80);
            // What failed is in the daily log under the box's reference; the box is plain Korean.
            ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), c.message ? QLatin1String(c.message) : QString(),
                             S("프린트실패(Print_File)"));
        }
        EXPECT_EQ(ReadAll(fileOf(kept)), keptBytes);
        EXPECT_FALSE(QFile::exists(fileOf(fresh)));
        // No temporary file is left beside them either.
        EXPECT_EQ(QDir(QFileInfo(fileOf(kept)).absolutePath()).entryList(QDir::Files),
                  QStringList{QFileInfo(fileOf(kept)).fileName()});
    }
    // The folder cannot be made (a file stands where it belongs): said the same way, nothing written.
    services.msg.boxes.clear();
    ASSERT_TRUE(QFile(QFileInfo(ReceiptFilePath(QStringLiteral("20210716"), digit(), 1)).absolutePath()).open(QIODevice::WriteOnly));
    FillSale(QStringLiteral("20210716"));
    EXPECT_EQ(PrintReceiptFile(QStringLiteral("20210716"), 1, kReceiptSale, 0), ReceiptFileOutcome::Failed);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, S("프린트실패(Print_File)"));
}

// On a disk that is full for real: the copy a slip had stays as it was, a slip without one gets
// no empty file, and the box names the disk (no guess at the printer).
TEST_P(ReceiptFileTest, AFullDiskIsNamedAndLeavesNoEmptyCopy)
{
    const int32_t kept = CashSale(1000);
    const int32_t fresh = CashSale(2000);
    ASSERT_EQ(PrintReceiptFile(kDate, kept, kReceiptSale, 0), ReceiptFileOutcome::Written);
    const QByteArray keptBytes = ReadAll(fileOf(kept));
    const QString relative = QDir(DataDir()).relativeFilePath(fileOf(kept));
    FullDisk full;
    const QString dataDir = DataDir();
    SetDataDir(full.path());
    const QString keptPath = fileOf(kept);
    const QString freshPath = fileOf(fresh);
    full.put(relative, keptBytes);   // written before the disk filled
    for (const int32_t no : {kept, fresh}) {
        SCOPED_TRACE(no);
        services.msg.boxes.clear();
        ClearSaleRecords();
        {
            FullDisk::Scope limit(full);
            EXPECT_EQ(PrintReceiptFile(kDate, no, kReceiptReprint, 1), ReceiptFileOutcome::Failed);
        }
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        const QString text = services.msg.boxes[0].text;
        EXPECT_EQ(services.msg.boxes[0].title, S("프린트실패(Print_File)"));
        EXPECT_TRUE(text.startsWith(S("영수증 사본을 저장하지 못했습니다. "))) << text.toStdString();
        EXPECT_TRUE(text.contains(full.causeWords())) << text.toStdString();
        EXPECT_FALSE(text.contains(S("프린터"))) << text.toStdString();
        EXPECT_EQ(CashierTextFault(text), QString()) << text.toStdString();
    }
    SetDataDir(dataDir);
    EXPECT_EQ(ReadAll(keptPath), keptBytes);
    EXPECT_FALSE(QFile::exists(freshPath));
    EXPECT_EQ(QDir(QFileInfo(keptPath).absolutePath()).entryList(QDir::Files), QStringList{QFileInfo(keptPath).fileName()});
}

TEST_P(ReceiptFileTest, AMissingSlipWithTheLoadFlagWritesNothingAndSaysNothing)
{
    EXPECT_EQ(PrintReceiptFile(kDate, 999, kReceiptReprint, 1), ReceiptFileOutcome::NoSlip);
    // Nor do records that hold no slip (a file in the print folder itself, named "10.txt").
    ClearSaleRecords();
    EXPECT_EQ(PrintReceiptFile(kDate, 999, kReceiptSale, 0), ReceiptFileOutcome::NoSlip);
    EXPECT_FALSE(QDir(DataDir()).exists(QStringLiteral("ZevBackup/Print")));
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(ReceiptFileTest, ExplicitReprintFindsTheFileUnderEitherDigitOrRebuildsOrSaysSo)
{
    QTemporaryDir dir;
    const QString lpt = dir.filePath(QStringLiteral("lpt1"));
    EnvVar port("ZEVPOS_PORT_LPT1", lpt);
    PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
    PosSettings.giSetPrint = 1;
    const int32_t no = CashSale();

    // Stored in the other mode: found all the same, printed from the file behind the banner.
    const int16_t mode = PosOnLineMode;
    PosOnLineMode = int16_t(3 - digit());
    ASSERT_EQ(PrintReceiptFile(kDate, no, kReceiptSale, 0), ReceiptFileOutcome::Written);
    const QString stored = fileOf(no, PosOnLineMode);
    PosOnLineMode = mode;
    ReprintChit(kDate, no, kReceiptReprint, true);
    ReprintReceiptFileTo(sink, stored, 1, {});
    EXPECT_EQ(ReadAll(lpt), sink.bytes);
    EXPECT_TRUE(sink.bytes.startsWith(B("[재 발 행 영 수 증]\r\n")));
    EXPECT_TRUE(services.msg.boxes.empty());

    // Without the file: rebuilt from the database with the kind's heading.
    QFile::remove(stored);
    QFile::remove(lpt);
    ReprintChit(kDate, no, kReceiptReprint, true);
    const QString rebuilt = FromCp949(ReadAll(lpt));
    EXPECT_TRUE(rebuilt.contains(S("젤다마트")));
    EXPECT_TRUE(rebuilt.contains(S("[재 발 행 영 수 증]\r\n")));
    EXPECT_FALSE(rebuilt.startsWith(S("[재 발 행 영 수 증]")));
    EXPECT_TRUE(services.msg.boxes.empty());

    // Neither file nor slip: said so, nothing printed.
    QFile::remove(lpt);
    ReprintChit(kDate, no + 1, kReceiptReprint, true);
    EXPECT_FALSE(QFile::exists(lpt));
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, S("영수증을 찾을수없습니다."));

    // A printer that cannot be reached: shown, never thrown.
    services.msg.boxes.clear();
    ASSERT_EQ(PrintReceiptFile(kDate, no, kReceiptSale, 1), ReceiptFileOutcome::Written);
    PosSettings.gsSetPrnPort = dir.filePath(QStringLiteral("missing/lpt"));
    ReprintChit(kDate, no, kReceiptReprint, true);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, S("프린트실패(Print_File)"));
}

ZEVPOS_WRITER_TEST(ReceiptFileTest);

} // namespace
