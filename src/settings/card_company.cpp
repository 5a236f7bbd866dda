/*
 * Fills the ExtCode table with the card companies of one payment network. A van number selects a
 * built-in list, a first key is derived from the clock, and MakeCardCom replaces the rows of the
 * card company category with that list under consecutive keys. MakeSetupCardCom runs the whole
 * path with the bare clock key; ConfigFirstKey serves a caller whose table may already use that
 * key, by moving on to the first gap.
 */
#include "settings/card_company.h"

#include "db/connection.h"
#include "platform/services.h"

#include <array>

namespace {

// Each entry pairs the code stored in EcdNo with the name stored in EcdName. Rows are inserted in
// table order, so moving an entry changes the key it receives.
constexpr CardCom kVan1[] = {
    {6, u"하나카드"}, {7, u"신한카드"}, {8, u"외환카드"}, {16, u"국민카드"}, {18, u"농협카드"}, {26, u"비씨카드"}, {27, u"현대카드"},
    {28, u"JCB"}, {29, u"엘지카드"}, {31, u"삼성카드"}, {47, u"롯데카드"}, {48, u"해외DIN"}, {49, u"해외MST"},
    {50, u"해외VISA"},
};
// Names may repeat under different codes (우리은행 stands at 122, 124 and 283), so only the code tells
// the entries of this list apart.
constexpr CardCom kVan2[] = {
    {100, u"비씨카드사"}, {103, u"기업은행"}, {106, u"국민은행"}, {111, u"농협중앙회"}, {121, u"조흥은행"}, {122, u"우리은행"},
    {123, u"제일은행"}, {124, u"우리은행"}, {125, u"하나은행"}, {131, u"대구은행"}, {132, u"부산은행"}, {133, u"하나은행"},
    {136, u"한미은행"}, {139, u"경남은행"}, {204, u"국민은행"}, {207, u"수협중앙회"}, {216, u"농협중앙회"}, {227, u"한미은행"},
    {281, u"하나은행"}, {283, u"우리은행"}, {305, u"외환은행"}, {326, u"신한카드"}, {329, u"국민은행"}, {334, u"광주은행"},
    {335, u"제주은행"}, {337, u"전북은행"}, {338, u"조흥은행"}, {400, u"삼성카드"}, {500, u"LG카드"}, {600, u"JCB카드"},
    {700, u"현대카드"}, {800, u"롯데카드"}, {900, u"VISA카드"}, {1000, u"MASTER카드"}, {1100, u"현대카드"},
    {1200, u"SK카드"}, {1300, u"롯데카드"}, {1400, u"오일뱅크(보너스)"}, {1500, u"오일벵크(자사)"}, {1600, u"롯데백화점"},
    {1700, u"현대백화점"}, {2300, u"월드패스카드"}, {2626, u"산한은행(관광카드)"}, {3200, u"에쓰오일(보너스)"}, {4100, u"한국통신프리텔"},
    {5001, u"더블적립카드"}, {5002, u"신보람카드"}, {5100, u"SK(캐쉬백)"}, {8900, u"LG카드(보너스)"}, {9999, u"기타"},
};
// Carries the same codes as kVan5Older below; a code added to one list is needed in the other too,
// or the two windows offer different companies.
constexpr CardCom kVan5[] = {
    {170, u"국민카드"}, {171, u"농협"}, {172, u"한미은행"}, {173, u"수협"}, {175, u"우리카드"}, {176, u"씨티은행"},
    {177, u"신세계한미"}, {200, u"해외카드"}, {203, u"해외카드(LG)"}, {300, u"신한카드"}, {400, u"비씨카드"}, {505, u"외환카드"},
    {506, u"광주은행"}, {507, u"제주은행"}, {508, u"전북은행"}, {511, u"조흥은행"}, {514, u"신한은행"}, {516, u"주택은행"},
    {521, u"하나은행"}, {522, u"산은캐피탈"}, {1000, u"JCB카드"}, {1100, u"롯데아멕스카드"}, {1200, u"현대카드"},
    {1300, u"삼성카드"}, {1400, u"롯데카드"}, {7300, u"LG My Point"}, {7301, u"LG정유"}, {7302, u"LG 보너스클럽"},
    {7400, u"OK CashBag"}, {7500, u"드림라이프카드"}, {8002, u"뱅크타운(수표조회)"}, {8003, u"금융결재원(직불)"},
    {9100, u"SECUTEC"}, {9200, u"KT"}, {9300, u"INTERBANK"}, {9400, u"KTF"},
};
// Entries named "-" keep the codes running from 1 to 30 without a gap. They are inserted as rows
// like the others.
constexpr CardCom kVan6[] = {
    {1, u"비씨카드"}, {2, u"국민카드"}, {3, u"외환카드"}, {4, u"삼성카드"}, {5, u"엘지카드"}, {6, u"-"}, {7, u"JCB카드"},
    {8, u"다이너스카드"}, {9, u"아맥스카드"}, {10, u"신한카드"}, {11, u"한미카드"}, {12, u"수협카드"}, {13, u"-"},
    {14, u"평화카드"}, {15, u"축협카드"}, {16, u"제주카드"}, {17, u"광주카드"}, {18, u"전북카드"}, {19, u"조흥카드"}, {20, u"-"},
    {21, u"-"}, {22, u"-"}, {23, u"주택카드"}, {24, u"하나카드"}, {25, u"해외카드"}, {26, u"시티카드"}, {27, u"-"},
    {28, u"신보람카드"}, {29, u"SK-OKCashBag"}, {30, u"SK리더스"},
};
// Codes have meaning only within their own list: 3 is 삼성카드 here but 외환카드 in kVan6, so rows written
// for one network cannot be read with another's list.
constexpr CardCom kVan7[] = {
    {1, u"비씨카드"}, {2, u"국민카드"}, {3, u"삼성카드"}, {4, u"엘지카드"}, {5, u"외환카드"}, {6, u"신한카드"}, {7, u"롯데카드"},
    {8, u"현대카드"}, {9, u"우리은행"}, {10, u"_"}, {11, u"씨티은행"}, {12, u"조흥은행"}, {13, u"전북은행"}, {14, u"광주은행"},
    {15, u"제주은행"}, {16, u"농협"}, {17, u"수협"}, {18, u"인천정유"}, {19, u"농협상품권"}, {20, u"KT월드패스카드"},
};
// The codes are not in ascending order (9001 comes before 2231), so a search through this list
// must not rely on sorting.
constexpr CardCom kVan8[] = {
    {1101, u"국민카드"}, {1102, u"현대카드"}, {1103, u"롯데카드"}, {1104, u"삼성카드"}, {1105, u"외환카드"}, {1106, u"비씨카드"},
    {1107, u"엘지카드"}, {1108, u"JCB카드"}, {1109, u"데이콤 (해외카드)"}, {1110, u"KT카드"}, {1111, u"KTF카드"},
    {1112, u"엔젤플러스"}, {1180, u"해외 VISA"}, {1181, u"해외 MASTER"}, {1182, u"해외 JCB"}, {1185, u"해외 아멕스"},
    {1186, u"롯데해외"}, {2201, u"한국은행"}, {2202, u"산업은행"}, {2203, u"기업은행"}, {2204, u"국민은행"}, {2205, u"외환은행"},
    {2206, u"주택은행"}, {2207, u"수협"}, {2208, u"수출입은행"}, {2211, u"농협"}, {2220, u"한빛은행"}, {2221, u"조흥은행"},
    {2223, u"제일은행"}, {2224, u"우리은행"}, {2225, u"서울은행"}, {2226, u"신한은행"}, {2227, u"한미은행"},
    {4417, u"거산포인트"}, {4418, u"광주상설할인"}, {4419, u"엔씨오일"}, {4450, u"KTFM"}, {4451, u"LGTM"},
    {5501, u"티지코프"}, {5502, u"캐쉬스피드"}, {5503, u"터전아이티"}, {5504, u"KCIT"}, {5505, u"캐쉬플러스"},
    {6602, u"KCASH"}, {6603, u"몬덱스상품권"}, {7777, u"해외카드"}, {9001, u"LG텔레콤"}, {2231, u"대구은행"},
    {2232, u"부산은행"}, {2234, u"광주은행"}, {2235, u"제주은행"}, {2237, u"전북은행"}, {2239, u"경남은행"}, {2251, u"외국은행"},
    {2253, u"씨티은행"}, {2254, u"홍콩샹하이은행"}, {2271, u"우체국"}, {2281, u"하나은행"}, {2283, u"우리카드"},
    {3301, u"KS -NET"}, {3302, u"신세계"}, {3304, u"금융결제원"}, {3305, u"롯데백화점카드"}, {3370, u"KEBT"},
    {4401, u"OK 캐쉬백"}, {4402, u"MyLGPoint"}, {4403, u"보람적립"}, {4404, u"Point4U"}, {4405, u"네카드"},
    {4406, u"지오비"}, {4407, u"엔터빌"}, {4408, u"쌩큐플러스"}, {4409, u"다줌랜드"}, {4410, u"솔루션포유"},
    {4411, u"보너스클럽"}, {4412, u"마이빅"}, {4413, u"오일펙스"}, {4414, u"월드포인트"}, {4415, u"파주농산물센타"},
    {4416, u"코엑스"}, {5506, u"뱅크25"}, {5507, u"하다DPS"}, {5508, u"명성유니크"}, {5509, u"DMS글로벌"},
    {5511, u"에이스"}, {5512, u"보나뱅크"}, {5513, u"선진CNI"}, {5514, u"비전플러스"}, {5515, u"레이너파트너스"},
    {6601, u"몬덱스"}, {9002, u"국세청 (현금영수증)"}, {9003, u"이신한"}, {9610, u"BC 탑포인트"},
};
// Codes have gaps here (no 4, 9 or 10), so an entry's position cannot stand in for its code.
constexpr CardCom kVan9[] = {
    {1, u"비씨카드"}, {2, u"국민카드"}, {3, u"외환카드"}, {5, u"신한카드"}, {6, u"삼성카드"}, {7, u"LG카드"}, {8, u"현대카드"},
    {11, u"축협카드"}, {12, u"한미카드"}, {13, u"수협카드"}, {15, u"우리카드"}, {16, u"시티카드"}, {21, u"제주비자"},
    {22, u"광주비자"}, {23, u"전북카드"}, {29, u"하나카드"}, {31, u"해외(JCB)"}, {32, u"해외(다이너스)"}, {33, u"해외(AMX)"},
    {34, u"해외(J비자)"}, {35, u"해외(마스터)"}, {38, u"롯데비자"}, {39, u"신세계(한미)"},
};
constexpr CardCom kVan10[] = {
    {1, u"비씨카드"}, {2, u"국민카드"}, {3, u"외환카드"}, {4, u"삼성카드"}, {5, u"신한카드"}, {8, u"해외카드(비자,마스터)"},
    {9, u"현대카드"}, {10, u"롯데카드"}, {12, u"농협카드"}, {13, u"수협카드"}, {14, u"씨티카드(한미)"}, {15, u"하나SK카드"},
    {17, u"광주카드"}, {22, u"전북카드"}, {23, u"제주카드"}, {24, u"씨티카드(신세계한미)"}, {28, u"해외카드(JCB)"}, {31, u"씨티카드"},
};

// The older window carries the network's other spellings of seven names.
constexpr CardCom kVan5Older[] = {
    {170, u"국민카드사"}, {171, u"농협"}, {172, u"한미은행"}, {173, u"수협"}, {175, u"우리카드"}, {176, u"씨티은행"},
    {177, u"신세계한미"}, {200, u"해외카드"}, {203, u"해외카드(LG)"}, {300, u"LG카드사"}, {400, u"BC카드사"},
    {505, u"외환카드사"}, {506, u"광주은행"}, {507, u"제주은행"}, {508, u"전북은행"}, {511, u"조흥은행"},
    {514, u"신한은행"}, {516, u"주택은행"}, {521, u"하나은행"}, {522, u"산은캐피탈"}, {1000, u"JCB카드사"},
    {1100, u"롯데아멕스카드"}, {1200, u"현대카드사"}, {1300, u"삼성카드사"}, {1400, u"롯데카드"}, {7300, u"LG My Point"},
    {7301, u"LG정유"}, {7302, u"LG 보너스클럽"}, {7400, u"OK CashBag"}, {7500, u"드림라이프카드"},
    {8002, u"뱅크타운(수표조회)"}, {8003, u"금융결재원(직불)"}, {9100, u"SECUTEC"}, {9200, u"KT"}, {9300, u"INTERBANK"},
    {9400, u"KTF"},
};

// Packs the parts into decimal digits as yymmddhhmm: 7 March 2024, 14:05 gives 2403071405. That is
// already beyond a 32-bit int, so the parts are widened before they are multiplied.
int64_t keyOf(int yy, int mm, int dd, int hhmm)
{
    return int64_t(yy) * 100000000 + int64_t(mm) * 1000000 + int64_t(dd) * 10000 + hhmm;
}

} // namespace

