// The web clock's date reply and the server-code reply.
#include "fuzz_target.h"

#include "exchange/web_pages.h"

ZEVPOS_FUZZ_TARGET(web_reply)
{
    const QString text = FuzzText(data, size);
    ParseDateReply(text);
    ParseServerCodeReply(text);
    return 0;
}
