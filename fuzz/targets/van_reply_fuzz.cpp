// The card networks' reply readers: the KICC agent's keyed reply, the NICE field splitter and the
// SMARTRO code texts. Only the unreadable-reply error may leave ParseVanReply.
#include "fuzz_target.h"

#include "core/pos_error.h"
#include "van/van_reply.h"

ZEVPOS_FUZZ_TARGET(van_reply)
{
    const QString text = FuzzText(data, size);
    try {
        ParseVanReply(text);
    } catch (const PosError& e) {
        FuzzCheck(e.number() == kErrVanReplyUnreadable, "only an unreadable reply throws");
    }
    int16_t count = size > 0 ? int16_t(data[0] % 40) : 17;
    SplitVanFields(text, kNiceFieldSeparator, count);
    SplitVanFields(text, QChar(u','), count);
    VanErrorText(text);
    return 0;
}
