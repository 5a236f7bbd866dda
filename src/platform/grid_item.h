#pragma once
// A cell of the spreadsheet grid (see grid.h): the roles the grid writes on every priced line are
// kept in fields of their own, read and written without the item's role list.
#include <QAbstractItemModel>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <array>

namespace platform::grid_item {

constexpr int kValueRole = Qt::UserRole;
constexpr int kLockRole = Qt::UserRole + 1;
constexpr int kBackRole = Qt::UserRole + 2;
constexpr int kForeRole = Qt::UserRole + 3;

class GridItem : public QTableWidgetItem {
public:
    static constexpr int kType = QTableWidgetItem::UserType + 1;
    enum Slot { Value, Shown, Back, BackBrush, Fore, ForeBrush, kSlots };

    GridItem() : QTableWidgetItem(kType) {}
    QTableWidgetItem* clone() const override { return new GridItem(*this); }

    // The slot of a role; -1 for roles the base item keeps.
    static int slotOf(int role)
    {
        switch (role) {
        case kValueRole: return Value;
        case Qt::DisplayRole:
        case Qt::EditRole: return Shown;
        case kBackRole: return Back;
        case Qt::BackgroundRole: return BackBrush;
        case kForeRole: return Fore;
        case Qt::ForegroundRole: return ForeBrush;
        default: return -1;
        }
    }

    QVariant data(int role) const override
    {
        const int s = slotOf(role);
        return s < 0 ? QTableWidgetItem::data(role) : field[std::size_t(s)];
    }
    void setData(int role, const QVariant& v) override
    {
        const int s = slotOf(role);
        if (s < 0) {
            QTableWidgetItem::setData(role, v);
            return;
        }
        QVariant& f = field[std::size_t(s)];
        if (f == v)
            return;
        f = v;
        // As the base item does: its model announces the change (not while the model itself
        // writes several roles at once; it announces them together then).
        if (QTableWidget* view = tableWidget()) {
            QAbstractItemModel* m = view->model();
            if (m->signalsBlocked())
                return;
            const QModelIndex i = m->index(view->row(this), view->column(this));
            emit m->dataChanged(i, i, s == Shown ? QList<int>{Qt::DisplayRole, Qt::EditRole} : QList<int>{role});
        }
    }

    std::array<QVariant, kSlots> field;
};

inline GridItem* asGridItem(QTableWidgetItem* it)
{
    return it && it->type() == GridItem::kType ? static_cast<GridItem*>(it) : nullptr;
}
inline const GridItem* asGridItem(const QTableWidgetItem* it)
{
    return it && it->type() == GridItem::kType ? static_cast<const GridItem*>(it) : nullptr;
}

// A cell's stored value, whatever an open editor holds.
inline QString StoredText(const QTableWidgetItem* it)
{
    if (const GridItem* g = asGridItem(it); g && g->field[GridItem::Value].typeId() == QMetaType::QString)
        return *static_cast<const QString*>(g->field[GridItem::Value].constData());
    return it ? it->data(kValueRole).toString() : QString();
}

// The field holds exactly this text.
inline bool holdsText(const QVariant& field, const QString& text)
{
    return field.typeId() == QMetaType::QString && *static_cast<const QString*>(field.constData()) == text;
}

} // namespace platform::grid_item
