// The commit's receipt with the real receipt links on both set-ups: every written sale leaves its
// stored file, and the printed receipt is that file sent to the printer, with the identification
// number's barcode when the screen asks for it.
#include "payment/commit_fixture.h"

#include "core/paths.h"
#include "core/settings.h"
#include "db/connection.h"
#include "devices/printer_port.h"
#include "payment/frm_cash.h"
#include "print/receipt_file.h"
#include "print/receipt_reprint.h"
#include "sale/frm_main.h"
#include "screen/screen_state.h"
#include "slips/commit_values.h"
#include "support/env_var.h"
#include "support/full_disk.h"
#include "support/read_all.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using namespace committest;

namespace {

class CommitReceipt : public CommitTest {};

TEST_P(CommitReceipt, EverySaleIsStoredAndThePrintedReceiptComesFromTheFile)
{
    QTemporaryDir dir;
    const QString lpt = dir.filePath(QStringLiteral("lpt1"));
    EnvVar port("ZEVPOS_PORT_LPT1", lpt);
    PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
    PosSettings.giSetPrint = 1;
    ReceiptPrintToggle = 1;
    PrintBarcodeOption = 1;
    SetCommitLinks(nullptr);   // the real receipt links

    struct Case {
        int answer;
        bool printed;
    };
    for (const Case c : {Case{platform::vbYes, true}, Case{platform::vbNo, false}}) {
        QFile::remove(lpt);
        services.msg.boxes.clear();
        services.msg.answers = {c.answer};
        FillSale(screen());
        frmCash& w = open();
        w.txtPayGum->setText(QStringLiteral("10000"));
        w.cmdSave_Click();
        const int32_t no = LastWrittenChit.ChtNo;
        ASSERT_NE(no, 0);
        ASSERT_EQ(services.msg.boxes.size(), 1u);   // the print question alone
        EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("영수증을 출력하시겠습니까?"));

        const QString file = ReceiptFilePath(QStringLiteral("20210715"), PosOnLineMode, no);
        ASSERT_TRUE(QFile::exists(file)) << c.answer;
        if (!c.printed) {
            EXPECT_TRUE(ReadAll(lpt).isEmpty());
            continue;
        }
        CapturePrinterSink sink;
        ReprintReceiptFileTo(sink, file, 0, {true, PosSettings.giSetPrint});
        EXPECT_EQ(ReadAll(lpt), sink.bytes);
        EXPECT_TRUE(sink.bytes.contains(QByteArray("\x1d\x6b\x48\x0e", 4)));   // the barcode, CODE93
        EXPECT_FALSE(sink.bytes.contains("||||"));
    }
}

// A sale on a terminal whose disk is full for real: the sale is written, and the receipt's copy and
// the printer's file are not left empty behind the cashier's back; each failure is shown, naming
// the disk.
TEST_P(CommitReceipt, AFullDiskLeavesNoEmptyReceiptAndSaysSo)
{
    FullDisk full;
    if (!full.real()) {
        std::printf("no disk of its own can be mounted here (not root): the file size limit would stop the sale's own file\n");
        GTEST_SKIP();
    }
    const QString dataDir = DataDir();
    SetDataDir(full.path());
    const QString lpt = QDir(full.path()).filePath(QStringLiteral("receipts.prn"));
    EnvVar port("ZEVPOS_PORT_LPT1", lpt);
    PosSettings.gsSetPrnPort = QStringLiteral("LPT1");
    PosSettings.giSetPrint = 1;
    ReceiptPrintToggle = 1;
    SetCommitLinks(nullptr);   // the real receipt links
    services.msg.boxes.clear();
    services.msg.answers = {platform::vbYes};
    FillSale(screen());
    frmCash& w = open();
    w.txtPayGum->setText(QStringLiteral("10000"));
    w.cmdSave_Click();
    SetDataDir(dataDir);
    const int32_t no = LastWrittenChit.ChtNo;
    ASSERT_NE(no, 0);   // the sale is written
    EXPECT_FALSE(QFile::exists(QDir(full.path()).filePath(
        QDir(dataDir).relativeFilePath(ReceiptFilePath(QStringLiteral("20210715"), PosOnLineMode, no)))));
    EXPECT_FALSE(QFile::exists(lpt));
    QStringList failures;
    for (const auto& box : services.msg.boxes)
        if (box.title.startsWith(QStringLiteral("프린트실패")))
            failures << box.text;
    ASSERT_EQ(failures.size(), 2) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("영수증 사본을 저장하지 못했습니다. 디스크가 가득 찼습니다"))) << failures[0].toStdString();
    EXPECT_TRUE(failures[1].startsWith(QStringLiteral("영수증을 출력하지 못했습니다. 디스크가 가득 찼습니다"))) << failures[1].toStdString();
}

ZEVPOS_SALE_DB_TEST(CommitReceipt);

} // namespace
