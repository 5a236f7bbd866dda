// A sale's own id: main holds each once and is asked by it alone. A terminal whose file is new (or
// restored from a copy) sends its sales up without taking another's for its own, and without
// sending one of its own twice.
#include "exchange/upload_fixture.h"

#include "core/unique_id.h"
#include "slips/sale_id.h"

#include <gtest/gtest.h>

namespace uploadtest {
namespace {

class SaleIds : public UploadTest {};

// The routine the verdicts and the writers ask: found under its slip, by its id alone; another id,
// an empty one, or the terminal's copy's row are not a sale on main; a second row of one id is
// refused; the terminal's own rows are found by their slip.
TEST_P(SaleIds, MainIsAskedForASaleByItsIdAlone)
{
    const QString id = NewUniqueId();
    EXPECT_TRUE(IsUniqueId(id)) << id.toStdString();
    EXPECT_NE(NewUniqueId(), id);
    const SaleSlipRef slip{u"2107"_s, u"20210715"_s, 41, 3, u"20210715"_s, u"143500"_s};
    {
        TransScope t(MainConn);
        RecordSaleId(MainConn, id, SaleSlipKind::Slip, slip);
        t.commit();
    }
    const std::optional<SaleSlipRef> found = SaleOnMain(MainConn, id);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Month, u"2107"_s);
    EXPECT_EQ(found->Date, u"20210715"_s);
    EXPECT_EQ(found->ChtNo, 41);
    EXPECT_EQ(found->PosNo, 3);
    EXPECT_EQ(found->Wrttime, u"143500"_s);
    EXPECT_FALSE(SaleOnMain(MainConn, NewUniqueId()).has_value());
    EXPECT_FALSE(SaleOnMain(MainConn, QString()).has_value());
    // The same sale written again (another road, another number) is refused by main's key.
    try {
        RecordSaleId(MainConn, id, SaleSlipKind::Slip, {u"2107"_s, u"20210715"_s, 42, 3, u"20210715"_s, u"143500"_s});
        ADD_FAILURE() << "a second row of one id went in";
    } catch (const PosError& e) {
        EXPECT_EQ(e.kind(), PosError::UniqueViolation) << e.description().toStdString();
    }
    // A terminal's copy row names no sale on main.
    const QString copyOnly = NewUniqueId();
    RecordSaleId(MainConn, copyOnly, SaleSlipKind::Copy, slip);
    EXPECT_FALSE(SaleOnMain(MainConn, copyOnly).has_value());
    // On the terminal: its own slip and its copy, each by month, date and number.
    RecordSaleId(PosConn, id, SaleSlipKind::Slip, slip);
    RecordSaleId(PosConn, id, SaleSlipKind::Copy, {u"2107"_s, u"20210715"_s, 7, 3, u"20210715"_s, u"143500"_s});
    EXPECT_EQ(SaleIdOf(PosConn, SaleSlipKind::Slip, u"2107"_s, u"20210715"_s, 41), id);
    EXPECT_EQ(SaleIdOf(PosConn, SaleSlipKind::Copy, u"2107"_s, u"20210715"_s, 7), id);
    EXPECT_EQ(SaleIdOf(PosConn, SaleSlipKind::Copy, u"2107"_s, u"20210715"_s, 41), QString());
    EXPECT_EQ(SaleIdOf(PosConn, SaleSlipKind::Slip, u"2108"_s, u"20210715"_s, 41), QString());
}

// Terminal 3's file is lost after its offline sale went up; the spare PC given its number sells
// offline on the same day: the same cashier, the same 10,000 won, in the same second. Its sale is
// another sale and goes up beside the first; the first is not sent again.
TEST_P(SaleIds, ANewFilesSaleAlikeInStampAndTotalGoesUpBesideTheOldFilesSale)
{
    OfflineSlip first;
    first.id = NewUniqueId();
    addSlip(first);
    upload();
    ASSERT_EQ(onMain(u"PanChit2107"_s), 1);
    // The new file: nothing of the old one's.
    for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "SaleId"})
        PosConn.execute(u"DELETE FROM "_s + QLatin1String(t));
    OfflineSlip second = first;
    second.id = NewUniqueId();
    second.no = 143531;
    addSlip(second);

    upload();
    EXPECT_EQ(onMain(u"PanChit2107"_s), 2);
    EXPECT_EQ(onMain(u"PanGods2107"_s), 4);
    EXPECT_EQ(onMain(u"SaleId"_s), 2);
    EXPECT_TRUE(SaleOnMain(MainConn, first.id).has_value());
    EXPECT_TRUE(SaleOnMain(MainConn, second.id).has_value());
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChit2107 WHERE PctJunsong=0"_s), 0);
}

// The file restored from the copy taken before the upload marked the sale sent, and a sale made
// after: the sent one is found on main by its id and only marked, wherever main numbered it; the
// new one goes up.
TEST_P(SaleIds, ARestoredFilesSentSaleIsOnlyMarked)
{
    // Main's own number for it is taken by another terminal's slip: it went up under the next.
    CreateCatalogueTable(MainConn, u"PanChit"_s, u"PanChit2107"_s);
    testrows::InsertRow(MainConn, u"PanChit2107"_s, u"PanChit"_s,
                        {{u"PctYear"_s, 2021}, {u"PctMon"_s, 7}, {u"PctDay"_s, 15}, {u"PctDate"_s, u"20210715"_s},
                         {u"PctChtNo"_s, 143530}, {u"PctPosNo"_s, 4}, {u"PctHab"_s, 500}});
    OfflineSlip sold;
    sold.id = NewUniqueId();
    addSlip(sold);
    upload();
    ASSERT_EQ(onMain(u"PanChit2107"_s), 2);
    const std::optional<SaleSlipRef> up = SaleOnMain(MainConn, sold.id);
    ASSERT_TRUE(up.has_value());
    EXPECT_NE(up->ChtNo, 143530);
    // The copy: the sale unsent; then a sale of the same second and total.
    PosConn.execute(u"UPDATE PanChit2107 SET PctJunsong=0"_s);
    PosConn.execute(u"UPDATE PanGods2107 SET PcgJunsong=0"_s);
    OfflineSlip later = sold;
    later.id = NewUniqueId();
    later.no = 143531;
    addSlip(later);

    upload();
    EXPECT_EQ(onMain(u"PanChit2107"_s), 3);
    EXPECT_EQ(onMain(u"SaleId"_s), 2);
    EXPECT_EQ(SaleOnMain(MainConn, sold.id)->ChtNo, up->ChtNo);
    EXPECT_TRUE(SaleOnMain(MainConn, later.id).has_value());
    EXPECT_EQ(onLocal(u"SELECT count(*) FROM PanChit2107 WHERE PctJunsong=0"_s), 0);
}

ZEVPOS_DB_TEST(SaleIds);

} // namespace
} // namespace uploadtest
