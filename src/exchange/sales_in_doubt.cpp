#include "exchange/sales_in_doubt.h"

#include "core/daily_log.h"
#include "core/pos_error.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/schema.h"
#include "exchange/upload_rows.h"
#include "platform/services.h"
#include "slips/net_carry.h"
#include "slips/sale_doubt.h"
#include "slips/sale_id.h"
#include "slips/sale_records.h"
#include "slips/slip_values.h"

#include <QDate>
#include <QDebug>
#include <QTime>
#include <optional>
#include <vector>

using namespace slips;

namespace {

QString Suffix(const SaleDoubtNote& n)
{
    return n.date.mid(2, 4);
}

// The numbers under which the database behind c holds the noted sale: the one look at the sale's
// own rows that every verdict on it goes by (none: main lacks it). By the sale's own id where its
// copy has one (another sale alike in stamp and total, from a new file with the terminal's number,
// is never taken for it); else by its natural identity: date, terminal, cashier, write stamp and
// total.
std::vector<int32_t> NumbersOn(Connection& c, const SaleDoubtNote& n)
{
    const QString table = QStringLiteral("PanChit") + Suffix(n);
    std::vector<int32_t> numbers;
    if (const QString id = SaleIdOf(PosConn, SaleSlipKind::Copy, Suffix(n), n.date, n.copyNo);
        !id.isEmpty() && SchemaTableExists(c, QStringLiteral("SaleId")) != 0) {
        if (const std::optional<SaleSlipRef> there = SaleOnMain(c, id))
            numbers.push_back(there->ChtNo);
        return numbers;
    }
    if (SchemaTableExists(c, table) == 0)
        return numbers;
    for (Recordset rs = c.query(QStringLiteral("SELECT PctChtNo FROM ") + table
                                    + QStringLiteral(" WHERE PctDate=? AND PctPosNo=? AND PctPsnKey=? AND PctWrtdate=? "
                                                     "AND PctWrttime=? AND PctHab=? ORDER BY PctChtNo"),
                                {n.date, n.posNo, BoundValue(n.psnKey), n.wrtdate, n.wrttime, BoundValue(n.hab)});
         !rs.eof(); rs.moveNext())
        numbers.push_back(rs.getInt(0));
    return numbers;
}

// The slip records of the sale in progress, put back once the note is dealt with.
struct RecordsKept {
    PanChitRow chit = PanChitRec;
    PanListRow list = PanListRec;
    PanGodsLines gods = PanGodsRec;
    PanCardSlots cards = PanCardRec;
    ~RecordsKept()
    {
        PanChitRec = chit;
        PanListRec = list;
        PanGodsRec = gods;
        PanCardRec = cards;
    }
};

// The copy's rows into the slip records: header, tender list, goods lines, card rows. False when
// the copy under the note's number is not the noted sale.
bool LoadCopy(const SaleDoubtNote& n)
{
    const QString s = Suffix(n);
    const SqlArgs key{n.date, n.copyNo};
    ClearPanChitRec();
    Recordset rs = PosConn.query(QStringLiteral("SELECT * FROM PanChitT") + s + QStringLiteral(" WHERE PctDate=? AND PctChtNo=?"),
                                 key);
    if (rs.eof())
        return false;
    ReadPanChitRec(rs);
    const PanChitRow& h = PanChitRec;
    if (h.PctWrtdate.trimmed() != n.wrtdate || h.PctWrttime.trimmed() != n.wrttime || h.PctHab != n.hab)
        return false;
    ClearPanListRec();
    rs = PosConn.query(QStringLiteral("SELECT * FROM PanListT") + s + QStringLiteral(" WHERE PclDate=? AND PclChtNo=? ORDER BY PclSel"),
                       key);
    if (!rs.eof())
        ReadPanListRec(rs);
    ClearPanGodsRec();
    rs = PosConn.query(QStringLiteral("SELECT * FROM PanGodsT") + s + QStringLiteral(" WHERE PcgDate=? AND PcgChtNo=? ORDER BY PcgSeqNo"),
                       key);
    for (int line = 1; !rs.eof() && line <= kLastLine; ++line, rs.moveNext())
        ReadPanGodsRec(rs, line);
    ClearPanCardRec();
    if (SchemaTableExists(PosConn, QStringLiteral("PanCardT") + s)) {
        for (rs = PosConn.query(QStringLiteral("SELECT * FROM PanCardT") + s
                                    + QStringLiteral(" WHERE PcdDate=? AND PcdChtNo=? ORDER BY PcdSeqNo"),
                                key);
             !rs.eof(); rs.moveNext()) {
            const int32_t slot = ToInt32(rs.getMoney(QStringLiteral("PcdSeqNo")));
            if (slot >= 0 && slot <= 4)
                ReadPanCardRec(rs, slot);
        }
    }
    return true;
}

// The loaded copy's rows on main, inside main's open transaction, as the sale wrote them (marked
// sent, as an online sale is); returns the number the slip took: the noted one, or the next free
// one when another terminal has taken it.
int32_t WriteOnMain(const SaleDoubtNote& n)
{
    const QString s = Suffix(n);
    const QString chitTable = QStringLiteral("PanChit") + s;
    PanChitRow h = PanChitRec;
    h.PctJunsong = 1;
    int32_t number = n.chtNo;
    int32_t from = n.chtNo;
    upload::InsertRetrying(MainConn, [&] {
        number = upload::FreeNumber(MainConn, chitTable, QStringLiteral("PctChtNo"),
                                    QStringLiteral("PctYear=? AND PctMon=? AND PctDay=? AND PctDate=? AND PctChtNo=?"),
                                    {BoundValue(h.PctYear), BoundValue(h.PctMon), BoundValue(h.PctDay), BoundValue(h.PctDate)},
                                    from);
        from = number + 1;   // refused: the next try starts above it
        h.PctChtNo = number;
        const BoundSql ins = InsertBound(chitTable, h);
        MainConn.execute(ins.sql, ins.args);
    });
    // The sale's id goes up with it: main holds it once.
    RecordSaleId(MainConn, SaleIdOf(PosConn, SaleSlipKind::Copy, s, n.date, n.copyNo), SaleSlipKind::Slip,
                 {s, h.PctDate, number, h.PctPosNo, h.PctWrtdate, h.PctWrttime});
    PanListRow list = PanListRec;
    list.PclChtNo = number;
    const BoundSql listIns = InsertBound(QStringLiteral("PanList") + s, list);
    MainConn.execute(listIns.sql, listIns.args);
    PanCardSlots cards = PanCardRec;
    for (int slot = 0; slot <= 4; ++slot) {
        const auto i = std::size_t(slot);
        if (cards.PcdMoney[i] == Currency() && cards.PcdCardGum[i] == Currency())
            continue;
        cards.PcdChtNo[i] = number;
        const BoundSql ins = InsertLineBound(QStringLiteral("PanCard") + s, cards, slot);
        MainConn.execute(ins.sql, ins.args);
    }
    if (const std::optional<CstTotalsRec>& t = n.carried.totals) {
        MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdLpdate=?, CcdTcnt=COALESCE(CcdTcnt,0)+?, "
                                        "CcdTvelda=COALESCE(CcdTvelda,0)+?, CcdTjumsu=COALESCE(CcdTjumsu,0)+?, "
                                        "CcdCnt=COALESCE(CcdCnt,0)+?, CcdVelda=COALESCE(CcdVelda,0)+?, "
                                        "CcdJumsu=COALESCE(CcdJumsu,0)+? WHERE CcdKey=?"),
                         {n.carried.lastDate, t->CcdTcnt, t->CcdTvelda, t->CcdTjumsu, t->CcdCnt, t->CcdVelda,
                          t->CcdJumsu, BoundValue(t->CcdKey)});
    }
    PanGodsLines lines = PanGodsRec;
    for (int line = 1; line <= kLastLine; ++line) {
        const auto i = std::size_t(line);
        if (lines.PcgGdsKey[i] == Currency())
            continue;
        lines.PcgChtNo[i] = number;
        lines.PcgJunsong[i] = 1;
        const BoundSql ins = InsertLineBound(QStringLiteral("PanGods") + s, lines, line);
        MainConn.execute(ins.sql, ins.args);
    }
    if (const std::optional<PanMoneyRow>& m = n.carried.money)
        upload::InsertServerPanMoney(s, *m, number);
    // The requests the sale carries go up with it.
    CarryNotes(MainConn, n.carried.notes, {chitTable, h.PctDate, number, h.PctWrtdate, h.PctWrttime});
    return number;
}

