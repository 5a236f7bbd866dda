/*
 * Defines the shared display records and latch; ClearCardMirror resets CardMirror alone.
 */
#include "van/card_mirror.h"

CardMirrorRec CardMirror;
CashReceiptMirrorRec CashReceiptMirror;
int16_t CardEscLatch = 0;

void ClearCardMirror()
{
    CardMirror = CardMirrorRec{};
}
