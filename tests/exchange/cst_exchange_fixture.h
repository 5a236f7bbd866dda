#pragma once
// The customer-server exchange on real databases: the terminal's local database is this test's
// database (MainConn and PosConn on it), the customer server a second database of the same engine
// on its own link (CstServerConn) with CstCode, ZevRegistry and the June 2021 month tables. Store
// 12, work date 30 June 2021, online and connected.
#include "support/db_fixture.h"
#include "support/table_rows.h"
#include "support/test_values.h"

#include "core/session.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "exchange/server_tables.h"
#include "slips/cst_server_records.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"

class CstExchangeTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MainConn.open(connText());
        PosConn.open(connText());
        CreateTables();
        for (int16_t kind : {1, 2}) {
            CreatePanChitOnOffTable(kind);
            CreatePanListOnOffTable(kind);
        }
        serverText = makeDatabase();
        CstServerConn.open(serverText, ShareMode::Separate);
        CreateCatalogueTable(CstServerConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"));
        CreateCatalogueTable(CstServerConn, QStringLiteral("ZevRegistry"), QStringLiteral("ZevRegistry"));
        CstServerSettings.SupTrsNo = 12;
        CstServerState = 2;
        PosOnLineMode = 1;
        WorkDate = {2021, 6, 30};
        EnsureServerTables(2106);
    }
    void TearDown() override
    {
        SetStatementHook({});
        CstServerConn.close();
        DbTest::TearDown();
    }

    // A customer on the server with its totals (visits, sales, points twice over).
    void AddServerCustomer(int key, int store, int visits, int sales, int points)
    {
        testrows::InsertRow(CstServerConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), key}, {QStringLiteral("CcdNo"), 1000 + key},
                             {QStringLiteral("CcdName"), QStringLiteral("고객%1").arg(key)},
                             {QStringLiteral("CcdSss1"), store}, {QStringLiteral("CcdTcnt"), visits},
                             {QStringLiteral("CcdTvelda"), sales}, {QStringLiteral("CcdTjumsu"), points},
                             {QStringLiteral("CcdCnt"), visits}, {QStringLiteral("CcdVelda"), sales},
                             {QStringLiteral("CcdJumsu"), points}});
    }
    // The server's totals of a customer: Tcnt, Tvelda, Tjumsu, Cnt, Velda, Jumsu.
    std::vector<Currency> ServerTotals(int key)
    {
        const Recordset rs = CstServerConn.query(
            QStringLiteral("Select CcdTcnt, CcdTvelda, CcdTjumsu, CcdCnt, CcdVelda, CcdJumsu From CstCode Where CcdKey=?"),
            {key});
        std::vector<Currency> v;
        for (int i = 0; i < 6; ++i)
            v.push_back(rs.getMoney(i));
        return v;
    }
    int64_t Count(Connection& conn, const QString& sql, const SqlArgs& args = {})
    {
        return conn.query(sql, args).getInt64(0);
    }

    // A sale of the customer as the sale writer leaves the live records: the slip of date (yyyymmdd)
    // and number, its amount and points; the customer's totals as read and after the sale.
    void LiveSale(const QString& date, int32_t chtNo, int customer, Currency amount, Currency points)
    {
        PanChitTsRec& c = PanChitTsLive;
        c = PanChitTsRec{};
        c.PctYear = int16_t(date.left(4).toInt());
        c.PctMon = int16_t(date.mid(4, 2).toInt());
        c.PctDay = int16_t(date.mid(6, 2).toInt());
        c.PctDate = date;
        c.PctComNo = CstServerSettings.SupTrsNo;
        c.PctChtNo = chtNo;
        c.PctPosNo = 3;
        c.PctHab = amount;
        c.PctCSTKey = C(customer);
        c.PctPsnName = QStringLiteral("O'Brien'); Drop Table CstCode; --");
        c.PctWrtTime = QStringLiteral("101500");
        PanListTsRec& l = PanListTsLive;
        l = PanListTsRec{};
        l.PclYear = c.PctYear;
        l.PclMon = c.PctMon;
        l.PclDay = c.PctDay;
        l.PclDate = date;
        l.PclComNo = c.PctComNo;
        l.PclChtNo = chtNo;
        l.PclGum01 = amount;
        l.PclGum02 = points;
        CstServerRec = CstCodeRow{};
        CstServerRec.CcdKey = C(customer);
        CstServerRec.CcdLpdate = date;
        CstServerChange = {C(customer), C(1), amount, points, C(1), amount, points};
    }

    QString serverText;
};
