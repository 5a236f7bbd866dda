// The goods lookup's list a page at a time: one short word finds tens of thousands of goods in a
// store, and reading and listing them all kept the first screen waiting seconds. Each page comes
// after the last row read, by its order values; routines that need rows further down read them.
#include "lookup/goods_lookup.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "db/connection.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "db/word_index.h"
#include "screen/screen_state.h"

#include <QApplication>
#include <QScrollBar>

int GdsHelpFrm::PageRows = 200;

void GdsHelpFrm::ListFailed(const PosError& e)
{
    // The rows read stay; nothing more is read, and the cashier is told to search again rather
    // than take the rows read for the whole list.
    pageEnd_.reset();
    ShowFailure(QStringLiteral("상품을 찾지 못했습니다. 다시 찾으십시오."), QStringLiteral("RunGoodsSearch"), e, windowTitle(),
                platform::vbCritical);
}

int GdsHelpFrm::AppendGoodsPage(Recordset& rs, bool full)
{
    GoodsGridFill fill = FillGoodsRows(rs, HelpParams.Side, Options.OptPrice, listedPricedOnly_ ? kPricedOnlyListed : 0);
    const int before = vaSpread1->maxRows();
    AppendGoodsRows(*vaSpread1, fill);
    rows_.insert(rows_.end(), std::make_move_iterator(fill.rows.begin()), std::make_move_iterator(fill.rows.end()));
    pageEnd_.reset();
    if (full && rs.recordCount() > 0) {
        rs.moveLast();
        pageEnd_ = GoodsMarkOf(rs, listed_.SearchMode);
    }
    // A longer name further down takes room as the first page's did.
    if (isVisible())
        TakeRoomForColumns();
    return fill.firstMarked > 0 ? before + fill.firstMarked : 0;
}

std::optional<GoodsRowMark> GdsHelpFrm::PricedRowsEnd(const GoodsSearchRequest& request, bool wordTable,
                                                      const std::optional<GoodsRowMark>& after)
{
    const GoodsStatement st = BuildGoodsPage(request, MainConn.dialect(), wordTable, {after, std::nullopt, PageRows, HelpParams.Side});
    Recordset rs = MainConn.queryKept(st.Sql, st.Args);
    if (rs.recordCount() == 0)
        return std::nullopt;
    rs.moveLast();
    return GoodsMarkOf(rs, request.SearchMode);
}

bool GdsHelpFrm::MoreGoodsRows()
{
    if (!pageEnd_ || reading_)
        return false;
    reading_ = true;
    const int before = vaSpread1->maxRows();
    try {
        platform::WaitCursor wait;
        // A priced-only list reads up to the next page's worth of shown rows; past the last of
        // them, the hidden rest.
        const std::optional<GoodsRowMark> through =
            listedPricedOnly_ ? PricedRowsEnd(listed_, listedIndex_, pageEnd_) : std::nullopt;
        const int limit = listedPricedOnly_ ? 0 : PageRows;
        const GoodsStatement st = BuildGoodsPage(listed_, MainConn.dialect(), listedIndex_, {pageEnd_, through, limit, 0});
        Recordset rs = MainConn.queryKept(st.Sql, st.Args);
        AppendGoodsPage(rs, listedPricedOnly_ ? through.has_value() : rs.recordCount() >= PageRows);
    } catch (const PosError& e) {
        reading_ = false;
        ListFailed(e);
        return false;
    }
    reading_ = false;
    return vaSpread1->maxRows() > before;
}

bool GdsHelpFrm::GoodsRowsThrough(int row)
{
    while (vaSpread1->maxRows() < row)
        if (!MoreGoodsRows())
            return false;
    return true;
}

bool GdsHelpFrm::AllGoodsRows()
{
    if (!pageEnd_)
        return true;
    // The rest in one read: a routine over the whole list costs what the whole list did.
    reading_ = true;
    try {
        platform::WaitCursor wait;
        const GoodsStatement st = BuildGoodsPage(listed_, MainConn.dialect(), listedIndex_, {pageEnd_, std::nullopt, 0, 0});
        Recordset rs = MainConn.queryKept(st.Sql, st.Args);
        AppendGoodsPage(rs, false);
    } catch (const PosError& e) {
        reading_ = false;
        ListFailed(e);
        return false;
    }
    reading_ = false;
    return true;
}

