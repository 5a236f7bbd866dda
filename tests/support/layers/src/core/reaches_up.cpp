// Not compiled: the layer check's test reads it. A core file that reaches up to the platform's
// services; the check must refuse it.
#include "core/values.h"
#include "platform/services.h"
