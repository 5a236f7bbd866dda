// Not compiled: the layer check's test reads it. A journal header that would hand the room's
// types to its callers; the check must refuse it.
#include "devices/van_roads.h"
#include "van/card_components.h"
