#include "platform/fit_columns.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

std::vector<int> FittedWidths(const std::vector<int>& design, const std::vector<int>& minimum, int room)
{
    const long long total = std::accumulate(design.begin(), design.end(), 0LL);
    if (total <= room)
        return design;
    std::vector<int> out(design.size());
    long long floor = 0, spare = 0;
    for (size_t i = 0; i < design.size(); ++i) {
        out[i] = std::min(design[i], minimum[i]);
        floor += out[i];
        spare += design[i] - out[i];
    }
    if (floor >= room || spare == 0)
        return out;
    // What is over the floor shrinks by one factor; the pixels lost in rounding down go nowhere.
    for (size_t i = 0; i < design.size(); ++i)
        out[i] += int((long long)(design[i] - out[i]) * (room - floor) / spare);
    return out;
}

std::vector<int> GiveWayWidths(const std::vector<int>& design, const std::vector<int>& minimum, const std::vector<int>& stub,
                               const std::vector<std::vector<size_t>>& groups, int room, int least)
{
    const auto sum = [](const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0LL); };
    std::vector<int> floor = minimum;
    if (sum(floor) <= room)
        return FittedWidths(design, floor, room);
    for (const std::vector<size_t>& group : groups) {
        std::vector<int> next = floor;
        for (size_t i : group)
            if (i < next.size())
                next[i] = std::min(floor[i], stub[i]);
        if (sum(next) <= room)
            return FittedWidths(floor, next, room);
        floor = std::move(next);
    }
    if (!floor.empty()) {
        auto widest = std::max_element(floor.begin(), floor.end());
        *widest = std::max(std::min(least, *widest), int(*widest - (sum(floor) - room)));
    }
    return floor;
}

namespace {

// A text's painted width to the pixel above: a view elides a text whose fractional width passes
// its room by a fraction of a pixel, which the rounded width hides.
int TextWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView* view) : QObject(view), view_(view)
    {
        setObjectName(QStringLiteral("columnFitter"));
        view->viewport()->installEventFilter(this);
        view->horizontalHeader()->viewport()->installEventFilter(this);
        // The row numbers' header widens with the rows and narrows the view by as much.
        connect(view->verticalHeader(), &QHeaderView::geometriesChanged, this, &ColumnFitter::schedule);
        remember();
    }

    void remember()
    {
        design_.clear();
        for (int c = 0; c < view_->model()->columnCount(); ++c)
            design_.push_back(view_->columnWidth(c));
        fit();
    }

    // From now on the widths follow the cells' texts.
    void followText(const ColumnNeeds& needs, const std::vector<int>& cashier)
    {
        needs_ = needs;
        userSized_ = cashier;
        if (followText_) {
            // Again: the present widths are the design, and only the columns named are the cashier's.
            remember();
            return;
        }
        followText_ = true;
        QAbstractItemModel* model = view_->model();
        // The first rows are measured at every fit; rows further down as they come (a lookup's
        // later page), until the rows are replaced, moved or taken away.
        const auto afresh = [this] {
            further_.clear();
            schedule();
        };
        connect(model, &QAbstractItemModel::modelReset, this, afresh);
        connect(model, &QAbstractItemModel::layoutChanged, this, afresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, afresh);
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            measureFurther(from.row(), to.row());
            schedule();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            measureFurther(first, last);
            schedule();
        });
        // Scrolled down a long list, the rows in view count too.
        connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (measureInView())
                schedule();
        });
        // A width the cashier drags stays; the fitter's own changes pass.
        connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int width) {
            if (!fitting_ && c < int(design_.size())) {
                design_[size_t(c)] = width;
                userSized_.push_back(c);
            }
        });
        fit();
    }

    void fit()
    {
        pending_ = false;
        std::vector<int> design, minimum, columns;
        const int count = std::min<int>(int(design_.size()), view_->model()->columnCount());
        for (int c = 0; c < count; ++c) {
            if (view_->isColumnHidden(c))
                continue;
            columns.push_back(c);
            design.push_back(design_[size_t(c)]);
            minimum.push_back(headerWidth(c));
        }
        room_ = view_->viewport()->width();
        if (followText_)
            measureInView();
        const std::vector<int> widths = followText_ ? fitToText(columns, design, minimum) : FittedWidths(design, minimum, room_);
        fitting_ = true;
        for (size_t i = 0; i < columns.size(); ++i)
            view_->setColumnWidth(columns[i], widths[i]);
        fitting_ = false;
    }

    std::vector<int> kept() const
    {
        if (!followText_)
            return {};
        std::vector<int> out = design_;
        out.resize(size_t(view_->model()->columnCount()), 0);
        for (size_t c = design_.size(); c < out.size(); ++c)
            out[c] = view_->columnWidth(int(c));
        return out;
    }

    // Pixels the view lacks for every text and heading whole at the last fit.
    int shortfall() const { return std::max(0, wanted_ - room_); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip)
            return showWholeText(watched, static_cast<QHelpEvent*>(e));
        // The view may narrow while the widths are set (a row header that grows with the row
        // numbers): fit again once they are.
        if (e->type() == QEvent::Resize) {
            if (!fitting_)
                fit();
            else if (view_->viewport()->width() != room_)
                schedule();
        }
        return false;
    }

