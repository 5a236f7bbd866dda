#pragma once
// State the slip writers share: the failing step's error text, and the number of the slip being
// written (which the goods-line builders also read; a failed write sets it to 0).
#include <QString>
#include <cstdint>

extern QString SlipWriteErrText;
extern int32_t SlipWriteChtNo;

// The last sale the tender window wrote in this run: its date "yyyymmdd" and slip number (the
// grid's code 7000 reprints it).
struct LastWrittenChitRec {
    QString Date;
    int32_t ChtNo = 0;
};
extern LastWrittenChitRec LastWrittenChit;
