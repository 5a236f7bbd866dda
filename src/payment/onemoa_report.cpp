/*
 * Reports a paid sale, and the reversal of a slip it repays, to the membership service in stages
 * joined by two lists of note keys. NoteOneMoaReport fills the lists before the commit,
 * OneMoaReportStored drops the notes or makes them due, and DeleteOneMoaChit and WriteOneMoaChit
 * empty the lists and send. SendEarlierOneMoaReports has to run before those two, since it reads
 * the lists to leave this sale's requests out. The sale records must stay filled until the marks
 * are written, because the updates take their keys from them.
 */
#include "payment/onemoa_report.h"

#include "core/daily_log.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/text_width.h"
#include "customer/onemoa_client.h"
#include "db/connection.h"
#include "journal/journal_member.h"
#include "payment/sale_commit.h"
#include "platform/wait_cursor.h"
#include "screen/screen_state.h"
#include "slips/commit_values.h"
#include "slips/paid_sale_write.h"
#include "slips/sale_records.h"
#include "slips/text_date_routines.h"

#include <QDateTime>
#include <optional>

QString OneMoaEarlierCode;

namespace {

using slips::kLastLine;

// The suffix of the monthly tables follows the work date, not the slip's own date.
QString Yymm()
{
    return FormatYymm(WorkDate.Year, WorkDate.Month);
}

void LogReportError(const QString& step, const QString& error)
{
    WriteLog(kLogCodeAfterSale, QStringLiteral("원모아 ") + step + QStringLiteral(": ") + error);
}

// Runs one mark inside transactions on both links (one link counted twice offline); its own
// failure rolls them back and is only logged.
void Mark(const QString& step, const std::function<void()>& work)
{
    try {
        TransScope main(MainConn);
        TransScope pos(PosConn);
        work();
        main.commit();
        pos.commit();
    } catch (const std::exception& e) {
        LogReportError(step, QString::fromStdString(e.what()));
    }
}

// Each link has its own table and its own record: PanChit is keyed from PanChitRec, PanChitT from
// PanChitTRec.
void SetChitMark(int16_t value)
{
    const QString yymm = Yymm();
    const PanChitRow& m = PanChitRec;
    const PanChitRow& t = PanChitTRec;
    MainConn.execute(QStringLiteral("UPDATE PanChit") + yymm
                         + QStringLiteral(" SET PctSss1=? WHERE PctYear=? AND PctMon=? AND PctDay=? AND PctChtNo=?"),
                     {value, m.PctYear, m.PctMon, m.PctDay, m.PctChtNo});
    PosConn.execute(QStringLiteral("UPDATE PanChitT") + yymm
                        + QStringLiteral(" SET PctSss1=? WHERE PctYear=? AND PctMon=? AND PctDay=? AND PctChtNo=?"),
                    {value, t.PctYear, t.PctMon, t.PctDay, t.PctChtNo});
}

void MarkOneMoaChitPending()
{
    // Mark 2 is written before anything is sent, so a report broken off midway does not leave the
    // slip looking complete.
    Mark(QStringLiteral("MarkPending"), [] { SetChitMark(2); });
}

void MarkOneMoaChitSent()
{
    // The mark and the member code share the transactions, so a failed code update takes the new
    // mark back too. A code that is not 13 digits is stored as 0 and 0.
    Mark(QStringLiteral("MarkSent"), [] {
        const QString yymm = Yymm();
        const auto [code3, code4] = SplitOneMoaCode(OneMoaMember.OneMoaPersonCode);
        // Plain names for the lambda below: clang 14 (the fuzz build) cannot capture a structured binding.
        const auto s3 = code3;
        const auto s4 = code4;
        SetChitMark(OneMoaReportFailed == 0 ? 1 : 2);
        const auto codes = [&](Connection& conn, const QString& list, const QString& gods, const PanChitRow& k) {
            conn.execute(QStringLiteral("UPDATE ") + list + yymm
                             + QStringLiteral(" SET PclSss3=?, PclSss4=? WHERE PclYear=? AND PclMon=? AND PclDay=? AND PclChtNo=?"),
                         {s3, s4, k.PctYear, k.PctMon, k.PctDay, k.PctChtNo});
            conn.execute(QStringLiteral("UPDATE ") + gods + yymm
                             + QStringLiteral(" SET PcgSss3=?, PcgSss4=? WHERE PcgYear=? AND PcgMon=? AND PcgDay=? AND PcgChtNo=?"),
                         {s3, s4, k.PctYear, k.PctMon, k.PctDay, k.PctChtNo});
        };
        codes(MainConn, QStringLiteral("PanList"), QStringLiteral("PanGods"), PanChitRec);
        codes(PosConn, QStringLiteral("PanListT"), QStringLiteral("PanGodsT"), PanChitTRec);
    });
}

// The requests of the report in progress and of its reversal, noted before the sale's commit.
std::vector<NoteKey> g_reportNotes;
std::vector<NoteKey> g_reversalNotes;

// Sends the noted requests: the sale (or reversal) first, a pause, its lines, a pause. Any request
// not answered yes fails the report; one never answered is told to the cashier at once.
void SendNoted(const std::vector<NoteKey>& notes)
{
    if (notes.empty())
        return;
    // The first note travels alone, so the list must begin with the sale or reversal, ahead of its
    // lines; with a single note the second call gets an empty list.
    const journal::MemberSent sent = journal::SendMemberNotes({notes.front()});
    PauseHalfSecond();
    const journal::MemberSent lines = journal::SendMemberNotes({notes.begin() + 1, notes.end()});
    PauseHalfSecond();
    if (!sent.allGiven() || !lines.allGiven())
        OneMoaReportFailed = 1;
    if (sent.Unknown + lines.Unknown > 0)
        journal::TellUnknownMemberRequests();
}

// The code and name of an earlier slip's line as the sales screen showed them: this sale's texts
// when line n still holds the same goods, else the goods' own.
std::pair<QString, QString> EarlierLineTexts(const PanGodsLines& earlier, int n)
{
    const Currency key = earlier.PcgGdsKey[std::size_t(n)];
    if (PanGodsRec.PcgGdsKey[std::size_t(n)] == key)
        return {OneMoaLineCodes[std::size_t(n)], OneMoaLineNames[std::size_t(n)]};
    const Recordset rs =
        MainConn.query(QStringLiteral("SELECT GcdBarcode, GcdNo, GcdName, GcdKyg FROM GdsCode WHERE GcdKey=?"), {key});
    // Goods no longer in GdsCode are reported by their key, with an empty name.
    if (rs.eof())
        return {key.toString(), QString()};
    return {ShownGoodsCode(rs.getText(QStringLiteral("GcdBarcode")), rs.getMoney(QStringLiteral("GcdNo"))),
            ShownGoodsName(rs.getText(QStringLiteral("GcdName")), rs.getText(QStringLiteral("GcdKyg")))};
}

// Opens no transaction, unlike Mark; it only keeps a failure from reaching the steps that follow
// the sale.
void Trapped(const QString& step, const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        LogReportError(step, QString::fromStdString(e.what()));
    }
}

} // namespace

