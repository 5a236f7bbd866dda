#pragma once
// The services live in core/services.h, below every folder that calls them; this name stays for
// the files that include it.
#include "core/services.h"