private:
    void schedule()
    {
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (pending_)
                fit();
        });
    }

    // The least width that shows the column's heading whole; the header keeps no section narrower
    // than its own minimum, whatever is asked of it.
    int headerWidth(int c) const
    {
        QHeaderView* header = view_->horizontalHeader();
        const QString text = view_->model()->headerData(c, Qt::Horizontal).toString();
        return std::max(header->minimumSectionSize(),
                        TextWidth(header->font(), text) + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 1);
    }

    int textMargin() const
    {
        return 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) + (view_->showGrid() ? 1 : 0);
    }

    // The widths after the texts: a column with text is at least as wide as its widest text and
    // one without shrinks to its heading. Where that does not fit, the empty columns narrow to a
    // stub, then the least needed ones one by one, then (when some are named whole) every column
    // not named whole, and last the widest. A resized column stays as is.
    std::vector<int> fitToText(const std::vector<int>& columns, std::vector<int>& design, std::vector<int>& minimum)
    {
        wanted_ = 0;
        const QAbstractItemModel* model = view_->model();
        const int rows = std::min(model->rowCount(), kMeasuredRows);
        auto named = [](const std::vector<int>& list, int c) { return std::find(list.begin(), list.end(), c) != list.end(); };
        if (rows == 0) {
            // The cashier's widths stay while the others shrink to the view.
            for (size_t i = 0; i < columns.size(); ++i)
                if (named(userSized_, columns[i]))
                    minimum[i] = design[i];
            return FittedWidths(design, minimum, room_);
        }
        const int margin = textMargin();
        const int narrow = view_->horizontalHeader()->minimumSectionSize();
        std::vector<int> stub(columns.size(), narrow);
        std::vector<size_t> others;
        std::vector<std::vector<size_t>> groups(1);
        for (size_t i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            if (named(userSized_, c)) {
                minimum[i] = stub[i] = design[i];
                continue;
            }
            int text = size_t(c) < further_.size() ? further_[size_t(c)] : 0;
            for (int r = 0; r < rows; ++r)
                text = std::max(text, cellTextWidth(r, c, margin));
            if (text == 0) {
                design[i] = std::min(design[i], minimum[i]);
                groups[0].push_back(i);
            } else {
                design[i] = std::max(design[i], text);
                minimum[i] = std::max(minimum[i], text);
                if (named(needs_.whole, c))
                    stub[i] = minimum[i];
                else if (!named(needs_.leastNeeded, c))
                    others.push_back(i);
            }
        }
        wanted_ = int(std::accumulate(minimum.begin(), minimum.end(), 0LL));
        for (int c : needs_.leastNeeded) {
            const auto at = std::find(columns.begin(), columns.end(), c);
            if (at != columns.end())
                groups.push_back({size_t(at - columns.begin())});
        }
        if (!needs_.whole.empty())
            groups.push_back(others);
        return GiveWayWidths(design, minimum, stub, groups, room_, QFontMetrics(view_->font()).averageCharWidth() * 4);
    }

    // The cell's text width with its margin; 0 for an empty or hidden cell.
    int cellTextWidth(int r, int c, int margin) const
    {
        if (view_->isRowHidden(r))
            return 0;
        const QModelIndex index = view_->model()->index(r, c);
        const QString s = index.data(Qt::DisplayRole).toString().trimmed();
        if (s.isEmpty())
            return 0;
        const QVariant f = index.data(Qt::FontRole);
        return TextWidth(f.isValid() ? f.value<QFont>() : view_->font(), s) + margin;
    }

    // Takes the widest texts of changed rows below the first ones measured at every fit, at most
    // as many rows again at a time (a whole list of tens of thousands shown at once is not
    // measured row by row); true when a column's widest text grew.
    bool measureFurther(int first, int last)
    {
        if (!followText_)
            return false;
        first = std::max(first, kMeasuredRows);
        last = std::min(last, first + kMeasuredRows - 1);
        if (first > last)
            return false;
        const int columns = view_->model()->columnCount();
        further_.resize(size_t(columns), 0);
        const int margin = textMargin();
        bool grew = false;
        for (int c = 0; c < columns; ++c)
            for (int r = first; r <= last; ++r)
                if (const int w = cellTextWidth(r, c, margin); w > further_[size_t(c)]) {
                    further_[size_t(c)] = w;
                    grew = true;
                }
        return grew;
    }

    bool measureInView()
    {
        const int top = view_->rowAt(0);
        if (top < 0)
            return false;
        const int bottom = view_->rowAt(view_->viewport()->height() - 1);
        return measureFurther(top, bottom < 0 ? view_->model()->rowCount() - 1 : bottom);
    }

    // A heading or a cell narrower than its text shows the whole text as its tooltip.
    bool showWholeText(QObject* watched, QHelpEvent* e) const
    {
        QHeaderView* header = view_->horizontalHeader();
        QString text;
        int room = 0, need = 0;
        if (watched == header->viewport()) {
            const int c = header->logicalIndexAt(e->pos());
            if (c < 0)
                return false;
            text = view_->model()->headerData(c, Qt::Horizontal).toString();
            room = header->sectionSize(c);
            need = headerWidth(c);
        } else {
            const QModelIndex index = view_->indexAt(e->pos());
            if (!index.isValid())
                return false;
            text = index.data(Qt::DisplayRole).toString().trimmed();
            const QVariant f = index.data(Qt::FontRole);
            room = view_->columnWidth(index.column());
            need = TextWidth(f.isValid() ? f.value<QFont>() : view_->font(), text) + textMargin();
        }
        if (text.isEmpty() || need <= room)
            return false;   // the view's own tooltip, if any
        QToolTip::showText(e->globalPos(), text, static_cast<QWidget*>(watched));
        return true;
    }

    static constexpr int kMeasuredRows = 500;   // rows measured at every fit; those below as they come

    QPointer<QTableView> view_;
    ColumnNeeds needs_;
    std::vector<int> design_;
    std::vector<int> userSized_;
    std::vector<int> further_;   // each column's widest text below the first kMeasuredRows rows
    int room_ = -1;   // the view's width at the last fit
    int wanted_ = 0;  // the width every text and heading whole took at the last fit
    bool fitting_ = false;
    bool followText_ = false;
    bool pending_ = false;
};

