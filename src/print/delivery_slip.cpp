/*
 * Prints the delivery slip in one to three copies, each as its own printer job. PrintDeliverySlip
 * opens the port and PrintDeliverySlipTo does the work: it loads the customer into CurrentCstRec,
 * splits the content text, then runs the SlipCopy sections from header to paper end for each copy.
 * The content text and the held-sale flag are globals that have to be set before the call. Goods
 * lines are joined into one text by the query side and split again when printed.
 */
#include "print/delivery_slip.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text_split.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "devices/printer_port.h"
#include "platform/services.h"
#include "print/receipt_text.h"
#include "slips/goods_customer_records.h"

#include <algorithm>

// 0 takes the goods from the sale's month table and any other value takes them from the held sale
// on PosConn. The value 1 also changes the heading of the content section.
int16_t DeliverySlipHeldSale = 0;
QString DeliverySlipContent;

namespace {

using Cmd = ReceiptPrinterCommands;

// Indexed by copy number minus one, so there must be a title for every copy DeliverySlipCopies can
// allow.
const char16_t* const kTitles[] = {u"배 달 전 표(배송용)", u"배 달 전 표(접수증)", u"배 달 전 표(보관용)"};

struct ChitDay {
    int year, month, day;
};

ChitDay ParseChitDate(const QString& chitDate)
{
    // Refuses a malformed date before its parts choose a table or are bound to a query.
    if (chitDate.size() != 8 || !IsAllDigits(chitDate))
        throw PosError(kErrInvalidCall, QStringLiteral("Invalid slip date (%1)").arg(chitDate));
    return {chitDate.left(4).toInt(), chitDate.mid(4, 2).toInt(), chitDate.mid(6, 2).toInt()};
}

// The lines of a goods query (name, kyg, quantity, price, amount in that order) as goods text.
QString GoodsText(Connection& conn, const QString& sql, const SqlArgs& args)
{
    Recordset rs;
    RsOpen(conn, rs, sql, args);
    QStringList lines;
    // Columns are read by position, so both goods queries must keep the same select order. Their
    // sixth column, the sequence number, is not read here.
    for (; !rs.eof(); rs.moveNext())
        lines << DeliveryGoodsLine(TextNz(rs.value(0)), TextNz(rs.value(1)), CurNz(rs.value(2)), CurNz(rs.value(3)),
                                   CurNz(rs.value(4)));
    RsClose(rs);
    return lines.join(u'\'');
}

// The slip's customer into CurrentCstRec, from wherever the customers are kept.
void LoadSlipCustomer(Currency cstKey)
{
    // Cleared first, so a customer who is not found does not leave the previous slip's customer on
    // this one.
    ClearCurrentCstRec();
    Connection* conn = &MainConn;
    QString table = QStringLiteral("CstCode");
    // State 1 reads CstCodeTs on PosConn, state 2 reads CstCode on the customer server, and any
    // other state reads the store's own CstCode.
    if (CstServerState == 1) {
        conn = &PosConn;
        table = QStringLiteral("CstCodeTs");
    } else if (CstServerState == 2) {
        conn = &CstServerConn;
    }
    Recordset rs;
    if (RsOpen(*conn, rs, QStringLiteral(" SELECT * FROM ") + table + QStringLiteral(" WHERE CcdKey=? "), {cstKey}) > 0)
        ReadCurrentCstRec(rs);
    RsClose(rs);
}

class SlipCopy {
public:
    SlipCopy(PrinterJob& job) : job_(job) {}

    void doubleLine(const QString& text)
    {
        job_.command(Cmd::DoubleWidth);
        job_.line(text);
        // Back to normal width, because the sections that follow count on 40 columns.
        job_.command(Cmd::Normal);
    }
    void line(const QString& text) { job_.line(text); }
    void emptyLines(int n)
    {
        for (int i = 0; i < n; ++i)
            job_.lineEnd();
    }

