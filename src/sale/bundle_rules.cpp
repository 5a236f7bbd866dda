#include "sale/bundle_rules.h"

// Placeholder until the pricing rules are built.
void ApplyBundleRules(platform::SpreadGrid&) {}
