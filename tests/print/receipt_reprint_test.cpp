// The reader of stored receipt files: the printer bytes of every kind of file line, the barcode
// after the identification number, the banner, and the port and the file opened and closed in
// their order.
#include "core/cp949.h"
#include "core/pos_error.h"
#include "devices/printer_port.h"
#include "print/receipt_file.h"
#include "print/receipt_reprint.h"
#include "support/printer_marks.h"
#include "support/test_values.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Warnings of the program while one is alive.
class WarningLog {
public:
    WarningLog() { previous_ = qInstallMessageHandler(&WarningLog::handle); current_ = this; }
    ~WarningLog() { qInstallMessageHandler(previous_); current_ = nullptr; }
    QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg && current_)
            current_->warnings << text;
    }
    static inline WarningLog* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};


TEST(StoredReceiptReader, EveryKindOfLine)
{
    struct Case {
        const char* line;
        QByteArray bytes;
        int skipped;   // control groups skipped and logged
    };
    const Case cases[] = {
        {"****1B****21****20||||", QByteArray("\x1b\x21\x20", 3), 0},
        {"****1B****21****0||||", QByteArray("\x1b\x21\x00", 3), 0},
        {"****1B****64****3||||", QByteArray("\x1b\x64\x03", 3), 0},
        {"****1B****69||||", QByteArray("\x1b\x69", 2), 0},
        {"총액:||||", B("총액:"), 0},                           // open text: no line end
        {"       3||||", QByteArray("       3"), 0},
        {"||||", QByteArray(), 0},                               // nothing at all
        {"abc****1B||||", QByteArray("\x1b", 1), 0},              // the text before the groups is dropped
        {"a||||b", QByteArray("a||||b\r\n"), 0},                  // "||||" not at the end: a text line
        {"941012345678****", QByteArray("941012345678****\r\n"), 0},
        {"", QByteArray("\r\n"), 0},
        {"감사합니다", B("감사합니다") + "\r\n", 0},
        {"****1b||||", QByteArray("\x1b", 1), 0},                 // lower-case digits read as well
        // Groups the writer never makes are skipped and logged; the valid ones still go out.
        {"****1B****1G****0||||", QByteArray("\x1b\x00", 2), 1},
        {"****1B****||||", QByteArray("\x1b", 1), 1},
        {"****1B********21||||", QByteArray("\x1b\x21", 2), 1},
        {"****100****0x||||", QByteArray(), 2},
        {"****+1****-1|||| ||||", QByteArray(), 2},
    };
    for (const Case& c : cases) {
        WarningLog log;
        EXPECT_EQ(StoredReceiptLineBytes(B(c.line), {}, QStringLiteral("receipt.txt")), c.bytes) << c.line;
        EXPECT_EQ(log.warnings.size(), c.skipped) << c.line;
        for (const QString& w : log.warnings)
            EXPECT_TRUE(w.contains(QStringLiteral("receipt.txt"))) << w.toStdString();
    }
    // Bytes that are not code page 949 text go out as they are.
    const QByteArray raw("\xff\xfe\x80", 3);
    EXPECT_EQ(StoredReceiptLineBytes(raw, {}), raw + "\r\n");
}

TEST(StoredReceiptReader, BarcodeOnlyForFourteenCharactersWithTheSettingOn)
{
    const QByteArray id("21071500000112");
    struct Case {
        const char* line;
        bool barcode;
        int16_t model;
        char symbology;   // 0: no barcode
    };
    const Case cases[] = {
        {"식별번호: 21071500000112", true, 0, 0x48},
        {"식별번호: 21071500000112", true, 3, 0x48},
        {"식별번호: 21071500000112", true, 5, 0x49},     // the model that prints CODE128
        {"식별번호:21071500000112   ", true, 0, 0x48},   // blanks around the number do not count
        {"식별번호: 21071500000112", false, 0, 0},
        {"식별번호: 2107150000011", true, 0, 0},         // 13
        {"식별번호: 210715000001123", true, 0, 0},       // 15
        {"식별번호 21071500000112", true, 0, 0},         // not the label
        {" 식별번호: 21071500000112", true, 0, 0},
        {"식별번호: 2107150000011가", true, 0, 0},       // 14 characters, but not all single-byte
        {"식별번호: 21071500000112||||", true, 0, 0},    // an open text line is never a barcode
    };
    for (const Case& c : cases) {
        const QByteArray line = B(c.line);
        QByteArray want = line.endsWith("||||") ? line.chopped(4) : line + "\r\n";
        if (c.symbology != 0)
            want += printmarks::kBarcodeHead + c.symbology + char(14) + id + "\r\n";
        EXPECT_EQ(StoredReceiptLineBytes(line, {c.barcode, c.model}), want) << c.line << " model " << c.model;
    }
}