std::pair<int32_t, int32_t> SplitOneMoaCode(const QString& code)
{
    // Seven and six digits both fit an int32_t. "1234567890123" gives 1234567 and 890123; leading
    // zeros are lost, so "0000012000345" gives 12 and 345.
    if (code.size() != 13)
        return {0, 0};
    for (QChar c : code)
        if (c < u'0' || c > u'9')
            return {0, 0};
    return {code.left(7).toInt(), code.right(6).toInt()};
}

std::pair<QString, QString> OneSecondEarlier(const QString& date, const QString& time)
{
    const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    const QTime t(time.mid(0, 2).toInt(), time.mid(2, 2).toInt(), time.mid(4, 2).toInt());
    // An impossible date or time, such as hour 24, returns both texts unchanged.
    if (!d.isValid() || !t.isValid())
        return {date, time};
    // "20240301" with "000000" becomes "20240229" with "235959".
    const QDateTime before = QDateTime(d, t).addSecs(-1);
    return {before.date().toString(QStringLiteral("yyyyMMdd")), before.time().toString(QStringLiteral("HHmmss"))};
}

std::vector<NoteKey> NoteOneMoaReport(int32_t repaidChtNo, const QString& workDateText)
{
    // Cleared ahead of the early return, so notes of a former sale cannot be taken for this one's.
    g_reportNotes.clear();
    g_reversalNotes.clear();
    if (OneMoaClientCode.isEmpty())
        return {};
    std::optional<RepaidSlipRead> repaid;
    if (repaidChtNo != 0)
        repaid = ReadRepaidSlip(workDateText, repaidChtNo);
    const PanChitRow& c = PanChitRec;
    std::vector<NoteKey> all;
    // A repayment's reversal of the earlier slip first, one second before the new slip.
    if (repaid && !repaid->CancelKey.isEmpty()) {
        const QString member = repaid->CancelKey;
        // The reversal and its lines share this one moment, counted back from the new slip's time,
        // not the earlier slip's.
        const auto [date, time] = OneSecondEarlier(c.PctDate, c.PctWrttime);
        const PanChitRow& earlier = repaid->Chit;
        std::vector<journal::MemberRequest> requests;
        // The total changes sign: a slip of 12,000 is reversed as -12,000. Where a new sale sends
        // PclSss1, the reversal sends 0.
        OneMoaSaleReport sale{OneMoaClientCode, member, -earlier.PctHab, date, time, 0, LoginUser.PcdName, PosPcIp};
        requests.push_back({QStringLiteral("DeleteChit"), SellsAddress(sale)});
        const PanGodsLines& g = repaid->Gods;
        for (int n = 1; n <= kLastLine; ++n) {
            const auto i = std::size_t(n);
            // An empty line is skipped and does not end the loop, so lines after a gap are still
            // reported.
            if (g.PcgGdsKey[i].isZero() || g.PcgSss1[i] != 1)
                continue;
            const auto [code, name] = EarlierLineTexts(g, n);
            // The price keeps its sign and the quantity is negated: 3 at 1,000 goes as 1,000 and
            // -3.
            OneMoaLineReport line{OneMoaClientCode, member, code, name, g.PcgDanga[i], -g.PcgSu[i], date, time};
            requests.push_back({QStringLiteral("DeleteGods-%1:").arg(n) + StripBlanks(name), SellsListAddress(line)});
        }
        g_reversalNotes = journal::NoteMemberRequests(journal::RoadId::MemberReversal, requests,
                                                      {c.PctDate, time, earlier.PctChtNo});
        all = g_reversalNotes;
    }
    // Does not depend on the block above: a repayment without a member now still returns the
    // earlier slip's reversal.
    const QString member = OneMoaMember.OneMoaPersonCode;
    if (!member.isEmpty()) {
        std::vector<journal::MemberRequest> requests;
        OneMoaSaleReport sale{OneMoaClientCode, member, c.PctHab, c.PctDate, c.PctWrttime,
                              int64_t(PanListRec.PclSss1), LoginUser.PcdName, PosPcIp};
        requests.push_back({QStringLiteral("WriteChit"), SellsAddress(sale)});
        const PanGodsLines& g = PanGodsRec;
        for (int n = 1; n <= kLastLine; ++n) {
            const auto i = std::size_t(n);
            if (g.PcgGdsKey[i].isZero() || g.PcgSss1[i] != 1)
                continue;
            const QString name = OneMoaLineNames[i];
            OneMoaLineReport line{OneMoaClientCode, member, OneMoaLineCodes[i], name, g.PcgDanga[i], g.PcgSu[i],
                                  c.PctDate, c.PctWrttime};
            requests.push_back({QStringLiteral("WriteGods-%1:").arg(n) + StripBlanks(name), SellsListAddress(line)});
        }
        // The slip number goes in as 0 here; OneMoaReportStored passes the real one when the notes
        // become due.
        g_reportNotes = journal::NoteMemberRequests(journal::RoadId::MemberReport, requests, {c.PctDate, c.PctWrttime, 0});
        all.insert(all.end(), g_reportNotes.begin(), g_reportNotes.end());
    }
    return all;
}