void GdsHelpFrm::SeekFirstMarkedRow()
{
    // Its order values first, then the rows up to it in one read.
    reading_ = true;
    int row = 0;
    try {
        const GoodsStatement first =
            BuildGoodsPage(listed_, MainConn.dialect(), listedIndex_, {std::nullopt, std::nullopt, 1, HelpParams.Side});
        Recordset marked = MainConn.queryKept(first.Sql, first.Args);
        if (marked.recordCount() > 0) {
            const GoodsRowMark mark = GoodsMarkOf(marked, listed_.SearchMode);
            const GoodsStatement upTo = BuildGoodsPage(listed_, MainConn.dialect(), listedIndex_, {pageEnd_, mark, 0, 0});
            Recordset rs = MainConn.queryKept(upTo.Sql, upTo.Args);
            row = AppendGoodsPage(rs, true);
        }
    } catch (const PosError& e) {
        reading_ = false;
        ListFailed(e);
        return;
    }
    reading_ = false;
    if (row > 0) {
        vaSpread1->setRow(row);
        vaSpread1->setCol(1);
        vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
    }
}

void GdsHelpFrm::NearListEnd()
{
    if (!pageEnd_ || reading_)
        return;
    platform::SpreadGrid& g = *vaSpread1;
    // Rows the view shows at once, counted from the last one read.
    const int shown = std::max(1, g.viewport()->height() / std::max(1, g.rowHeight(0)));
    int bottom = g.rowAt(g.viewport()->height() - 1);
    if (bottom < 0)
        bottom = g.rowCount() - 1;
    const int near = std::max(bottom + 1, g.activeRow()) + shown;
    if (near >= g.maxRows())
        GoodsRowsThrough(near);
}

void PrepareGoodsLookup(Connection& conn)
{
    if (!conn.isOpen() || conn.engine() != DbEngine::PostgreSQL)
        return;
    try {
        // The request as the window builds it for a one-letter text (the walk's statement text
        // holds no value; the page and the goods looked at are bound).
        const GoodsHelpOptions o = LoadGoodsHelpSettings(LoginUser.LogID);
        GoodsSearchRequest r;
        r.SearchMode = ModeOfStoredOrder(o.OptOrder);
        r.SearchText = QStringLiteral("가");
        r.OptStartName = o.OptStartName;
        r.OptMulti = o.OptMulti;
        r.OptStartBar = o.OptStartBar;
        r.OptNormalOnly = o.OptNormalOnly;
        r.OptStock = o.OptStock;
        if (!GoodsOrderWalks(r) || !GoodsWordTableReady(conn))
            return;
        const GoodsStatement st = BuildGoodsPage(r, conn.dialect(), true, {std::nullopt, std::nullopt, GdsHelpFrm::FirstPageRows(), 0, 1});
        conn.queryKept(st.Sql, st.Args);
    } catch (const PosError&) {
    }
}

void WarmGoodsLookupWindow()
{
    static bool warmed = false;
    if (warmed || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    warmed = true;
    GdsHelpFrm w(nullptr, false);
    // Rows as a search lists them: codes, a bold number and name, a Korean name and size.
    GoodsGridFill fill;
    for (int i = 0; i < 3; ++i) {
        GoodsGridRow row;
        for (int c = 1; c <= kGoodsCols; ++c)
            row.cell[std::size_t(c)] = QString::number(1000000001 + i * 7919 + c);
        row.cell[3] = QStringLiteral("가나다 상품 한글 %1").arg(i);
        row.cell[4] = QStringLiteral("1EA 규격");
        row.numberBold = row.nameBold = i == 0;
        fill.rows.push_back(std::move(row));
    }
    ShowGoodsRows(*w.vaSpread1, fill);
    w.resize(w.sizeHint());
    w.grab();
}
