#pragma once
// The card dialogs on the store's tables, on both engines: the networks' simulators chosen, a
// stand-in KICC agent listening, the terminal's card settings, the CardLog rows as they were
// written and the message boxes as "title|text".
#include "support/store_fixture.h"

#include "core/settings.h"
#include "core/settings_store.h"
#include "payment/frm_card_chk.h"
#include "slips/card_result.h"
#include "kicc_sim_server.h"
#include "slips/sale_records.h"
#include "support/isolated_dirs.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QLineEdit>

#include <utility>
#include <vector>

namespace cardtest {

using Rows = std::vector<std::pair<int, QString>>;

// The three rows of one exchange: "<tag> : <amount8>", "<tag>_OutRet", "<tag>_OutRet_Ok|Err".
inline Rows Trace(const char* tag, const char* amount8, bool ok)
{
    const QString t = QString::fromUtf8(tag);
    return {{0, t + QStringLiteral(" : ") + QString::fromUtf8(amount8)},
            {1, t + QStringLiteral("_OutRet")},
            {2, t + (ok ? QStringLiteral("_OutRet_Ok") : QStringLiteral("_OutRet_Err"))}};
}

// The rows of an approval: the exchange's three, and the simulator's mark on every road but
// KICC's (whose agent answers for itself).
inline Rows Approved(const char* tag, const char* amount8, int base = 0)
{
    Rows rows = Trace(tag, amount8, true);
    for (auto& [kind, text] : rows)
        kind += base;
    if (QString::fromUtf8(tag) != u"WinHttpOpenPOST")
        rows.emplace_back(base + 2, kSimulatedApprovalLine);
    return rows;
}

// The box that keeps a card approval of 7,000 in doubt (title|text): its answer never came or could
// not be read, so the cashier checks with the network before approving again.
inline QString ApprovalInDoubtBox(int16_t van, const char* date = "20210715", const char* time = "10:30:00")
{
    return QStringLiteral("승인취소|카드사(VAN사)의 응답을 받지 못했거나 읽을 수 없어 승인되었는지 알 수 없습니다.\r\n"
                          "카드 금액 7,000원 (%1, %2 %3)\r\n다시 승인하기 전에 카드사(VAN사)에 승인 여부를 "
                          "확인하십시오. 승인되었으면 카드로그(8000)에서 취소하십시오.")
        .arg(VanName(van))
        .arg(QString::fromUtf8(date), QString::fromUtf8(time));
}

// The trace tag of each network.
inline const char* TagOf(int16_t van)
{
    switch (van) {
    case kVanKis: return "KIS_Approval";
    case kVanKicc: return "WinHttpOpenPOST";
    case kVanSmartro: return "SMT_SendToVCat";
    default: return "NICE_NICEVCAT";
    }
}

class CardDialogTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"CardLog", "ZevRegistry", "CardOpen"});
        ASSERT_TRUE(kicc.listen());
        PosSettings.gsSetServerIp = QStringLiteral("127.0.0.1");
        PosSettings.gsSetServerPort = QString::number(kicc.port());
        PosSettings.gsSetDanId = QStringLiteral("DAN1234");
        PosSettings.giSetPosNo = 3;
        PosSettings.gcSetCdCount = Currency::fromInt(57);
        PosSettings.giSetVan = kVanKis;
        van::sim::RegisterSimulators();
        SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
    }

    Rows takeRows()
    {
        Rows out;
        Recordset rs = conn().query(QStringLiteral("SELECT ClgGbn, ClgData FROM CardLog ORDER BY ClgChtNo"));
        for (; !rs.eof(); rs.moveNext())
            out.emplace_back(rs.getInt(0), rs.getText(1));
        conn().execute(QStringLiteral("DELETE FROM CardLog"));
        return out;
    }
    QStringList boxes() const
    {
        QStringList out;
        for (const auto& b : services.msg.boxes)
            out << b.title + u'|' + b.text;
        return out;
    }
    van::sim::Script& script() { return van::sim::CurrentScript(); }
    // A dialog back to idle after a refusal or failure: open, nothing approved, no card number,
    // keys and boxes on, no request running.
    static void expectIdle(const frmCardChk& d, const char* name)
    {
        EXPECT_EQ(CardApproved, 0) << name;
        EXPECT_FALSE(d.unloaded()) << name;
        EXPECT_TRUE(CardApprovalResult.CardNo.isEmpty()) << name;
        EXPECT_TRUE(d.keyPreview()) << name;
        EXPECT_TRUE(d.txtiHalbu->isEnabled()) << name;
        EXPECT_EQ(d.RequestBusy, 0) << name;
    }

    IsolatedDirs dirs;
    van::sim::KiccSimServer kicc;
};

} // namespace cardtest
