#include "van/card_mirror.h"

CardMirrorRec CardMirror;
int16_t CardEscLatch = 0;

void ClearCardMirror()
{
    CardMirror = CardMirrorRec{};
}