ColumnFitter* FitterOf(QTableView* view)
{
    return static_cast<ColumnFitter*>(view->findChild<QObject*>(QStringLiteral("columnFitter"), Qt::FindDirectChildrenOnly));
}

} // namespace

void KeepColumnsInView(QTableView* view)
{
    if (ColumnFitter* fitter = FitterOf(view))
        fitter->fit();
    else
        new ColumnFitter(view);
}

void FitColumnsToText(QTableView* view, const ColumnNeeds& needs, const std::vector<int>& cashier)
{
    ColumnFitter* fitter = FitterOf(view);
    if (!fitter)
        fitter = new ColumnFitter(view);
    fitter->followText(needs, cashier);
}

std::vector<int> ColumnsOffDesign(const QTableView* view, const std::vector<int>& design)
{
    std::vector<int> out;
    for (int c = 0; c < int(design.size()) && c < view->model()->columnCount(); ++c)
        if (view->columnWidth(c) != design[size_t(c)])
            out.push_back(c);
    return out;
}

std::vector<int> KeptColumnWidths(QTableView* view)
{
    const ColumnFitter* fitter = FitterOf(view);
    return fitter ? fitter->kept() : std::vector<int>{};
}

int ColumnsShortfall(QTableView* view)
{
    ColumnFitter* fitter = FitterOf(view);
    if (!fitter)
        return 0;
    fitter->fit();
    return fitter->shortfall();
}

int WindowWidthForColumns(QTableView* view)
{
    QWidget* window = view->window();
    const int now = window->width();
    const QScreen* screen = window->screen();
    if (!screen)
        return now;
    const int most = screen->availableGeometry().width() - (window->frameGeometry().width() - now);
    return std::max(now, std::min(now + ColumnsShortfall(view), most));
}

bool WidenWindowForColumns(QTableView* view)
{
    QWidget* window = view->window();
    const int wide = WindowWidthForColumns(view);
    if (wide <= window->width())
        return false;
    window->resize(wide, window->height());
    if (const QScreen* screen = window->screen(); screen && window->isVisible()) {
        const QRect room = screen->availableGeometry();
        const QRect frame = window->frameGeometry();
        const int x = std::clamp(frame.x(), room.left(), std::max(room.left(), room.right() + 1 - frame.width()));
        if (x != frame.x())
            window->move(x, frame.y());
    }
    return true;
}

} // namespace platform
