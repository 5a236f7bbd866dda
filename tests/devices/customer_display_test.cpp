/*
 * Checks what customer displays of several models are sent, first as lists of byte strings built
 * from the texts, then as the bytes that reach a serial line. The second test sets the model in
 * the global PosSettings, fills a grid row, and reads the far end of a pseudo-terminal after each
 * call. Field widths count characters, not bytes, so Hangul makes equal fields differ in byte
 * length. The global settings are cleared at the end, since the calls take the model from them.
 */
#include "core/cp949.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "devices/comm_port.h"
#include "devices/customer_display.h"
#include "platform/grid.h"
#include "support/pty_pair.h"
#include "ui/device_routines.h"
#include "ui/grid_routines.h"

#include <gtest/gtest.h>

using platform::CommPort;
using platform::SpreadGrid;

namespace {

QByteArray Cp(const char* utf8) { return ToCp949(QString::fromUtf8(utf8)); }

TEST(CustomerDisplay, SendsPerModelAreMeasuredInCharacters)
{
    // CD-7220: quantity 2, price 1500, amount 3000 gives a 40-character second send.
    auto s = DisplayLinesSends(1, QStringLiteral("콜라"), QStringLiteral("2"), QStringLiteral("1,500"),
                               QStringLiteral("3,000"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], QByteArray("\x0c"));
    // Quantity in 3 places, EA and the price in 15 make 20 characters; T O T and the amount in 15
    // make the other 20.
    EXPECT_EQ(s[1], QByteArray("  2EA          1,500T O T          3,000"));
    EXPECT_EQ(s[1].size(), 40);

    // A quantity of 1000 shows its last three characters.
    s = DisplayLinesSends(1, QString(), QStringLiteral("1000"), QStringLiteral("1"), QStringLiteral("1,000"));
    EXPECT_TRUE(s[1].startsWith("000EA"));

    // The name: 15 characters for models 2 and 7, whole for model 3.
    const QString longName = QStringLiteral("가나다라마바사아자차카타파하거너더");   // 17 characters
    s = DisplayLinesSends(2, longName, QStringLiteral("1"), QStringLiteral("900"), QStringLiteral("900"));
    EXPECT_TRUE(s[1].endsWith(ToCp949(longName.left(15))));
    EXPECT_FALSE(s[1].endsWith(ToCp949(longName)));
    s = DisplayLinesSends(7, longName, QStringLiteral("1"), QStringLiteral("900"), QStringLiteral("900"));
    EXPECT_TRUE(s[1].endsWith(ToCp949(longName.left(15))));
    s = DisplayLinesSends(3, longName, QStringLiteral("1"), QStringLiteral("900"), QStringLiteral("900"));
    ASSERT_EQ(s.size(), 5u);
    // The fifth send is the text of the second row: the label, the amount right-aligned in 11
    // places, two blanks, then all 17 characters of the name.
    EXPECT_EQ(s[4], Cp("합  계") + QByteArray("        900  ") + ToCp949(longName));

    // Model 3 with an empty change shows 0; model 1 leaves it blank.
    s = DisplayChangeSends(3, QStringLiteral("10,000"), QString(), QStringLiteral("10,000"));
    ASSERT_EQ(s.size(), 5u);
    // The arguments are received, change and total. The empty change becomes 0, right-aligned in
    // 13 places.
    EXPECT_EQ(s[4], Cp("거스름") + QByteArray("            0"));
    s = DisplayChangeSends(6, QStringLiteral("10,000"), QString(), QStringLiteral("10,000"));
    EXPECT_EQ(s[1], Cp("거스름") + QByteArray("            0"));

    // No display, the USB display and the second monitor get nothing.
    for (int model : {0, 4, 5, 8, -1}) {
        // These models give an empty list rather than a list of empty strings, so there is nothing
        // to write to a port.
        EXPECT_TRUE(DisplayLinesSends(model, QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("1"),
                                      QStringLiteral("1")).empty()) << model;
        EXPECT_TRUE(DisplayTotalSends(model, QStringLiteral("1")).empty()) << model;
        EXPECT_TRUE(DisplayChangeSends(model, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")).empty());
    }
    // The models that show lines are exactly those with line sends.
    for (int model = -1; model <= 9; ++model)
        EXPECT_EQ(DisplayShowsLines(model), !DisplayLinesSends(model, QString(), QString(), QString(), QString()).empty())
            << model;
}

// The exact bytes each model receives on its serial line for one line, a total and a change.
TEST(CustomerDisplay, ExactBytesOnTheSerialLine)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok()) << pty.error.toStdString();
    PortMap ports;
    ports.setSerial(6, pty.a);
    CommPort port;
    port.setPorts(ports);
    port.setCommPort(6);
    port.setSettings(QStringLiteral("9600,N,8,1"));
    port.setPortOpen(true);

    SpreadGrid grid;
    grid.setMaxCols(5);
    grid.setMaxRows(3);
    grid.setNumberCell(4, Currency::fromInt(-99999999), Currency::fromInt(99999999), 0, true);
    grid.setNumberCell(5, Currency::fromInt(-99999999), Currency::fromInt(99999999), 0, true);
    // In row 2 the name, quantity, price and amount sit in columns 2 to 5; the amount goes in as
    // 2250 and must come out as 2,250.
    GridSet(grid, 2, 2, QStringLiteral("콜라 1.5L"));
    GridSet(grid, 2, 3, QStringLiteral("1.5"));
    GridSet(grid, 2, 4, QStringLiteral("1,500"));
    GridSet(grid, 2, 5, QStringLiteral("2250"));

    // Sent after each call to show where its output ends. The bytes before it are compared whole,
    // so surplus output is caught, and a model that sends nothing is seen at once as an empty
    // result.
    const QByteArray mark("\xff\xfe#end#");
    const QByteArray ff("\x0c"), us("\x1f"), clr("\x1b{2J"), row1("\x1b{1;1H"), row2("\x1b{2;1H");
    // The labels are written as code page 949 bytes, not converted with ToCp949, so a conversion
    // error cannot hide on both sides.
    const QByteArray gae("\xb0\xb3");                        // 개
    const QByteArray hap2("\xc7\xd5  \xb0\xe8");              // 합  계
    const QByteArray hap1("\xc7\xd5 \xb0\xe8");               // 합 계
    const QByteArray batun("\xb9\xde\xc0\xba\xb5\xb7");      // 받은돈
    const QByteArray geo("\xb0\xc5\xbd\xba\xb8\xa7");        // 거스름
    const QByteArray name("\xc4\xdd\xb6\xf3 1.5L");          // 콜라 1.5L
    struct Case {
        int model;
        QByteArray line, total, change;
    };
    // Model 2 shows the character rule: 1.5개 with the price in 11 places is 15 characters but 16
    // bytes, and 합  계 with the amount in 11 is 15 characters but 17 bytes. Its total and change
    // also fill fields of 15.
    const Case cases[] = {
        {1, ff + "1.5EA          1,500T O T          2,250",
         ff + "TOT" + QByteArray(11, ' ') + "12,000" + QByteArray(20, ' '),
         ff + "TOT           12,000-C-            3,000"},
        {2, ff + "1.5" + gae + "      1,500" + hap2 + "      2,250" + name,
         ff + QByteArray(15, ' ') + hap1 + "      12,000" + QByteArray(15, ' '),
         ff + hap1 + "      12,000" + batun + "      15,000" + geo + "       3,000"},
        {3, clr + row1 + "1.5" + gae + QByteArray(22, ' ') + "1,500" + row2 + hap2 + "      2,250  " + name,
         clr + row1 + QByteArray(9, ' ') + hap1 + "         12,000",
         clr + row1 + batun + "       15,000" + row2 + geo + "        3,000"},
        {6, us + "1.5" + gae + "       2,250",
         us + "\xc7\xd5\xb0\xe8 " + "       12,000",
         us + geo + "        3,000"},
        {7, ff + "1.5" + gae + "     1,500" + hap2 + "      2,250" + name,
         ff + QByteArray(15, ' ') + hap1 + "      12,000" + QByteArray(15, ' '),
         ff + hap1 + "     12,000" + QByteArray(16, ' ') + batun + "    15,000" + geo + "     3,000"},
        {0, {}, {}, {}},
        {5, {}, {}, {}},
    };
    for (const Case& c : cases) {
        PosSettings.giSetDisp = int16_t(c.model);
        DisplayLines(port, grid, 2);
        port.output(mark);
        EXPECT_EQ(pty.readPeerUntil(mark), c.line) << "line, model " << c.model;
        DisplayTotal(&port, QStringLiteral("12,000"));
        port.output(mark);
        EXPECT_EQ(pty.readPeerUntil(mark), c.total) << "total, model " << c.model;
        DisplayChange(&port, QStringLiteral("15,000"), QStringLiteral("3,000"), QStringLiteral("12,000"));
        port.output(mark);
        EXPECT_EQ(pty.readPeerUntil(mark), c.change) << "change, model " << c.model;
    }

    // A closed port: the total and the change say nothing, the line reaches the caller.
    PosSettings.giSetDisp = 1;
    port.setPortOpen(false);
    EXPECT_NO_THROW(DisplayTotal(&port, QStringLiteral("1")));
    // A null port is accepted here as well as a closed one.
    EXPECT_NO_THROW(DisplayChange(nullptr, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")));
    EXPECT_THROW(DisplayLines(port, grid, 2), PosError);
    // The settings outlive the test, so a model left at 1 would carry over into later ones.
    ClearPosSettings();
}

} // namespace
