// Not compiled: the layer check's test reads it. A file of the tender window's room that reaches up
// into the sales screen; the check must refuse it.
#include "screen/screen_state.h"
#include "sale/frm_main.h"
