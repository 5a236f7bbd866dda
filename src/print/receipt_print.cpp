/*
 * Turns a slip, reloaded from the month tables or still standing in the records, into a printed
 * receipt. PrintReceiptTo resolves the call values first, opens the port only when there is a
 * slip, then has the points slip and the copies composed. The slip records are shared globals: the
 * reload fills them, and ComposeReceipt chooses the copies from them, so PrepareReceiptCall has to
 * run before it. The database source answers the composer's further questions, and the failure
 * message serves both the printer and the stored file.
 */
#include "print/receipt_print.h"

#include "core/failure_note.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "devices/printer_port.h"
#include "platform/services.h"
#include "print/receipt_copies.h"
#include "slips/goods_customer_records.h"
#include "slips/record_fields.h"
#include "slips/sale_records.h"

#include <cmath>

namespace {

// The month digits become part of table names, which a query cannot bind as a parameter, so
// LoadReceiptSlip asks for eight plain digits before it builds any SQL. Only the form is checked:
// "20241399" passes.
bool IsChitDate(const QString& d)
{
    if (d.size() != 8)
        return false;
    for (const QChar c : d)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The month tables of a slip date: "yyyymmdd" -> "yymm".
QString MonthOf(const QString& chitDate)
{
    // The century is left out: "20240315" gives "2403", and so the table PanChit2403.
    return chitDate.mid(2, 4);
}

// Int(total / unit) * money in double precision; 0 unless online with the usable-money lines on.
Currency Usable(Currency total, Currency unit, Currency money)
{
    // Only whole units count: total 12,500, unit 1,000 and money 100 give floor(12.5) * 100 =
    // 1,200. The unit must not be zero, which ComposeReceipt checks before calling.
    return Currency::fromDouble(std::floor(total.toDouble() / unit.toDouble()) * money.toDouble());
}

} // namespace

// ---- The database source ----

std::optional<StoreHeading> DbReceiptSource::store()
{
    // The query has no filter, so the heading comes from the row the recordset opens on; an empty
    // table gives nullopt instead of blank fields.
    Recordset rs;
    if (RsOpen(MainConn, rs, QStringLiteral(" Select * From ComCode")) == 0)
        return std::nullopt;
    StoreHeading s;
    s.PrtName = StrNz(rs.value(QStringLiteral("ComPrtName")));
    s.Tel = StrNz(rs.value(QStringLiteral("ComTel")));
    s.Addr = StrNz(rs.value(QStringLiteral("ComAddr")));
    s.SaupNo = StrNz(rs.value(QStringLiteral("ComSaupNo")));
    s.Psn = StrNz(rs.value(QStringLiteral("ComPsn")));
    s.Uptae = StrNz(rs.value(QStringLiteral("ComUptae")));
    s.Jongmok = StrNz(rs.value(QStringLiteral("ComJongmok")));
    return s;
}

// Read straight into GdsCodeRec, as the goods lookups do.
const GdsCodeRow& DbReceiptSource::goods(Currency goodsKey)
{
    // Cleared first, so an unknown key gives an empty row and not the goods looked up before it.
    ClearGdsCodeRec();
    // Runs once per goods line of every copy: kept prepared.
    const Recordset rs = MainConn.queryKept(QStringLiteral("Select * From GdsCode Where GcdKey=?"), {goodsKey});
    if (rs.recordCount() > 0) {
        // Read once, at the first goods row found, and kept as long as this source lives. Each
        // print makes its own source, so a changed setting counts from the next receipt.
        if (!bonusPoint_)
            bonusPoint_ = GetRegInt(QStringLiteral("PosGdsBnsPoint"));
        ReadGdsCodeRec(rs, *bonusPoint_);
    }
    return GdsCodeRec;
}

int32_t DbReceiptSource::regInt(const QString& key)
{
    return GetRegInt(key);
}

Currency DbReceiptSource::regIntCur(const QString& key)
{
    return GetRegIntCur(key);
}

QString DbReceiptSource::regChar(const QString& key)
{
    return GetRegChar(key);
}

QString DbReceiptSource::setting(const QString& key)
{
    return GetSetting(key);
}

PartnerLedger DbReceiptSource::partnerLedger(const QString& chitDate, Currency trsKey, Currency slipCredit)
{
    // Each figure below has its own query, and a query without rows leaves its figure as it was. A
    // partner missing from TrsCode can therefore still get credit and collection sums, with found
    // staying false.
    const QString yymm = MonthOf(chitDate);
    const Dialect& d = MainConn.dialect();
    PartnerLedger p;
    Recordset rs;
    // The month filter stays in the join, so a partner without ledger rows still gives its row.
    if (RsOpen(MainConn, rs,
               QStringLiteral(" SELECT B.TcdKey, B.TcdNo, B.TcdName, ") + d.moneySum(QStringLiteral("A.TmsMiMiji"))
                   + QStringLiteral(" AS TmsMiMiji, ") + d.moneySum(QStringLiteral("A.TmsMcMisu"))
                   + QStringLiteral(" AS TmsMcMisu "
                                    " FROM TrsCode B "
                                    " LEFT JOIN TrsMast") + yymm
                   + QStringLiteral(" A ON A.TmsTrsKey=B.TcdKey AND substr(A.TmsDate, 1, 6)=? "
                                    " WHERE B.TcdKey=? "
                                    " GROUP BY B.TcdKey, B.TcdNo, B.TcdName"),
               {chitDate.left(6), trsKey})
        > 0) {
        p.found = true;
        p.TcdNo = CurNz(rs.value(QStringLiteral("TcdNo")));
        p.TcdName = StrNz(rs.value(QStringLiteral("TcdName")));
        p.previous = CurNz(rs.value(QStringLiteral("TmsMcMisu"))) - CurNz(rs.value(QStringLiteral("TmsMiMiji")));
    }
    // One text serves two queries: %1 becomes "<=" for the credit up to and including the slip's
    // date, and "=" for that date alone.
    const QString credit = QStringLiteral(" SELECT PctTrsKey, ") + d.moneySum(QStringLiteral("PctOiSang"))
                         + QStringLiteral(" AS PctOiSang FROM PanChit") + yymm
                         + QStringLiteral(" WHERE PctTrsKey=? AND PctJunsong=1 AND PctDate%1? GROUP BY PctTrsKey");
    if (RsOpen(MainConn, rs, credit.arg(QStringLiteral("<=")), {trsKey, chitDate}) > 0)
        p.previous += CurNz(rs.value(QStringLiteral("PctOiSang")));
    // The slip's own credit is taken off: 30,000 for the day with 10,000 on this slip leaves
    // 20,000. Without a row nothing is subtracted either.
    if (RsOpen(MainConn, rs, credit.arg(QStringLiteral("=")), {trsKey, chitDate}) > 0)
        p.today = CurNz(rs.value(QStringLiteral("PctOiSang"))) - slipCredit;
    if (RsOpen(MainConn, rs,
               QStringLiteral(" SELECT PctTrsKey, ") + d.moneySum(QStringLiteral("PctRGum"))
                   + QStringLiteral(" AS PctRGum FROM PanChit") + yymm
                   + QStringLiteral(" WHERE PctTrsKey=? AND PctJunsong=1 AND PctSss2=9 GROUP BY PctTrsKey"),
               {trsKey})
        > 0)
        p.collected = CurNz(rs.value(QStringLiteral("PctRGum")));
    RsClose(rs);
    return p;
}

// ---- The reload ----

bool LoadReceiptSlip(const QString& chitDate, int32_t chitNo, int16_t kind, ReceiptCall& call)
{
    // Cleared before the date check, so that a bad date or a missing slip leaves no earlier slip
    // in these records. A collection reads no goods below, so PanGodsRec is left alone for it.
    ClearPanChitRec();
    if (kind != kReceiptCollection)
        ClearPanGodsRec();
    ClearPanListRec();
    if (!IsChitDate(chitDate))
        return false;
    const QString yymm = MonthOf(chitDate);
    Recordset rs;
    if (RsOpen(MainConn, rs,
               QStringLiteral(" SELECT A.*, C.TcdNo, C.TcdName, D.PcdNo, D.PcdName "
                              " FROM PanChit") + yymm
                   + QStringLiteral(" A "
                                    " LEFT JOIN TrsCode C ON A.PctTrsKey=C.TcdKey "
                                    " LEFT JOIN PsnCode D ON A.PctPsnKey=D.PcdKey "
                                    " WHERE A.PctDate=? AND A.PctChtNo=? "),
               {chitDate, chitNo})
        == 0)
        return false;
    ReadPanChitRec(rs);
    // These have to be taken now, because rs is reused for the customer, goods and list queries
    // below. The left joins keep the slip's row even when its partner or cashier has no code row.
    call.partnerNo = CurNz(rs.value(QStringLiteral("TcdNo")));
    call.partnerName = StrNz(rs.value(QStringLiteral("TcdName")));
    call.cashierNo = CurNz(rs.value(QStringLiteral("PcdNo")));
    call.cashierName = StrNz(rs.value(QStringLiteral("PcdName")));

    // CstServerState picks both the connection and the table; a value other than 0, 1 or 2 leaves
    // cstConn null and the customer query is skipped.
    Connection* cstConn = nullptr;
    QString cstTable = QStringLiteral("CstCode");
    switch (CstServerState) {
    case 0: cstConn = &MainConn; break;
    case 1: cstConn = &PosConn; cstTable = QStringLiteral("CstCodeTs"); break;
    case 2: cstConn = &CstServerConn; break;
    default: break;
    }
    if (cstConn && RsOpen(*cstConn, rs, QStringLiteral(" SELECT * FROM %1 WHERE CcdKey=? ").arg(cstTable),
                          {PanChitRec.PctCstKey}) > 0)
        ReadCurrentCstRec(rs);

    if (kind != kReceiptCollection) {
        const int rows = RsOpen(MainConn, rs,
                                QStringLiteral(" SELECT * FROM PanGods") + yymm
                                    + QStringLiteral(" WHERE PcgDate=? AND PcgChtNo=? ORDER BY PcgSeqNo"),
                                {chitDate, chitNo});
        for (int line = 1; line <= rows && line <= slips::kLastLine; ++line, rs.moveNext())
            ReadPanGodsRec(rs, line);
    }
    if (RsOpen(MainConn, rs,
               QStringLiteral(" SELECT * FROM PanList") + yymm + QStringLiteral(" WHERE PclDate=? AND PclChtNo=? "),
               {chitDate, chitNo})
        > 0)
        ReadPanListRec(rs);
    RsClose(rs);
    return true;
}

// ---- The print ----

bool PrepareReceiptCall(ReceiptSource& src, ReceiptCall& call, int16_t loadFlag)
{
    call.bnsMnySel = src.regInt(QStringLiteral("PosBnsMnySel"));
    call.bnsJumsu = src.regIntCur(QStringLiteral("PosBnsJumsu"));
    call.bnsGum = src.regIntCur(QStringLiteral("PosBnsGum"));
    call.bnsMoney = src.regIntCur(QStringLiteral("PosBnsMoney"));
    // A reload takes partner and cashier from the slip's own row. Without one the records in
    // memory stand, and both come from the current sale and login. Only the reload can answer
    // false.
    if (loadFlag != 0)
        return LoadReceiptSlip(call.chitDate, call.chitNo, call.kind, call);
    call.partnerNo = SaleTrs.TcdNo;
    call.partnerName = SaleTrs.TcdName;
    call.cashierNo = LoginUser.PcdNo;
    call.cashierName = LoginUser.PcdName;
    return true;
}

void ComposeReceipt(ReceiptOutput& out, ReceiptSource& src, ReceiptCall& call, const ReceiptExtras& extras)
{
    // The zero checks keep Usable from dividing by zero. If one condition fails, both amounts stay
    // as the caller left them in call.
    if (PosOnLineMode == 1 && call.bnsMnySel != 0 && !call.bnsGum.isZero() && !call.bnsJumsu.isZero()
        && !call.bnsMoney.isZero()) {
        call.usableByAmount = Usable(CurrentCstRec.CcdVelda, call.bnsGum, call.bnsMoney);
        call.usableByPoints = Usable(CurrentCstRec.CcdJumsu, call.bnsJumsu, call.bnsMoney);
    }
    // The partner's number comes from call and not from the records, since a reload and a sale in
    // hand get it from different places.
    ReceiptCopyInputs copies;
    copies.trsKey = PanChitRec.PctTrsKey;
    copies.partnerNo = call.partnerNo;
    copies.card = PanChitRec.PctCard;
    copies.credit = PanChitRec.PctOiSang;
    copies.cardNo = PanChitRec.PctCardNo;
    copies.approvalNo = PanChitRec.PctCmitNo;
    copies.signedOnPad = PanListRec.PclSss2;
    copies.posCardCnt = src.regInt(QStringLiteral("PosCardCnt"));
    copies.setTrsPrtNot = src.regInt(QStringLiteral("SetTrsPrtNot"));
    copies.vanKind = PosSettings.giSetVan;
    copies.extraCopies = PosSettings.giSetOiPrnSu;

    ReceiptComposer composer(out, src, call, extras);
    if (ReceiptComposer::PointsSlipDue())
        composer.pointsSlip();
    for (const int pass : ReceiptCopyPasses(copies))
        composer.copy(pass);
    // Sends whatever followed the last cut. A printer error is thrown from here, where the caller
    // can report it; left to the sink's destructor, it would be swallowed.
    out.flush();
}

QString ReceiptFailureSaid(const std::exception& e, bool storing)
{
    // The stored file's failures are a file's; the printer's a device's or, where the port is a
    // file, that file's. The cause is the one met, never a list of guesses.
    QString said = storing ? QStringLiteral("영수증 사본을 저장하지 못했습니다. ") : QStringLiteral("영수증을 출력하지 못했습니다. ");
    // A cause found by FailureCause comes first, then the printer advice for a device error, then
    // the general sentence. The cast gives null for other exception types, hence the test of p.
    const auto* p = dynamic_cast<const PosError*>(&e);
    if (const QString cause = FailureCause(e); !cause.isEmpty())
        said += cause;
    else if (p && p->kind() == PosError::Device)
        said += QStringLiteral("프린터의 전원과 용지, 연결을 확인하십시오.");
    else
        said += QStringLiteral("영수증을 만드는 중에 오류가 났습니다.");
    return said;
}

void ShowReceiptFailure(const std::exception& e, const QString& title, bool storing)
{
    ShowFailure(ReceiptFailureSaid(e, storing), QStringLiteral("receipt ") + title, e, title,
                platform::vbCritical | platform::vbInformation);
}

// Errors while preparing the call or opening the port reach the caller as exceptions; those met
// while composing or sending are shown here and come back as Failed.
ReceiptOutcome PrintReceiptTo(PrinterSink& sink, const QString& chitDate, int32_t chitNo, int16_t kind,
                              int16_t loadFlag)
{
    DbReceiptSource src;
    ReceiptCall call;
    call.chitDate = chitDate;
    call.chitNo = chitNo;
    call.kind = kind;
    if (!PrepareReceiptCall(src, call, loadFlag))
        return ReceiptOutcome::NoSlip;

    PrinterJob job(sink);   // a port that cannot be opened reaches the caller
    PrinterReceiptOutput out(job);
    // Two levels, because sendComposedLines() can throw as well: its error then leaves the inner
    // handler and the outer one shows it in place of the first. That send also empties the buffer,
    // so the destructor of out has nothing left to print.
    try {
        try {
            ComposeReceipt(out, src, call);
        } catch (const std::exception&) {
            // The lines composed before the failure are printed, as line by line they would have
            // been; a printer failing on them failed first and is the one shown.
            out.sendComposedLines();
            throw;
        }
    } catch (const std::exception& e) {
        // The job is ended before the message is shown, so it does not stay open while the message
        // is up.
        job.end();
        ShowReceiptFailure(e, out.flags().failureTitle);
        return ReceiptOutcome::Failed;
    }
    return ReceiptOutcome::Printed;
}

ReceiptOutcome PrintReceipt(const QString& chitDate, int32_t chitNo, int16_t kind, int16_t loadFlag)
{
    // The sink is built anew for each receipt from the settings as they stand at that moment.
    PortPrinterSink sink(PosSettings.gsSetPrnPort, PortMapFromSettings());
    return PrintReceiptTo(sink, chitDate, chitNo, kind, loadFlag);
}
