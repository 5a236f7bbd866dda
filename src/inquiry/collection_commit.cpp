#include "inquiry/collection_commit.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "exchange/screen_exchange.h"
#include "payment/commit_links.h"
#include "payment/sale_commit.h"
#include "payment/tender_records.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "print/receipt_composer.h"
#include "print/receipt_file.h"
#include "screen/screen_state.h"
#include "screen/written_sale.h"
#include "slips/audit_records.h"
#include "slips/card_result.h"
#include "slips/customer_points.h"
#include "slips/goods_customer_records.h"
#include "journal/journal_cancels.h"
#include "journal/journal_notes.h"
#include "slips/paid_sale_write.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/slip_numbering.h"
#include "ui/grid_routines.h"

#include <QFile>

void SetOiReturnChit(const CollectionEntry& e)
{
    PanChitRow& c = PanChitRec;
    c.PctYear = WorkDate.Year;
    c.PctMon = WorkDate.Month;
    c.PctDay = WorkDate.Day;
    c.PctDate = e.WorkDateText;
    const int32_t no = NextPanChtNo(e.WorkDateText, 0, int16_t(e.WorkDateText.mid(2, 4).toInt()));
    c.PctPosNo = PosSettings.giSetPosNo;
    c.PctPsnKey = LoginUser.LogPsnKey;
    c.PctTrsKey = SaleTrs.TcdKey;
    c.PctHab = c.PctTax = c.PctGum = c.PctBuga = c.PctNtx = c.PctDc = Currency();
    c.PctCDKey = 0;
    c.PctCstKey = CurrentCstRec.CcdKey;
    c.PctGaSel = int16_t(SalePriceLevel);
    c.PctHalSel = int16_t(HalinFlag);
    c.PctChk = 0;
    // Unsent until written: the sale write marks it by where it goes (offline the upload sends it).
    c.PctJunsong = 0;
    c.PctSss1 = c.PctSss3 = 0;
    c.PctSss4 = Currency();
    c.PctSss5 = {};
    c.PctSss2 = 9;
    // The amounts, the card result and the write stamp as a paid sale takes them.
    TenderEntry t;
    t.ChtNoText = QString::number(no);
    t.Received = e.Cash + e.Card;
    t.Cash = e.Cash;
    t.Card = e.Card;
    TenderToSale(t);
}

void SetOiReturnList(const CollectionEntry& e)
{
    const PanChitRow& c = PanChitRec;
    PanListRow& l = PanListRec;
    l.PclYear = c.PctYear;
    l.PclMon = c.PctMon;
    l.PclDay = c.PctDay;
    l.PclDate = c.PctDate;
    l.PclChtNo = c.PctChtNo;
    l.PclPosNo = c.PctPosNo;
    l.PclPsnKey = c.PctPsnKey;
    l.PclSel = 0;
    l.PclSss1 = 0;
    l.PclSss2 = e.SignFlag;
    l.PclSss3 = l.PclSss4 = l.PclSss5 = 0;
}

void SetOiReturnPoint(const CollectionEntry& e)
{
    const PointsRules r = ReadPointsRules();
    const bool withCard = !e.Card.isZero();
    if ((withCard && r.PosCstCard == 1) || r.PosBnsOisangNot != 1)
        return;
    const Currency a = e.Cash + e.Card;
    CstCodeRow& cst = CurrentCstRec;
    cst.CcdTvelda += a;
    cst.CcdTcnt += Currency::fromInt(1);
    cst.CcdVelda += a;
    cst.CcdCnt += Currency::fromInt(1);
    cst.CcdLpdate = platform::Now().toString(QStringLiteral("yyyyMMdd"));
    const int16_t d = withCard ? r.PosCstJumsu2 : r.PosCstJumsu;
    Currency p;
    if (d != 0 && !a.isZero()) {
        // The rounding constant is added whatever the sign: a cancelled card collection too.
        const Currency units = Currency::fromDouble(a.toDouble() / double(d)) + PointRoundingAddFor(r.RoundingMode);
        p = units.truncate() * int64_t(r.unitPoints());
        cst.CcdTjumsu += p;
        cst.CcdJumsu += p;
    }
    PanListRow& l = PanListRec;
    l.PclGum01 = PanChitRec.PctHab;
    l.PclGum02 = p;
    l.PclGum03 = cst.CcdVelda;
    l.PclGum04 = cst.CcdJumsu;
}

