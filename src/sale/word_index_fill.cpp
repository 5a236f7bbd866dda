#include "sale/word_index_fill.h"

#include "db/connection.h"
#include "db/word_index.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <utility>

namespace {

// Between steps: none while there is work (the events waiting go first all the same), longer
// while a lock is held elsewhere or an index is built beside.
constexpr int kStepGapMs = 0;
constexpr int kWaitGapMs = 100;
// A step beside the loop is looked at this often: the look costs nothing, a late one the fill's time.
constexpr int kLookGapMs = 2;

class IdleWordIndexFill : public QObject {
public:
    IdleWordIndexFill(Connection& conn, std::function<bool()> busy) : steps_(conn), busy_(std::move(busy))
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &IdleWordIndexFill::step);
        timer_.start(kStepGapMs);
    }
    bool runsOn(const Connection& conn) const { return steps_.onLink(conn); }
    static QList<IdleWordIndexFill*>& running()
    {
        static QList<IdleWordIndexFill*> list;
        return list;
    }

private:
    void step()
    {
        if (busy_ && busy_())
            return timer_.start(kStepGapMs);
        switch (steps_.step()) {
        case GoodsWordIndexSteps::Outcome::More:
            return timer_.start(kStepGapMs);
        case GoodsWordIndexSteps::Outcome::Beside:
            return timer_.start(kLookGapMs);
        case GoodsWordIndexSteps::Outcome::Later:
        case GoodsWordIndexSteps::Outcome::Waiting:
            return timer_.start(kWaitGapMs);
        case GoodsWordIndexSteps::Outcome::Done:
        case GoodsWordIndexSteps::Outcome::Failed:
            break;
        }
        running().removeAll(this);
        deleteLater();
    }

    GoodsWordIndexSteps steps_;
    std::function<bool()> busy_;
    QTimer timer_;
};

} // namespace

void StartGoodsWordIndexFill(Connection& conn, std::function<bool()> busy)
{
    // Its first step finds whether the mark is still there.
    if (GoodsWordIndexFillRunning(conn) || !TakeGoodsWordIndexFillNote(conn))
        return;
    IdleWordIndexFill::running() << new IdleWordIndexFill(conn, std::move(busy));
}

bool GoodsWordIndexFillRunning(const Connection& conn)
{
    for (const IdleWordIndexFill* f : IdleWordIndexFill::running())
        if (f->runsOn(conn))
            return true;
    return false;
}
