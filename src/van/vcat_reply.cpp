#include "van/vcat_reply.h"

std::vector<int> VcatReplyFieldsRead(const QString& requestKind)
{
    std::vector<int> read = {VcatReplyFieldsRec::ReplyCode, VcatReplyFieldsRec::CardNumber,
                             VcatReplyFieldsRec::ScreenMessage};
    if (requestKind == QStringView(kVcatWorkingKeyKind))
        for (int n = 40; n <= 45; ++n)
            read.push_back(n);
    for (int n = 4; n <= 16; ++n)
        read.push_back(n);
    read.push_back(19);
    read.push_back(20);
    if (requestKind == QStringView(kVcatApprovalKind) || requestKind == QStringView(kVcatCancelKind))
        for (int n = 21; n <= 24; ++n)
            read.push_back(n);
    for (int n = 25; n <= 36; ++n)
        read.push_back(n);
    return read;
}
