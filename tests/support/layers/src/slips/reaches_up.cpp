// Not compiled: the layer check's test reads it. A file of the slips' room that reaches up into
// the exchange; the check must refuse it.
#include "db/cst_server.h"
#include "exchange/cst_server_post.h"
