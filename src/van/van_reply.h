#pragma once
// The card networks' replies as the payment dialogs read them: the KICC agent's JSONP answer cut
// into its 37 keyed fields, the NICE library's answer cut at its separator into 17 fields, and the
// texts of the SMARTRO terminal control's error numbers.
#include <QString>

#include <array>
#include <cstdint>

#define KICC_REPLY_KEYS(X)                                                                        \
    X(SUC) X(MSG) X(RQ01) X(RQ02) X(RQ03) X(RQ04) X(RQ05) X(RQ06) X(RQ07) X(RQ08) X(RQ09) X(RQ10) \
    X(RQ11) X(RQ12) X(RQ13) X(RQ14) X(RQ15) X(RS01) X(RS02) X(RS03) X(RS04) X(RS05) X(RS06)       \
    X(RS07) X(RS08) X(RS09) X(RS10) X(RS11) X(RS12) X(RS13) X(RS14) X(RS15) X(RS16) X(RS17)       \
    X(RS18) X(RS19) X(RS20)

// The KICC agent's reply, one text per key in the agent's order. RS04 "0000" is an approval.
struct KiccReplyRec {
#define KICC_REPLY_FIELD(key) QString key;
    KICC_REPLY_KEYS(KICC_REPLY_FIELD)
#undef KICC_REPLY_FIELD
    static constexpr int kFieldCount = 37;
    // The field of a key ("RS04"); nullptr for a key the reply does not have.
    QString* field(QStringView key);
};
extern KiccReplyRec KiccReply;

// The NICE reply: fields 1 to 17. Field 3 is the network's reply code ("0000" approved).
struct NiceReplyFieldsRec {
    static constexpr int kFieldCount = 17;
    std::array<QString, kFieldCount> fields;
    // Field n, 1-based.
    QString& operator[](int n) { return fields.at(size_t(n - 1)); }
    const QString& operator[](int n) const { return fields.at(size_t(n - 1)); }
};
extern NiceReplyFieldsRec NiceReplyFields;

// The NICE field separator (FS).
inline constexpr QChar kNiceFieldSeparator = QChar(28);

// Fills KiccReply from an agent reply ("callback({SUC:'00',MSG:'...',...})") and returns SUC; ""
// when the reply yields no pieces. A value holding a comma is cut there, as the agent's format
// has no escape for it. A reply of more than 10,000 pieces raises PosError(kErrVanReplyUnreadable)
// with KiccReply holding what its keys said: the agent may have approved, so the caller holds the
// request in doubt and cancels it.
QString ParseVanReply(const QString& reply);
constexpr long kErrVanReplyUnreadable = 13001;
void ClearVanReply();

// Fills NiceReplyFields from the pieces of `text` before each separator, up to the separator
// numbered `count` (or the end of the text), and returns field 3. Text after the last separator
// counted is no field. `count` is read only.
QString SplitVanFields(const QString& text, QChar separator, int16_t& count);
void ClearVanFields();

// The text of a SMARTRO result code (trimmed first); "" for a code not in the table.
QString VanErrorText(const QString& code);
