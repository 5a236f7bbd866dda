#include "platform/fit_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QTableView>

#include <algorithm>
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

class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView* view) : QObject(view), view_(view)
    {
        setObjectName(QStringLiteral("columnFitter"));
        view->viewport()->installEventFilter(this);
        remember();
    }

    void remember()
    {
        design_.clear();
        for (int c = 0; c < view_->model()->columnCount(); ++c)
            design_.push_back(view_->columnWidth(c));
        fit();
    }

    void fit()
    {
        QHeaderView* header = view_->horizontalHeader();
        std::vector<int> design, minimum, columns;
        const int count = std::min<int>(int(design_.size()), view_->model()->columnCount());
        for (int c = 0; c < count; ++c) {
            if (view_->isColumnHidden(c))
                continue;
            const QString text = view_->model()->headerData(c, Qt::Horizontal).toString();
            columns.push_back(c);
            design.push_back(design_[size_t(c)]);
            minimum.push_back(header->fontMetrics().horizontalAdvance(text) + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 4);
        }
        const std::vector<int> widths = FittedWidths(design, minimum, view_->viewport()->width());
        fitting_ = true;
        for (size_t i = 0; i < columns.size(); ++i)
            view_->setColumnWidth(columns[i], widths[i]);
        fitting_ = false;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && !fitting_)
            fit();
        return false;
    }

private:
    QPointer<QTableView> view_;
    std::vector<int> design_;
    bool fitting_ = false;
};

} // namespace

void KeepColumnsInView(QTableView* view)
{
    if (auto* fitter = view->findChild<QObject*>(QStringLiteral("columnFitter"), Qt::FindDirectChildrenOnly))
        static_cast<ColumnFitter*>(fitter)->fit();
    else
        new ColumnFitter(view);
}

} // namespace platform