// The returned span points into the constant tables above, so it stays valid for the whole run and
// the caller frees nothing. The olderWindow switch matters for van 5 alone.
std::span<const CardCom> CardComList(int16_t van, bool olderWindow)
{
    switch (van) {
    case 1: return kVan1;
    case 2: return kVan2;
    // Both branches are turned into spans explicitly, so the expression has one type even if the
    // two arrays come to differ in length.
    case 5: return olderWindow ? std::span<const CardCom>(kVan5Older) : std::span<const CardCom>(kVan5);
    case 6: return kVan6;
    case 7: return kVan7;
    case 8: return kVan8;
    case 9: return kVan9;
    case 10: return kVan10;
    // An unknown van gives an empty list, which MakeCardCom answers with 0 before it touches the
    // table.
    default: return {};
    }
}

// The minute of the given time alone decides the key; no table is read, so calls within the same
// minute return the same value.
int64_t SetupFirstKey(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return keyOf(d.year() % 100, d.month(), d.day(), t.hour() * 100 + t.minute());
}

// Starts from the clock key and steps over keys already taken. With 2403071405, 2403071406 and
// 2403071408 in use, a candidate of 2403071405 moves up twice and 2403071407 is returned.
int64_t ConfigFirstKey(Connection& conn, const QDateTime& now)
{
    int64_t key = SetupFirstKey(now);
    // The keys in use from the candidate on, in order: the first gap is the first free key.
    Recordset rs = conn.query(
        QStringLiteral("SELECT DISTINCT EcdKey FROM ExtCode WHERE EcdKey >= ? ORDER BY EcdKey"), {qlonglong(key)});
    // One pass is enough because the keys arrive ascending and without duplicates; the candidate
    // rises by one for each match, so it is compared with the next used key.
    for (; !rs.eof(); rs.moveNext()) {
        const int64_t used = rs.getInt64(0);
        // A used key above the candidate means the candidate itself is not taken, and later rows
        // are higher still.
        if (used > key)
            break;
        if (used == key)
            ++key;
    }
    // With no row at or after the clock key the loop never runs and that key is returned
    // unchanged.
    return key;
}