void OneMoaReportStored(bool stored, bool inDoubt)
{
    std::vector<NoteKey> all = g_reversalNotes;
    all.insert(all.end(), g_reportNotes.begin(), g_reportNotes.end());
    // An unstored sale empties the lists, so the senders find nothing; a stored one leaves them
    // filled for the senders to take.
    if (!stored) {
        journal::DropMemberNotes(all);
        g_reportNotes.clear();
        g_reversalNotes.clear();
    } else if (!inDoubt) {
        journal::MemberNotesDue(all, PanChitRec.PctChtNo);
    }
}

void SendEarlierOneMoaReports()
{
    // This sale's own requests go with their marks and pauses.
    std::vector<NoteKey> own = g_reversalNotes;
    own.insert(own.end(), g_reportNotes.begin(), g_reportNotes.end());
    if (journal::SendDueMemberNotes(own).Unknown > 0)
        journal::TellUnknownMemberRequests();
}

void WriteOneMoaChit()
{
    // DeleteOneMoaChit may have set this just before; the reset keeps a failed reversal out of
    // this sale's mark.
    OneMoaReportFailed = 0;
    const QString member = OneMoaMember.OneMoaPersonCode;
    // Taken before the tests below, so the list is empty whichever way this returns and a second
    // call sends nothing.
    const std::vector<NoteKey> notes = std::exchange(g_reportNotes, {});
    if (member.isEmpty() || OneMoaClientCode.isEmpty() || notes.empty())
        return;
    Trapped(QStringLiteral("WriteChit"), [&] {
        const platform::WaitCursor busy;
        MarkOneMoaChitPending();
        SendNoted(notes);
        MarkOneMoaChitSent();
    });
}

void DeleteOneMoaChit(Currency)
{
    OneMoaReportFailed = 0;
    const std::vector<NoteKey> notes = std::exchange(g_reversalNotes, {});
    // The caller sets OneMoaEarlierCode from the result of the write before calling; when it is
    // empty the notes leave the list without being sent here.
    if (OneMoaEarlierCode.isEmpty() || OneMoaClientCode.isEmpty() || notes.empty())
        return;
    Trapped(QStringLiteral("DeleteChit"), [&] {
        const platform::WaitCursor busy;
        SendNoted(notes);
    });
}