// The sale's queue row for the customer server (written with its copy, under the number main was
// first asked for) follows the number main holds it under.
void RenumberQueued(const SaleDoubtNote& n, int32_t number)
{
    if (number == n.chtNo)
        return;
    const Recordset rs = PosConn.query(QStringLiteral("SELECT PctYear, PctMon, PctDay, PctComNo FROM PanChitOn WHERE PctDate=? "
                                                      "AND PctChtNo=? AND PctWrtDate=? AND PctWrtTime=? AND PctHab=?"),
                                       {n.date, n.chtNo, n.wrtdate, n.wrttime, BoundValue(n.hab)});
    if (rs.eof())
        return;
    const SqlArgs key{rs.value(0).toInt(), rs.value(1).toInt(), rs.value(2).toInt(), rs.value(3).toInt(), n.chtNo};
    SqlArgs args{number};
    args.insert(args.end(), key.begin(), key.end());
    PosConn.execute(QStringLiteral("UPDATE PanChitOn SET PctChtNo=? WHERE PctYear=? AND PctMon=? AND PctDay=? AND PctComNo=? "
                                   "AND PctChtNo=?"),
                    args);
    PosConn.execute(QStringLiteral("UPDATE PanListOn SET PclChtNo=? WHERE PclYear=? AND PclMon=? AND PclDay=? AND PclComNo=? "
                                   "AND PclChtNo=?"),
                    args);
}

