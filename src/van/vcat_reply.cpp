/*
 * Maps the kind of a SMARTRO exchange to the reply fields to read, and turns a filled reply record
 * into labelled text for the log. Both use the same field numbers and order, but the reading list
 * depends on the request kind while the log text always has a line for every row of its table. A
 * change of order or numbering therefore has to be made in both places.
 */
#include "van/vcat_reply.h"

#include "van/card_codes.h"

std::vector<int> VcatReplyFieldsRead(const QString& requestKind)
{
    // These three head the list for every kind, ahead of any field that depends on the exchange.
    std::vector<int> read = {VcatReplyFieldsRec::ReplyCode, VcatReplyFieldsRec::CardNumber,
                             VcatReplyFieldsRec::ScreenMessage};
    if (requestKind == QStringView(kVcatWorkingKeyKind)) {
        for (int n = 40; n <= 45; ++n)
            read.push_back(n);
        // Leaving here keeps the list at 9 fields; the payment and bonus fields below are not
        // added.
        return read;
    }
    for (int n = 4; n <= 16; ++n)
        read.push_back(n);
    // 17 and 18 are left out of this stretch because they were already added at the top.
    read.push_back(19);
    read.push_back(20);
    // Other kinds go straight from 20 to 25, which gives 30 fields instead of 34.
    if (requestKind == QStringView(kVcatApprovalKind) || requestKind == QStringView(kVcatCancelKind))
        for (int n = 21; n <= 24; ++n)
            read.push_back(n);
    for (int n = 25; n <= 36; ++n)
        read.push_back(n);
    return read;
}

QString VcatReplyLogText(const VcatReplyFieldsRec& reply)
{
    struct Row {
        int field;
        const char16_t* label;
    };
    // Row order is line order. Each number must stay within 0 to 45, since the record's checked
    // access throws beyond that.
    static constexpr Row kRows[] = {
        {17, u"응답코드 : "},
        {3, u"카드번호 : "},
        {18, u"화면메세지 : "},
        {40, u"가맹점 사업자 정보 : "},
        {41, u"가맹점 상호 : "},
        {42, u"가맹점 대표자 성명 : "},
        {43, u"가맹점 전화번호 : "},
        {44, u"가맹점 주소 : "},
        {45, u"VCAT버전 : "},
        {4, u"승인요청금액 : "},
        {5, u"세금 : "},
        {6, u"봉사료 : "},
        {7, u"현금승인유형 : "},
        {8, u"승인번호 : "},
        {9, u"매출일자 : "},
        {10, u"매출시간 : "},
        {11, u"거래고유번호 : "},
        {12, u"가맹점번호 : "},
        {13, u"'단말기번호 : "},
        {14, u"발급사코드(4) + 발급사명(16) : "},
        {15, u"매입사코드(4) + 매입사명(16) : "},
        {16, u"DDC유무 : "},
        {19, u"전표 타이틀 : "},
        {20, u"출력메세지 : "},
        {21, u"MasterKey Index : "},
        {22, u"WorkingKey : "},
        {23, u"서명이미지 : "},
        {24, u"서명이미지 정보 : "},
        {25, u"Filler1 : "},
        {26, u"Filler2 : "},
        {27, u"보너스카드 번호 : "},
        {28, u"보너스 응답코드 : "},
        {29, u"보너스 승인번호 : "},
        {30, u"보너스 발급사 코드(4) + 발급사명(16) : "},
        {31, u"보너스 매입사 코드(4) + 발급사명(16) : "},
        {32, u"보너스 발생점수 : "},
        {33, u"보너스 가용점수 : "},
        {34, u"보너스 누적점수 : "},
        {35, u"보너스 출력메세지 : "},
        {36, u"보너스 발생전점수 : "},
    };
    QString text;
    for (const Row& row : kRows) {
        const QString& value = reply[row.field];
        // Masking applies to the text being built; the reply record keeps the number as it was
        // returned.
        text += QString::fromUtf16(row.label) + (row.field == VcatReplyFieldsRec::CardNumber ? MaskCardNumber(value) : value)
                + QStringLiteral("\r\n");
    }
    return text;
}
