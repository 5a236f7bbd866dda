/*
 * Copies the sale in hand from its local records into the records meant for the customer server,
 * and reads staged rows back into a second set. The gtMove functions take their input from
 * globals, so the slip, tender list and customer must be complete before they run. Live and staged
 * records are kept apart, so reading a stored row does not overwrite the current sale.
 */
#include "slips/cst_server_records.h"

#include "core/values.h"
#include "db/cst_server.h"
#include "slips/key_lookups.h"
#include "slips/sale_records.h"
#include "slips/slip_reader.h"

PanChitTsRec PanChitTsLive, PanChitTsStaged;
PanListTsRec PanListTsLive, PanListTsStaged;
CstCodeRow CstServerRec;
CstTotalsRec CstServerChange;

void gtMovePanChitTs()
{
    const PanChitRow& s = PanChitRec;
    PanChitTsRec& t = PanChitTsLive;
    t.PctYear = s.PctYear;
    t.PctMon = s.PctMon;
    t.PctDay = s.PctDay;
    t.PctDate = s.PctDate;
    // The company number comes from the server settings and not from the slip. It is part of the
    // key by which a slip's rows are replaced, so the tender row must carry the same one.
    t.PctComNo = CstServerSettings.SupTrsNo;
    t.PctChtNo = s.PctChtNo;
    t.PctPosNo = s.PctPosNo;
    t.PctPsnKey = s.PctPsnKey;
    t.PctTrsKey = s.PctTrsKey;
    t.PctHab = s.PctHab;
    t.PctTax = s.PctTax;
    t.PctGum = s.PctGum;
    t.PctBuga = s.PctBuga;
    t.PctNtx = s.PctNtx;
    t.PctRGum = s.PctRGum;
    t.PctCGum = s.PctCGum;
    t.PctMoney = s.PctMoney;
    t.PctDc = s.PctDc;
    t.PctCard = s.PctCard;
    t.PctOisang = s.PctOiSang;
    t.PctCSobi = s.PctCSobi;
    t.PctCDKey = s.PctCDKey;
    t.PctCSTKey = s.PctCstKey;
    t.PctCDComNo = s.PctCdComNo;
    t.PctCDComName = s.PctCdComName;
    t.PctGaSel = s.PctGaSel;
    t.PctHalSel = s.PctHalSel;
    t.PctCardNo = s.PctCardNo;
    t.PctCardDate = s.PctCardDate;
    t.PctCDGubun = s.PctCdGubun;
    t.PctCmitNo = s.PctCmitNo;
    t.PctCmitDate = s.PctCmitDate;
    t.PctGaMyNo = s.PctGamyNo;
    t.PctWrtDate = s.PctWrtdate;
    t.PctWrtTime = s.PctWrttime;
    t.PctChk = s.PctChk;
    t.PctJunsong = s.PctJunsong;
    // The cashier's name is taken before the account lookup replaces the looked-up name.
    t.PctPsnNo = LookupPsnByKey(t.PctPsnKey);
    // A number of zero leaves the name empty, so that a name from another lookup in CstLookupRec
    // is not taken over.
    t.PctPsnName = t.PctPsnNo != Currency() ? CstLookupRec.Name : QString();
    t.PctTrsNo = LookupTrsByKey(t.PctTrsKey);
    t.PctTrsName = t.PctTrsNo != Currency() ? CstLookupRec.Name : QString();
    t.PctSss1 = s.PctSss1;
    t.PctSss2 = s.PctSss2;
    t.PctSss3 = s.PctSss3;
    // The local amount is converted to an integer here; the flags around it are copied as they
    // are.
    t.PctSss4 = ToInt32(s.PctSss4);
    t.PctSss5 = s.PctSss5;
}

void gtMovePanListTs()
{
    const PanListRow& s = PanListRec;
    PanListTsRec& t = PanListTsLive;
    t.PclYear = s.PclYear;
    t.PclMon = s.PclMon;
    t.PclDay = s.PclDay;
    t.PclDate = s.PclDate;
    t.PclComNo = CstServerSettings.SupTrsNo;
    t.PclChtNo = s.PclChtNo;
    t.PclPosNo = s.PclPosNo;
    t.PclPsnKey = s.PclPsnKey;
    t.PclSel = s.PclSel;
    t.PclJaSangPum = s.PclJaSangPum;
    t.PclTaSangPum = s.PclTaSangPum;
    t.PclGum01 = s.PclGum01;
    t.PclGum02 = s.PclGum02;
    t.PclGum03 = s.PclGum03;
    t.PclGum04 = s.PclGum04;
    t.PclGum05 = s.PclGum05;
    t.PclGum06 = s.PclGum06;
    t.PclGum07 = s.PclGum07;
    t.PclGum08 = s.PclGum08;
    t.PclGum09 = s.PclGum09;
    t.PclGum10 = s.PclGum10;
    t.PclSss1 = s.PclSss1;
    t.PclSss2 = s.PclSss2;
    t.PclSss3 = s.PclSss3;
    t.PclSss4 = s.PclSss4;
    t.PclSss5 = s.PclSss5;
}

void gtMoveCstCodeTs()
{
    const CstCodeRow& s = CurrentCstRec;
    CstCodeRow t;   // every other field 0 or ""
    t.CcdKey = s.CcdKey;
    t.CcdLpdate = s.CcdLpdate;
    t.CcdTcnt = s.CcdTcnt;
    t.CcdTvelda = s.CcdTvelda;
    t.CcdTjumsu = s.CcdTjumsu;
    t.CcdCnt = s.CcdCnt;
    t.CcdVelda = s.CcdVelda;
    t.CcdJumsu = s.CcdJumsu;
    // The whole record is replaced, so no field of a customer handled before remains.
    CstServerRec = t;
    // The change is worked out only when the totals read earlier belong to this same customer;
    // otherwise it is an empty record, so two customers' totals are not set against each other.
    CstServerChange = CstTotalsAsRead.CcdKey == s.CcdKey ? CstTotalsChange() : CstTotalsRec{};
}

// Only the staged record is emptied; the live one keeps the sale in hand.
void ClearPanChitTsRec() { PanChitTsStaged = PanChitTsRec{}; }
void ClearPanListTsRec() { PanListTsStaged = PanListTsRec{}; }

void ReadPanChitTsRec(const Recordset& row) { slips::ReadRow(row, PanChitTsStaged); }
void ReadPanListTsRec(const Recordset& row) { slips::ReadRow(row, PanListTsStaged); }