class ReprintFile : public ::testing::Test {
protected:
    QString write(const QByteArray& content)
    {
        const QString path = dir.filePath(QStringLiteral("137.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QTemporaryDir dir;
    CapturePrinterSink sink;
};

TEST_F(ReprintFile, BannerFirstThenEveryLineInOrder)
{
    const QString path = write(B("****1B****21****20||||\r\n젤다마트\r\n****1B****21****0||||\r\n총액:||||\r\n"
                                 "   3,000\r\n식별번호: 21071500000112\r\n\r\n****1B****64****3||||\r\n****1B****69||||\r\n"));
    ReprintReceiptFileTo(sink, path, 1, {true, 0});
    EXPECT_EQ(sink.bytes, B("[재 발 행 영 수 증]\r\n") + QByteArray("\x1b\x21\x20", 3) + B("젤다마트\r\n")
                              + QByteArray("\x1b\x21\x00", 3) + B("총액:") + "   3,000\r\n" + B("식별번호: 21071500000112\r\n")
                              + printmarks::kBarcodeHead + char(0x48) + char(14) + "21071500000112\r\n" + "\r\n"
                              + QByteArray("\x1b\x64\x03\x1b\x69", 5));
    EXPECT_FALSE(sink.isOpen());
    EXPECT_EQ(sink.opens, 1);

    // A last line without its line end is still a line; an empty file without the banner sends nothing.
    sink.bytes.clear();
    ReprintReceiptFileTo(sink, write("abc\r\nxyz"), 0, {});
    EXPECT_EQ(sink.bytes, QByteArray("abc\r\nxyz\r\n"));
    sink.bytes.clear();
    ReprintReceiptFileTo(sink, write(QByteArray()), 0, {});
    EXPECT_TRUE(sink.bytes.isEmpty());
}

TEST_F(ReprintFile, FailuresReachTheCallerWithThePortClosed)
{
    // The port is opened first: a missing file fails with the port open, which is then closed.
    EXPECT_THROW(ReprintReceiptFileTo(sink, dir.filePath(QStringLiteral("none.txt")), 1, {}), PosError);
    EXPECT_EQ(sink.opens, 1);
    EXPECT_FALSE(sink.isOpen());
    EXPECT_TRUE(sink.bytes.isEmpty());

    // A port that cannot be opened: nothing else happens.
    sink.failOpen = true;
    EXPECT_THROW(ReprintReceiptFileTo(sink, write("abc\r\n"), 0, {}), PosError);
    EXPECT_EQ(sink.writes, 0);

    // A write that fails stops the job.
    sink.failOpen = false;
    sink.failAtWrite = 2;
    EXPECT_THROW(ReprintReceiptFileTo(sink, write("a\r\nb\r\nc\r\n"), 0, {}), PosError);
    EXPECT_EQ(sink.bytes, QByteArray("a\r\n"));
    EXPECT_EQ(sink.writes, 2);
    EXPECT_FALSE(sink.isOpen());
}

TEST(StoredReceiptMarkup, TheWritersLinesReadBackAsTheirPieces)
{
    // What the writer makes of each piece, and what the reader sends for it.
    EXPECT_EQ(ReceiptFileControl(QByteArray("\x1b\x21\x00", 3)), QByteArray("****1B****21****0||||\r\n"));
    EXPECT_EQ(ReceiptFileControl(QByteArray("\x1b\x64\x03", 3)), QByteArray("****1B****64****3||||\r\n"));
    EXPECT_EQ(ReceiptFileOpenText(QString::fromUtf8("총액:")), B("총액:||||\r\n"));
    EXPECT_EQ(ReceiptFileLine(QString::fromUtf8("\u20a9500")), QByteArray("\\500\r\n"));   // the won sign as on paper
    for (const QByteArray& bytes : {QByteArray("\x1b\x21\x20", 3), QByteArray("\x1b\x69", 2), QByteArray("\x00\xff", 2)})
        EXPECT_EQ(StoredReceiptLineBytes(ReceiptFileControl(bytes).chopped(2), {}), bytes) << bytes.toHex().constData();
}

} // namespace
