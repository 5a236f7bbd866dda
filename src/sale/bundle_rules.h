#pragma once
// Event and bundle ("buy N") rules over the whole sale: rewrites the amount of member lines.
namespace platform { class SpreadGrid; }

void ApplyBundleRules(platform::SpreadGrid& grid);