// Main holds the sale under number: its copy is marked sent and the note goes, in one local
// transaction.
void Settled(const SaleDoubtNote& n, int32_t number)
{
    TransScope local(PosConn);
    RenumberQueued(n, number);
    DropSaleDoubt(n);
    local.commit();
}

enum class Outcome { OnMain, Sent, Left };

// Main lacks the sale: sent up from its copy. The send-up's own transaction is named in the note
// before its COMMIT goes, so that a COMMIT of it whose answer is lost (or a stop) leaves the note
// naming what may have written the sale.
Outcome SendUp(const SaleDoubtNote& n)
{
    const RecordsKept kept;
    if (!LoadCopy(n)) {
        qWarning().noquote() << "sale in doubt" << n.date << n.wrtdate << n.wrttime << "has no copy" << n.copyNo;
        return Outcome::Left;
    }
    int32_t number = 0;
    {
        TransScope main(MainConn);
        // Sent meanwhile (the day's re-post): only marked.
        if (const std::vector<int32_t> there = NumbersOn(MainConn, n); !there.empty()) {
            Settled(n, there.front());
            return Outcome::OnMain;
        }
        number = WriteOnMain(n);
        {
            TransScope local(PosConn);
            RenameSaleDoubt(n, MainConn.pendingDoubt());
            local.commit();
        }
        try {
            main.commit();
        } catch (const PosError& e) {
            if (e.kind() != PosError::CommitInDoubt)
                throw;
            const std::optional<bool> stored =
                SettleCommitInDoubt(MainConn, [&](Connection& c) { return !NumbersOn(c, n).empty(); });
            if (!stored)
                return Outcome::Left;
            if (!*stored)
                throw;
        }
    }
    Settled(n, number);
    return Outcome::Sent;
}

Outcome SettleOne(const SaleDoubtNote& n)
{
    std::vector<int32_t> numbers;
    const std::optional<bool> stored = LookAfterDoubt(MainConn, n.doubt, [&](Connection& c) {
        numbers = NumbersOn(c, n);
        return !numbers.empty();
    });
    if (!stored)
        return Outcome::Left;
    if (*stored) {
        // Only the look says stored: the sale's rows are there, under their number. A note goes
        // with nothing less.
        if (numbers.empty())
            return Outcome::Left;
        Settled(n, numbers.front());
        return Outcome::OnMain;
    }
    // A credit repayment rewrote the credit slip under its number together with the customer's
    // ledger: not sent up from a copy, it waits for someone to look.
    if (n.carried.repaidChtNo != 0) {
        qWarning().noquote() << "sale in doubt" << n.date << n.wrtdate << n.wrttime << "repays slip" << n.carried.repaidChtNo
                             << "and main lacks it: left for a manager";
        return Outcome::Left;
    }
    return SendUp(n);
}

} // namespace