    void header(int copy, int32_t chitNo, Currency total)
    {
        const CstCodeRow& c = CurrentCstRec;
        job_.command(Cmd::DoubleWidth);
        job_.line(QString::fromUtf16(kTitles[copy - 1]));
        job_.command(Cmd::Normal);
        line(kReceiptDashes);
        // The printed day is the work date, not the slip date passed to PrintDeliverySlipTo, which
        // serves only to find the goods.
        const QString day = QString::number(WorkDate.Year) + QStringLiteral("년") + QString::number(WorkDate.Month) + QStringLiteral("월")
                            + QString::number(WorkDate.Day) + QStringLiteral("일");
        line(LeftBytes(day, 20) + RightChars(platform::Now().toString(QStringLiteral("HH:mm:ss")), 20));
        line(kReceiptDashes);
        line(QStringLiteral("전 표 번 호: ") + NumField(ZeroPad(chitNo, 6), 6)
             + (PosOnLineMode == 2 ? QStringLiteral("(Off)") : QString()));
        line(QStringLiteral("고 객 번 호: ") + PlainNum(c.CcdNo));
        line(QStringLiteral("성명(상호) : ") + c.CcdName + u'(' + TrimBlanks(c.CcdEMail) + u')');
        line(QStringLiteral("전 화 번 호: ") + c.CcdTel);
        line(QStringLiteral("핸  드  폰 : ") + c.CcdHp);
        // The label in normal width, the address in double width, one line.
        job_.text(QStringLiteral("주      소 : "));
        job_.command(Cmd::DoubleWidth);
        job_.text(TrimBlanks(c.CcdJuso));
        job_.command(Cmd::Normal);
        job_.lineEnd();
        doubleLine(QStringLiteral("합 계: ") + AmountField(total, 12) + QStringLiteral("원"));
        line(QStringLiteral("지 불 여 부: 완불,미불") + QString(17, u' ') + QStringLiteral("원"));
    }

    void content(int copy, const QStringList& pieces)
    {
        const int n = int(pieces.size());
        // Without pieces the second copy has no content section at all, while the other copies
        // still print the heading and blank space.
        if (copy == 2 && n == 0)
            return;
        line(kReceiptDashes);
        doubleLine(DeliverySlipHeldSale == 1 ? QStringLiteral("내용: 카드판매") : QStringLiteral("내용: "));
        for (const QString& piece : pieces) {
            job_.command(Cmd::DoubleWidth);
            // Double width leaves room for 20 bytes per line, so a 40-byte piece takes two lines:
            // bytes 1 to 20, then 21 to 40.
            line(MidByte(piece, 1, 20));
            line(RightBytes(TrimBlanks(MidByte(piece, 21, 20)), 20));
            job_.command(Cmd::Normal);
        }
        // Fills the section up to 12 lines, two per piece: 3 pieces print 6 lines and get 6 empty
        // ones. From 6 pieces on none are added; max keeps 7 pieces (12 - 14) from giving a
        // negative count. The second copy is not filled.
        if (copy != 2)
            emptyLines(std::max(0, 12 - 2 * n));
    }

    void footer()
    {
        line(kReceiptDashes);
        // Read for every copy; a table without its row ends the slip here.
        Recordset rs;
        RsOpen(MainConn, rs, QStringLiteral(" SELECT * FROM ComCode "));
        const QString shop = TrimBlanks(StrNz(rs.value(QStringLiteral("ComPrtName"))));
        const QString tel = TrimBlanks(StrNz(rs.value(QStringLiteral("ComTel"))));
        RsClose(rs);
        // Shop name and telephone share the 40 columns, 20 bytes each.
        line(LeftBytes(shop, 20) + RightBytes(QStringLiteral(" Tel. ") + tel, 20));
        line(kReceiptDashes);
        line(LeftBytes(QStringLiteral("계산대:") + LastDigits(PosSettings.giSetPosNo, 4), 18)
             + RightBytes(QStringLiteral("계산원:(") + LastDigits(LoginUser.PcdNo.toInt64HalfEven(), 4) + u')'
                              + LoginUser.PcdName,
                          22));
    }

    void goods(const QString& text)
    {
        job_.lineEnd();
        // This overwrites the shared SplitPiecesSmall, which held the content pieces until now;
        // PrintDeliverySlipTo therefore keeps its own copy of them.
        SplitTextSmall(text, 0, 0);
        for (const QString& l : SplitPiecesSmall.pieces())
            line(l);
    }

    void paperEnd()
    {
        // The paper is moved on before the cut in both branches: eight line ends for display
        // setting 5, otherwise two, the feed command and one more.
        if (PosSettings.giSetDisp == 5) {
            emptyLines(8);
        } else {
            emptyLines(2);
            job_.command(Cmd::Feed3);
            job_.lineEnd();
        }
        job_.command(Cmd::Cut);
    }

private:
    PrinterJob& job_;
};

} // namespace

