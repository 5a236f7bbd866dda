#pragma once
// What the sale commit leaves for the others: the last sale it wrote in this run (the sales
// screen reprints it), and in a credit repayment the repaid slip as it stood before it was
// written again (the membership service cancels its points with it).
#include "slips/sale_records.h"

#include <QString>
#include <cstdint>

struct LastWrittenChitRec {
    QString Date;       // yyyymmdd; empty until a sale is written
    int32_t ChtNo = 0;
};
extern LastWrittenChitRec LastWrittenChit;

struct RepaidSlipCopyRec {
    PanChitRow Chit;
    PanGodsLines Gods;
};
extern RepaidSlipCopyRec RepaidSlipCopy;

void ClearCommitValues();
