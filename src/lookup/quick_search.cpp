/*
 * Sorts a typed text into a lookup kind and opens the full lookup for that kind.
 * ClassifyGdsSerchText touches no shared state. OpenQuickLookup fills HelpParams before it opens a
 * window, and for a partner it then turns the pick into PickedPriceLevel.
 */
#include "lookup/quick_search.h"

#include "core/session.h"
#include "db/db_settings.h"
#include "lookup/help_queries.h"
#include "lookup/lookup_open.h"
#include "screen/sale_window_results.h"
#include "screen/screen_state.h"

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsEndJunk(QChar c) { return IsDigit(c) || c == u'\''; }

} // namespace

QuickSearchClass ClassifyGdsSerchText(const QString& text)
{
    const QString whole = text.trimmed();
    bool mixed = false;
    // Inner blanks do not make a text mixed, and they count towards its length: "12 34" is five
    // characters and becomes a barcode, blank included.
    for (QChar c : whole)
        if (!IsDigit(c) && c != u' ')
            mixed = true;
    QString s = whole;
    // Names lose their outer digits as well: "7up" is looked up as "up", and "010-" shrinks to
    // "-", too short for the sign tests below.
    while (!s.isEmpty() && IsEndJunk(s.front()))
        s.remove(0, 1);
    while (!s.isEmpty() && IsEndJunk(s.back()))
        s.chop(1);
    s = s.trimmed();

    QuickSearchClass out;
    if (!mixed && whole.size() >= 5) {
        out.kind = 2;
        out.text = whole;
        return out;
    }
    if (!mixed)
        return out;
    out.kind = 1;
    out.text = s;
    if (s.size() >= 2) {
        // Each test reads s, not the result so far, so "+kim-" ends as customer text "+kim".
        if (s.startsWith(u'+'))
            out = {3, s.mid(1)};
        if (s.endsWith(u'+'))
            out = {3, s.left(s.size() - 1)};
        if (s.startsWith(u'-'))
            out = {4, s.mid(1)};
        if (s.endsWith(u'-'))
            out = {4, s.left(s.size() - 1)};
    }
    return out;
}

int16_t OpenQuickLookup(int16_t kind, const QString& text, int16_t tgdsOption, QWidget* parent)
{
    switch (kind) {
    case 1:
    case 2:
        HelpParams.Mode = 1;
        HelpParams.Side = tgdsOption == 1 ? 12 : 2;
        HelpParams.PartnerKey() = SaleTrs.TcdKey;
        HelpParams.GoodsOnly = 0;
        HelpParams.Text = kind == 2 ? u'~' + text + u'~' : text;
        return OpenGuardedLookup(QStringLiteral("GdsHelpFrm"), parent);
    case 3: {
        // Cleared first, so that a lookup left without a pick does not keep the level of an
        // earlier one.
        PickedPriceLevel = 0;
        HelpParams.Mode = 1;
        HelpParams.Side = 2;
        HelpParams.PsnKey = Currency();
        HelpParams.Text = text;
        const int16_t result = OpenGuardedLookup(QStringLiteral("TrsHelpFrm"), parent);
        if (result != 1)
            return result;
        // The class option goes first; the fixed level 7 is considered only when that option is
        // not 1.
        if (GetEnvInt(LoginUser.LogID, QStringLiteral("TrsHelpPriceAutoSelect_Pos")) == 1)
            PickedPriceLevel = int16_t(PickedLevelOfClass(HelpParams.PriceClass));
        else if (GetEnvInt(LoginUser.LogID, QStringLiteral("TrsHelpPricePrisSelect_Pos")) == 1)
            PickedPriceLevel = 7;
        return result;
    }
    case 4:
        HelpParams.Text = text;
        HelpParams.Mode = 1;
        return OpenGuardedLookup(QStringLiteral("CstHelpFrm"), parent);
    default:
        return 0;
    }
}
