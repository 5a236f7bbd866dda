/*
 * Routes the customer panel's membership calls through a replaceable object; g_link is not owned,
 * so an installed link must outlive its use.
 */
#include "sale/onemoa_link.h"

#include "sale/onemoa_panel.h"

namespace {
OneMoaLink g_default;
OneMoaLink* g_link = nullptr;
} // namespace

void OneMoaLink::ReadCstOneMoa(const QString& phone) { ::ReadCstOneMoa(phone); }

void OneMoaLink::ShowOneMoaPanel(frmMain& w) { ::ShowOneMoaPanel(w); }

OneMoaLink& oneMoaLink() { return g_link ? *g_link : g_default; }
void SetOneMoaLink(OneMoaLink* link) { g_link = link; }