// Replaces the whole category and returns the number of rows written. The first key must be worked
// out beforehand; the following keys are simply counted up and not checked against the table here.
int MakeCardCom(Connection& conn, std::span<const CardCom> list, int64_t firstKey)
{
    // Must stay ahead of the delete: otherwise a van without a list would empty the category and
    // put nothing in its place.
    if (list.empty())
        return 0;
    // The delete and all inserts share one transaction, committed only after the last row, so the
    // old list is not given up for a partly written one.
    TransScope trans(conn);
    conn.execute(QStringLiteral("DELETE FROM ExtCode WHERE EcdIO = ?"), {kCardComCategory});
    int64_t key = firstKey;
    for (const CardCom& c : list) {
        // Read once per row, so that a row's date and time come from the same instant even around
        // midnight; rows of one run may differ by a second or more.
        const QDateTime now = platform::Now();
        conn.execute(QStringLiteral("INSERT INTO ExtCode (EcdKey, EcdIO, EcdNo, EcdName, EcdJata, EcdWrtdate, EcdWrttime) "
                                    "VALUES (?, ?, ?, ?, 0, ?, ?)"),
                     {qlonglong(key), kCardComCategory, c.code, QString::fromUtf16(c.name),
                      now.toString(QStringLiteral("yyyyMMdd")), now.toString(QStringLiteral("HHmmss"))});
        // A list of 14 entries starting at 2403071405 ends at 2403071418; past minute 59 the keys
        // count on as plain numbers and no longer read as a time.
        ++key;
    }
    trans.commit();
    return static_cast<int>(list.size());
}

// Takes the clock key without looking for used ones, unlike ConfigFirstKey. The result is the row
// count, or 0 with the table unchanged when the van has no list.
int MakeSetupCardCom(Connection& setupMainConn, int16_t van)
{
    return MakeCardCom(setupMainConn, CardComList(van), SetupFirstKey(platform::Now()));
}