SalesInDoubtSettled SettleSalesInDoubt()
{
    SalesInDoubtSettled out;
    if (PosOnLineMode != 1 || !MainConn.isOpen() || !PosConn.isOpen() || MainConn.sharesWith(PosConn))
        return out;
    try {
        if (SchemaTableExists(PosConn, QStringLiteral("SaleDoubt")) == 0)
            return out;
        const Recordset notes =
            PosConn.query(QStringLiteral("SELECT * FROM SaleDoubt ORDER BY SdtDate, SdtWrtdate, SdtWrttime, SdtPosNo"));
        out.Noted = notes.recordCount();
        for (Recordset rs = notes; !rs.eof(); rs.moveNext()) {
            switch (SettleOne(ReadSaleDoubtNote(rs))) {
            case Outcome::OnMain:
                ++out.OnMain;
                break;
            case Outcome::Sent:
                ++out.Sent;
                break;
            case Outcome::Left:
                ++out.Left;
                break;
            }
        }
    } catch (const PosError& e) {
        out.Error = e.description();
    }
    if (out.Noted > 0 || !out.Error.isEmpty()) {
        QString text = QStringLiteral("확인 대기 판매 %1건: 서버에 있음 %2건, 전송 %3건, 남음 %4건")
                           .arg(out.Noted)
                           .arg(out.OnMain)
                           .arg(out.Sent)
                           .arg(out.Noted - out.OnMain - out.Sent);
        if (!out.Error.isEmpty())
            text += QStringLiteral(" 실패: ") + out.Error;
        const QString failed = WriteLog(kLogCodeSalesInDoubt, text);
        if (!failed.isEmpty())
            qWarning().noquote() << "daily log:" << failed;
        qInfo().noquote() << "sales in doubt:" << text;
    }
    return out;
}

int SalesInDoubtCount()
{
    if (!PosConn.isOpen() || SchemaTableExists(PosConn, QStringLiteral("SaleDoubt")) == 0)
        return 0;
    return PosConn.query(QStringLiteral("SELECT count(*) FROM SaleDoubt")).getInt(0);
}

int TellSalesInDoubt()
{
    std::vector<SaleDoubtNote> notes;
    try {
        if (!PosConn.isOpen() || SchemaTableExists(PosConn, QStringLiteral("SaleDoubt")) == 0)
            return 0;
        for (Recordset rs = PosConn.query(QStringLiteral("SELECT * FROM SaleDoubt ORDER BY SdtDate, SdtWrtdate, SdtWrttime, SdtPosNo"));
             !rs.eof(); rs.moveNext())
            notes.push_back(ReadSaleDoubtNote(rs));
    } catch (const PosError& e) {
        const QString failed = WriteLog(kLogCodeSalesInDoubt, QStringLiteral("확인 대기 판매 조회 실패: ") + e.description());
        if (!failed.isEmpty())
            qWarning().noquote() << "daily log:" << failed;
        return 0;
    }
    if (notes.empty())
        return 0;
    QString list;
    for (const SaleDoubtNote& n : notes) {
        const QString stamp = QDate::fromString(n.wrtdate, QStringLiteral("yyyyMMdd")).toString(QStringLiteral("yyyy-MM-dd")) + u' '
                              + QTime::fromString(n.wrttime, QStringLiteral("HHmmss")).toString(QStringLiteral("HH:mm:ss"));
        const QString line = QStringLiteral("전표 %1번, 금액 %2원, %3").arg(n.chtNo).arg(FmtMoney(n.hab, 0), stamp);
        list += QStringLiteral("\r\n") + line;
        const QString failed = WriteLog(kLogCodeSalesInDoubt, QStringLiteral("확인 대기 판매 알림: ") + line);
        if (!failed.isEmpty())
            qWarning().noquote() << "daily log:" << failed;
    }
    platform::MsgBox(QStringLiteral("서버에 저장되었는지 확인하지 못한 판매가 %1건 있습니다. 판매는 포스에 저장되어 있습니다.").arg(notes.size())
                         + list
                         + QStringLiteral("\r\n다시 계산하지 마십시오. 서버에 연결되면 서버에 없는 판매를 보냅니다. "
                                          "계속 남아 있으면 관리자에게 알리십시오."),
                     platform::vbExclamation, QStringLiteral("저장확인"));
    return int(notes.size());
}
