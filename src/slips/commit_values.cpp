/*
 * Holds the sale commit's hand-over records and empties both together.
 */
#include "slips/commit_values.h"

LastWrittenChitRec LastWrittenChit;
RepaidSlipCopyRec RepaidSlipCopy;

void ClearCommitValues()
{
    LastWrittenChit = LastWrittenChitRec{};
    RepaidSlipCopy = RepaidSlipCopyRec{};
}