int DeliverySlipCopies(const QString& stored)
{
    // Text that is not a decimal number gives 2 copies.
    const std::optional<Currency> n = Currency::fromDecimalText(stored.trimmed());
    if (!n)
        return 2;
    // Rounded before the range check, with halves going to the even number: 1.5 and 2.5 both give
    // 2, 3.4 gives 3, and 3.5 becomes 4, which is out of range and so gives 2.
    const Currency whole = n->roundHalfEven();
    if (whole < Currency::fromInt(1) || whole > Currency::fromInt(3))
        return 2;
    return int(whole.toInt64HalfEven());
}

QString DeliveryGoodsLine(const QString& name, const QString& kyg, Currency qty, Currency price, Currency amount)
{
    QString named = name;
    if (!kyg.isEmpty())
        named += u'[' + kyg + u']';
    // 20 + 4 + 8 + 8 makes 40 columns. The size in brackets counts towards the first 20 bytes, so
    // a long name can cut it off.
    return LeftBytes(named, 20) + AmountField(qty, 4) + AmountField(price, 8) + AmountField(amount, 8);
}

QString GetChitGoodsText(const QString& chitDate, int32_t chitNo)
{
    const ChitDay d = ParseChitDate(chitDate);
    // The month in the slip date picks the table, so a sale of an earlier month is still found.
    const QString table = MonthTableName(QString(), QStringLiteral("PanGods"), MonthCode(d.year, d.month));
    return GoodsText(MainConn,
                     QStringLiteral(" SELECT B.GcdName, B.GcdKyg, A.PcgSu, A.PcgDanga, A.PcgGum, A.PcgSeqNo "
                                    " FROM ") + table
                         + QStringLiteral(" A LEFT JOIN GdsCode B ON A.PcgGdsKey=B.GcdKey "
                                          " WHERE A.PcgYear=? AND A.PcgMon=? AND A.PcgDay=? AND A.PcgChtNo=? "
                                          " ORDER BY A.PcgSeqNo "),
                     {d.year, d.month, d.day, chitNo});
}

QString GetHeldGoodsText(const QString& chitDate, int32_t chitNo)
{
    const ChitDay d = ParseChitDate(chitDate);
    // Held lines lie in one table without a month in its name, and the goods names are joined from
    // the GdsCode on the same connection.
    return GoodsText(PosConn,
                     QStringLiteral(" SELECT B.GcdName, B.GcdKyg, A.WcgSu, A.WcgDanga, A.WcgGum, A.WcgSeqNo "
                                    " FROM WatGodsT A LEFT JOIN GdsCode B ON A.WcgGdsKey=B.GcdKey "
                                    " WHERE A.WcgYear=? AND A.WcgMon=? AND A.WcgDay=? AND A.WcgChtNo=? "
                                    " ORDER BY A.WcgSeqNo "),
                     {d.year, d.month, d.day, chitNo});
}

void PrintDeliverySlipTo(PrinterSink& sink, Currency cstKey, const QString& chitDate, int32_t chitNo, Currency total,
                         int16_t printGoods)
{
    // Read once before the loop, so the number of copies cannot change during a print.
    const int copies = DeliverySlipCopies(GetSetting(QStringLiteral("giBadalPrintSu")));
    LoadSlipCustomer(cstKey);
    SplitTextSmall(DeliverySlipContent, 0, 0);
    // Copied out here because printing the goods on the first copy splits another text into the
    // same shared object.
    const QStringList pieces = SplitPiecesSmall.pieces();
    for (int copy = 1; copy <= copies; ++copy) {
        PrinterJob job(sink);   // closed at the end of the copy, and on any failure inside it
        SlipCopy slip(job);
        slip.header(copy, chitNo, total);
        slip.content(copy, pieces);
        slip.footer();
        // Goods go on the first copy only, and only for a real slip number. The date is parsed
        // nowhere else, so a malformed one throws only on this path, when header, content and
        // footer of that copy have already been handed to the job; the remaining copies are then
        // not printed.
        if (copy == 1 && printGoods == 1 && chitNo != 0)
            slip.goods(DeliverySlipHeldSale != 0 ? GetHeldGoodsText(chitDate, chitNo)
                                                 : GetChitGoodsText(chitDate, chitNo));
        slip.paperEnd();
    }
}

void PrintDeliverySlip(Currency cstKey, const QString& chitDate, int32_t chitNo, Currency total, int16_t printGoods)
{
    // One sink serves all copies. Errors are not caught here and reach the caller.
    PortPrinterSink sink(PosSettings.gsSetPrnPort, PortMapFromSettings());
    PrintDeliverySlipTo(sink, cstKey, chitDate, chitNo, total, printGoods);
}