namespace {

void PrintCollectionReceipt()
{
    const PanChitRow& c = PanChitRec;
    CommitLinks& links = commitLinks();
    links.PrintReceiptFile(c.PctDate, c.PctChtNo, kReceiptCollection, 0);
    if (PosSettings.giSetPrint == 0 || ReceiptPrintToggle != 1)
        return;
    const QString file = ReceiptFilePath(c.PctDate, PosOnLineMode, c.PctChtNo);
    if (QFile::exists(file))
        links.ReprintReceiptFile(file, 0);
    else
        links.PrintReceipt(c.PctDate, c.PctChtNo, kReceiptCollection, 0);
}

void ClearForNextCustomer(SalesScreenLink* screen)
{
    ClearSaleRecordsInOrder();
    if (screen)
        ClearGrid(screen->SalesGrid());
    PresetChtFlag = 0;
    PresetChtNo = 0;
}

} // namespace

CollectionResult CommitCollection(const CollectionEntry& e, SalesScreenLink* screen)
{
    CollectionResult out;
    if ((e.CardRoad ? e.Card : e.Cash).isZero())
        return out;
    const platform::WaitCursor wait;
    // A credit sale picked for repayment keeps its number for the repayment: the collection is a
    // slip of its own and never takes it (nor gives it up when it is not written).
    const int16_t presetFlag = PresetChtFlag;
    const int32_t presetNo = PresetChtNo;
    PresetChtFlag = 0;
    PresetChtNo = 0;
    // The points step adds the collection to the customer in memory: a write that fails takes it
    // back, or Enter again would count it twice.
    const CstCodeRow customer = CurrentCstRec;
    PaidSaleResult written;
    try {
        ClearPanChitRec();
        ClearPanGodsRec();
        ClearPanChitTRec();
        ClearPanGodsTRec();
        ClearPanListRec();
        ClearPanListTRec();
        SetOiReturnChit(e);
        SetOiReturnList(e);
        if (!CurrentCstRec.CcdKey.isZero())
            SetOiReturnPoint(e);
        PaidSaleWrite in;
        in.WorkDateText = e.WorkDateText;
        in.Collection = true;
        in.ProbeCustomerServer = [] { screenExchange().CheckCustomerServerOnline(); };
        // The slip carries the card request it records: its approval, or the cancellation it takes.
        in.Carried = HeldCardApprovalNote(e.ApprovalsFrom, PanChitRec.PctCmitNo);
        for (const NoteKey& k : HeldCancellationNotes())
            in.Carried.push_back(k);
        written = WritePaidSale(in);
    } catch (const PosError& err) {
        written.Outcome = PaidSaleOutcome::Failed;
        written.ErrorText = QStringLiteral("[저장오류:") + err.description() + u']';
    }
    if (written.Outcome != PaidSaleOutcome::Written) {
        CurrentCstRec = customer;
        PresetChtFlag = presetFlag;
        PresetChtNo = presetNo;
        out.Outcome = CollectionOutcome::Failed;
        out.ErrorText = written.ErrorText;
        return out;
    }
    out.Outcome = CollectionOutcome::Written;
    const PanChitRow& c = PanChitRec;
    // The slip holds its card approval now: closing the window must not cancel it. A cancellation
    // it took is carried too.
    ReleaseCardApproval(e.ApprovalsFrom, c.PctCmitNo);
    ReleaseHeldCancellation();
    if (!written.LocalCopyError.isEmpty())
        AfterSale(QStringLiteral("저장확인"), [&] {
            throw PosError(-1, QStringLiteral("외매회수는 저장되었으나 포스의 사본을 저장하지 못했습니다. (%1)")
                                   .arg(written.LocalCopyError));
        });
    if (!written.InDoubtText.isEmpty())
        AfterSale(QStringLiteral("저장확인"), [&] {
            throw PosError(-1, QStringLiteral("서버의 저장 여부를 확인하지 못했습니다. 다시 기록하지 말고 전표 %1번을 "
                                              "확인하십시오.")
                                   .arg(c.PctChtNo));
        });
    if (!CurrentCstRec.CcdKey.isZero())
        AfterSale(QStringLiteral("통합고객"), [] { PostToCustomerServer(0); });
    AfterSale(QStringLiteral("영수증"), [] { PrintCollectionReceipt(); });
    if (!e.CardRoad) {
        const QString text = QString::number(c.PctChtNo) + u',' + c.PctHab.toString() + u',' + e.PartnerName;
        AfterSale(QStringLiteral("기록"), [&] { WritePosLog(1, kLogCollection, text, QString(), QString(), 0); });
    }
    ClearForNextCustomer(screen);
    return out;
}
