/*
 * Keeps card and cash receipt approvals in two places: the in-memory PendingApprovals, trimmed by
 * position as sales are stored, and the terminal's CardOpen table. SaveOpenApproval writes a row
 * with CopState 0, LoadOpenApprovals reads such rows back, and CloseOpenApproval sets them to 1 by
 * date and number. The functions here don't move entries between list and table; that is up to the
 * caller.
 */
#include "slips/open_approvals.h"

#include "core/money_ops.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/table_catalogue.h"
#include "platform/services.h"

#include <algorithm>
#include <memory>

std::vector<PendingApprovalRec> PendingApprovals;

void ClearPendingApprovals()
{
    PendingApprovals.clear();
}

void ReleasePendingApprovals(std::size_t from)
{
    // Without this test a position past the end would make resize add empty approvals. With 3 held
    // and from = 1, only the first stays.
    if (from < PendingApprovals.size())
        PendingApprovals.resize(from);
}

void ReleaseCardApproval(std::size_t from, const QString& approvalNo)
{
    // Only the argument is trimmed; the held numbers are compared as they stand. A blank number
    // releases nothing, so approvals without a number are not swept away.
    const QString no = approvalNo.trimmed();
    if (no.isEmpty() || from >= PendingApprovals.size())
        return;
    const auto first = PendingApprovals.begin() + std::ptrdiff_t(from);
    // Cash receipts and entries before the position stay, even with the same number.
    PendingApprovals.erase(std::remove_if(first, PendingApprovals.end(),
                                          [&](const PendingApprovalRec& a) { return a.Kind == 0 && a.ApprovalNo == no; }),
                           PendingApprovals.end());
}

namespace {

// Cuts a text to its CardOpen column's width; without a known width it goes in whole.
QString Cut(const char* column, const QString& v)
{
    const int width = db::CharColumnWidth(u"CardOpen", QString::fromLatin1(column));
    return width > 0 ? CutWidth(v, width) : v;
}

// Shared by the insert and the select. The insert binds its values by position, so a change of
// order here needs the same change there.
const QString kColumns = QStringLiteral(
    "CopDate, CopSeq, CopTime, CopPosNo, CopPsnKey, CopGbn, CopVanGbn, CopCmitNo, CopCmitDate, CopGum, "
    "CopHalbu, CopCardNo, CopCdName, CopBuga, CopNtx, CopIdNo, CopSaup, CopSim, CopState");

} // namespace

OpenApprovalRow SaveOpenApproval(const PendingApprovalRec& a)
{
    auto row = std::make_shared<OpenApprovalRow>();
    row->Approval = a;
    // The clock is read once, so date and time can't fall on different sides of midnight.
    const QDateTime now = platform::Now();
    row->Date = now.toString(QStringLiteral("yyyyMMdd"));
    const QString time = now.toString(QStringLiteral("HHmmss"));
    // The row is shared with the lambda, so the number set inside is there for the return below.
    PosConn.executeLasting([row, time](Connection& conn) {
        const Recordset rs = conn.query(QStringLiteral("SELECT MAX(CopSeq) FROM CardOpen WHERE CopDate=?"), {row->Date});
        // MAX over no rows is null, so a day's first approval gets 1; after 3 comes 4.
        row->Seq = (rs.eof() || rs.value(0).isNull() ? 0 : rs.getInt(0)) + 1;
        const PendingApprovalRec& a = row->Approval;
        conn.execute(QStringLiteral("INSERT INTO CardOpen(") + kColumns
                         + QStringLiteral(") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)"),
                     {row->Date, row->Seq, time, int(PosSettings.giSetPosNo), LoginUser.LogPsnKey, int(a.Kind),
                      int(a.VanGbn), Cut("CopCmitNo", a.ApprovalNo), Cut("CopCmitDate", a.ApprovalDate), a.Amount,
                      int(a.Instalments), Cut("CopCardNo", a.CardNo), Cut("CopCdName", a.CardName), a.Vat,
                      a.TaxFree, Cut("CopIdNo", a.IdNo), int(a.Business), int(a.Simulated)});
    });
    // Carries the approval's texts uncut, while a later load gives them as the table's columns
    // hold them.
    return *row;
}

// Time, terminal and cashier are selected with the other columns but not handed back.
std::vector<OpenApprovalRow> LoadOpenApprovals()
{
    std::vector<OpenApprovalRow> out;
    for (Recordset rs = PosConn.query(QStringLiteral("SELECT ") + kColumns
                                      + QStringLiteral(" FROM CardOpen WHERE CopState=0 ORDER BY CopDate, CopSeq"));
         !rs.eof(); rs.moveNext()) {
        OpenApprovalRow r;
        r.Date = rs.getText(QStringLiteral("CopDate")).trimmed();
        r.Seq = rs.getInt(QStringLiteral("CopSeq"));
        PendingApprovalRec& a = r.Approval;
        a.Kind = int16_t(rs.getInt(QStringLiteral("CopGbn")));
        a.VanGbn = int16_t(rs.getInt(QStringLiteral("CopVanGbn")));
        a.ApprovalNo = rs.getText(QStringLiteral("CopCmitNo")).trimmed();
        a.ApprovalDate = rs.getText(QStringLiteral("CopCmitDate")).trimmed();
        a.Amount = rs.getMoney(QStringLiteral("CopGum"));
        a.Instalments = int16_t(rs.getInt(QStringLiteral("CopHalbu")));
        a.CardNo = rs.getText(QStringLiteral("CopCardNo")).trimmed();
        a.CardName = rs.getText(QStringLiteral("CopCdName")).trimmed();
        a.Vat = rs.getMoney(QStringLiteral("CopBuga"));
        a.TaxFree = rs.getMoney(QStringLiteral("CopNtx"));
        a.IdNo = rs.getText(QStringLiteral("CopIdNo")).trimmed();
        a.Business = int16_t(rs.getInt(QStringLiteral("CopSaup")));
        a.Simulated = int16_t(rs.getInt(QStringLiteral("CopSim")));
        out.push_back(r);
    }
    return out;
}

// The row stays in the table as closed. The state is not checked first, so closing it again only
// renews the cancellation's date and time.
void CloseOpenApproval(const OpenApprovalRow& row)
{
    const QDateTime now = platform::Now();
    PosConn.execute(QStringLiteral("UPDATE CardOpen SET CopState=1, CopCnlDate=?, CopCnlTime=? WHERE CopDate=? AND CopSeq=?"),
                    {now.toString(QStringLiteral("yyyyMMdd")), now.toString(QStringLiteral("HHmmss")), row.Date, row.Seq});
}

QString ApprovalKindName(const PendingApprovalRec& a)
{
    return a.Kind == 10 ? QStringLiteral("현금영수증") : QStringLiteral("카드");
}

QString ApprovalLine(const PendingApprovalRec& a)
{
    // Both texts go in with one arg call, so a percent sign in the approval number is not taken
    // for a placeholder.
    QString line = QStringLiteral("금액 %1원, 승인번호 %2").arg(FmtMoney(a.Amount, 0), a.ApprovalNo.trimmed());
    if (!a.CardNo.isEmpty())
        line += QStringLiteral(", 카드 ") + a.CardNo;
    return line;
}
