#include "sale/onemoa_link.h"

#include <QDebug>

namespace {
QStringList g_calls;
OneMoaLink g_default;
OneMoaLink* g_link = nullptr;
} // namespace

void OneMoaLink::record(const QString& call)
{
    g_calls << call;
    qInfo().noquote() << "membership service:" << call << "(not built yet)";
}

void OneMoaLink::ReadCstOneMoa(const QString& phone) { record(QStringLiteral("ReadCstOneMoa ") + phone); }

void OneMoaLink::ShowOneMoaPanel(frmMain&) { record(QStringLiteral("ShowOneMoaPanel")); }

OneMoaLink& oneMoaLink() { return g_link ? *g_link : g_default; }
void SetOneMoaLink(OneMoaLink* link) { g_link = link; }

const QStringList& OneMoaCallsMade() { return g_calls; }
void ClearOneMoaCalls() { g_calls.clear(); }
