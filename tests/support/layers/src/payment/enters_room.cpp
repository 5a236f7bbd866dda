// Not compiled: the layer check's test reads it. A dialog's file that reaches into the room for a
// road; the check must refuse it.
#include "devices/van_roads.h"
#include "van/card_components.h"
