#include "platform/fit_columns.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QTimer>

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
    void followText()
    {
        if (followText_) {
            // Again: the present widths are the design, and none is the cashier's any more.
            userSized_.clear();
            remember();
            return;
        }
        followText_ = true;
        QAbstractItemModel* model = view_->model();
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::schedule);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::schedule);
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::schedule);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::schedule);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ColumnFitter::schedule);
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
        QHeaderView* header = view_->horizontalHeader();
        std::vector<int> design, minimum, columns;
        const int count = std::min<int>(int(design_.size()), view_->model()->columnCount());
        for (int c = 0; c < count; ++c) {
            if (view_->isColumnHidden(c))
                continue;
            const QString text = view_->model()->headerData(c, Qt::Horizontal).toString();
            columns.push_back(c);
            design.push_back(design_[size_t(c)]);
            // The header keeps no section narrower than its own minimum, whatever is asked of it.
            minimum.push_back(std::max(header->minimumSectionSize(),
                                       TextWidth(header->font(), text) + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 1));
        }
        if (followText_)
            fitToText(columns, design, minimum);
        room_ = view_->viewport()->width();
        const std::vector<int> widths = FittedWidths(design, minimum, room_);
        fitting_ = true;
        for (size_t i = 0; i < columns.size(); ++i)
            view_->setColumnWidth(columns[i], widths[i]);
        fitting_ = false;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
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

    // Designs and minimums after the texts: a column with text is at least as wide as its widest
    // text (never cut, unless even the minimums of all columns overflow the view, when the widest
    // column gives way); one without text shrinks to its header. A resized column stays as is.
    void fitToText(const std::vector<int>& columns, std::vector<int>& design, std::vector<int>& minimum) const
    {
        const QAbstractItemModel* model = view_->model();
        const int rows = std::min(model->rowCount(), kMeasuredRows);
        if (rows == 0)
            return;
        QStyle* style = view_->style();
        const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) + (view_->showGrid() ? 1 : 0);
        const QFontMetrics fm(view_->font());
        for (size_t i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            if (std::find(userSized_.begin(), userSized_.end(), c) != userSized_.end()) {
                minimum[i] = design[i];
                continue;
            }
            int text = 0;
            for (int r = 0; r < rows; ++r) {
                if (view_->isRowHidden(r))
                    continue;
                const QModelIndex index = model->index(r, c);
                const QString s = index.data(Qt::DisplayRole).toString().trimmed();
                if (s.isEmpty())
                    continue;
                const QVariant f = index.data(Qt::FontRole);
                text = std::max(text, TextWidth(f.isValid() ? f.value<QFont>() : view_->font(), s) + margin);
            }
            if (text == 0) {
                design[i] = std::min(design[i], minimum[i]);
            } else {
                design[i] = std::max(design[i], text);
                minimum[i] = std::max(minimum[i], text);
            }
        }
        const int room = view_->viewport()->width();
        const long long floor = std::accumulate(minimum.begin(), minimum.end(), 0LL);
        if (floor > room && !minimum.empty()) {
            auto widest = std::max_element(minimum.begin(), minimum.end());
            *widest = std::max(fm.averageCharWidth() * 4, int(*widest - (floor - room)));
        }
    }

    static constexpr int kMeasuredRows = 500;   // a lookup list's first rows stand for the rest

    QPointer<QTableView> view_;
    std::vector<int> design_;
    std::vector<int> userSized_;
    int room_ = -1;   // the view's width at the last fit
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

void FitColumnsToText(QTableView* view)
{
    ColumnFitter* fitter = FitterOf(view);
    if (!fitter)
        fitter = new ColumnFitter(view);
    fitter->followText();
}

} // namespace platform
