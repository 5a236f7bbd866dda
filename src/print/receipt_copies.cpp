/*
 * Works out the pass of each copy from the slip's amounts, partner and settings: a first copy, at
 * most one second copy, then the extras of a credit slip.
 */
#include "print/receipt_copies.h"

#include "core/session.h"

std::vector<int> ReceiptCopyPasses(const ReceiptCopyInputs& in)
{
    const bool hasCredit = !in.credit.isZero();
    const bool signedCardOneCopy = !in.card.isZero() && in.posCardCnt == 1 && in.signedOnPad == 1;
    int pass = signedCardOneCopy ? 2 : 1;
    std::vector<int> passes{pass};
    if (pass == 1) {
        const bool partnerSale = !in.trsKey.isZero() && !in.partnerNo.isZero()
                                 && in.partnerNo != Currency::fromInt(kWalkInAccountNo) && in.setTrsPrtNot == 0;
        const bool approved = !in.approvalNo.trimmed().isEmpty() && !in.cardNo.trimmed().isEmpty();
        const bool cardWithoutNetwork = in.posCardCnt == 0 && !in.card.isZero() && in.vanKind == 3;
        if (partnerSale || approved || hasCredit || cardWithoutNetwork)
            passes.push_back(pass = 2);
    }
    // With a credit, pass is 2 by now, so the extras are customer's copies: starting from pass 1,
    // extraCopies 2 gives 1, 2, 2, 2.
    if (hasCredit)
        for (int extra = in.extraCopies; extra >= 1; --extra)
            passes.push_back(pass);
    return passes;
}
