#include "van/van_reply.h"

#include "core/pos_error.h"
#include "core/text_split.h"
#include "core/text_width.h"

#include <array>

KiccReplyRec KiccReply;
NiceReplyFieldsRec NiceReplyFields;

namespace {

struct KeyField {
    const char16_t* key;
    QString KiccReplyRec::*field;
};

// In the agent's order, which is the order the parser tries the keys of a piece.
const KeyField kKiccKeys[] = {
#define KICC_REPLY_ENTRY(key) {u## #key, &KiccReplyRec::key},
    KICC_REPLY_KEYS(KICC_REPLY_ENTRY)
#undef KICC_REPLY_ENTRY
};
static_assert(std::size(kKiccKeys) == KiccReplyRec::kFieldCount);

} // namespace

QString* KiccReplyRec::field(QStringView key)
{
    for (const KeyField& k : kKiccKeys)
        if (key == QStringView(k.key))
            return &(this->*k.field);
    return nullptr;
}

void ClearVanReply()
{
    KiccReply = KiccReplyRec{};
}

namespace {

// "SUC:", "MSG:", ... in the order of kKiccKeys, made once.
const std::array<QString, KiccReplyRec::kFieldCount>& KiccTags()
{
    static const std::array<QString, KiccReplyRec::kFieldCount> tags = [] {
        std::array<QString, KiccReplyRec::kFieldCount> t;
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = QString::fromUtf16(kKiccKeys[i].key) + u':';
        return t;
    }();
    return tags;
}

void ReadKeyedPiece(QString piece)
{
    piece.remove(u'\'');
    // Every key is looked for in every piece: "RS10:" does not hold "RS01:", so each key finds
    // only its own value, and a key later in the reply overwrites an earlier one.
    const auto& tags = KiccTags();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const qsizetype at = piece.indexOf(tags[i]);
        if (at >= 0)
            KiccReply.*kKiccKeys[i].field = piece.mid(at + tags[i].size());
    }
}

} // namespace

QString ParseVanReply(const QString& reply)
{
    ClearVanReply();
    QString text = reply;
    const qsizetype open = text.indexOf(u"({");
    if (open >= 0)
        text = text.mid(open + 2);
    if (text.endsWith(u"})"))
        text.chop(2);
    // More pieces than the split list holds is no reply of the agent's format; what its keys say
    // is kept for the caller, who must treat the request as answered in an unknown way.
    if (const qsizetype pieces = text.count(u',') + 1; pieces > SplitPieces.capacity()) {
        for (const QString& piece : text.split(u','))
            ReadKeyedPiece(TrimBlanks(piece));
        throw PosError(kErrVanReplyUnreadable, QStringLiteral("KICC reply unreadable: %1 fields").arg(pieces));
    }
    const int count = SplitText(text, 1, 0);
    if (count == 0)
        return QString();
    for (int i = 1; i <= count; ++i)
        ReadKeyedPiece(SplitPieces[i]);
    return KiccReply.SUC;
}

void ClearVanFields()
{
    NiceReplyFields = NiceReplyFieldsRec{};
}

QString SplitVanFields(const QString& text, QChar separator, int16_t& count)
{
    ClearVanFields();
    int counter = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != separator)
            continue;
        ++counter;
        if (counter <= NiceReplyFieldsRec::kFieldCount)
            NiceReplyFields[counter] = text.mid(start, i - start);
        start = i + 1;
        if (counter == count)
            break;
    }
    return NiceReplyFields[3];
}

QString VanErrorText(const QString& code)
{
    static const std::pair<const char16_t*, const char16_t*> kTexts[] = {
        {u"-3", u"승인 DATA 전문구성실패"},   {u"-9", u"TimerOut"},
        {u"-10", u"NAK수신"},                  {u"-11", u"FF수신"},
        {u"-12", u"ETX Check Fali"},           {u"-13", u"STX Check Fail"},
        {u"-30", u"서버 연결 실패"},           {u"-31", u"DATA 전송 실패"},
        {u"-40", u"IP입력값 실패"},            {u"-94", u"전문데이터 입력 오류"},
        {u"-95", u"단말기 COM, TCP 선택오류"}, {u"-96", u"메모리 호출 오류"},
        {u"-97", u"전문수신 INDEX 오류"},      {u"-98", u"서버응답값 오류"},
        {u"-99", u"정의되지 않은 오류"},
    };
    const QString c = code.trimmed();
    for (const auto& [k, text] : kTexts)
        if (c == QStringView(k))
            return QString::fromUtf16(text);
    return QString();
}
