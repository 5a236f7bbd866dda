/*
 * Defines the single error text and slip number the writers share.
 */
#include "slips/slip_write_state.h"

QString SlipWriteErrText;
int32_t SlipWriteChtNo = 0;
