#pragma once
// The membership service's stand-in on a thread of its own, for the sweeps that kill their writer
// in a child process: the child reaches it while the test waits for the child. What it received
// is read from its record file.
#include "core/settings_store.h"
#include "customer/onemoa_client.h"
#include "onemoa_sim.h"
#include "support/two_db_sweep.h"

#include <QFile>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <vector>

class OneMoaOnItsThread : public QThread {
public:
    explicit OneMoaOnItsThread(QString record) : record_(std::move(record)) {}
    ~OneMoaOnItsThread() override
    {
        quit();
        wait();
    }
    bool begin()
    {
        start();
        ready_.acquire();
        return port_ != 0;
    }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // The requests received of one mode (and carrying with, when given) since the record was
    // last emptied.
    int received(const char* mode, const QString& with = QString()) const
    {
        QFile f(record_);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QString want = QStringLiteral("mode=") + QLatin1String(mode) + u'&';
        int n = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            n += text.contains(want) && (with.isEmpty() || text.contains(with));
        }
        return n;
    }
    void forget() const { QFile::remove(record_); }
    // How the service answers from now on (on its own thread): its mode, and the result codes of
    // its next reports ("0" given, another refused).
    void answer(van::sim::OneMoaSimMode mode, int lateMs = 0, const QStringList& codes = {})
    {
        QMetaObject::invokeMethod(
            sim_,
            [this, mode, lateMs, codes] {
                sim_->setMode(mode, lateMs);
                sim_->resultCodes.assign(codes.begin(), codes.end());
            },
            Qt::BlockingQueuedConnection);
    }

protected:
    void run() override
    {
        van::sim::OneMoaSimServer sim;
        sim_ = &sim;
        sim.addMember({QStringLiteral("010-1234-5678"), QStringLiteral("1234567890123"), QStringLiteral("홍길동"), 5000});
        sim.setRecordFile(record_);
        port_ = sim.listen() ? sim.port() : 0;
        ready_.release();
        exec();
    }

private:
    QString record_;
    std::atomic<quint16> port_{0};
    QSemaphore ready_;
    van::sim::OneMoaSimServer* sim_ = nullptr;
};


// The service's own faults on every request a write sends it: its answer cut off, come after the
// wait (shortened to a second for the run), torn, or a refusal of the write's requests (a sale's
// report sends three); undone by OneMoaNetworkBack.
inline std::vector<twodb::Path::NetworkFault> OneMoaNetworkFaults(OneMoaOnItsThread& service, int refusals = 3)
{
    using van::sim::OneMoaSimMode;
    return {{"answer lost", [&service] { service.answer(OneMoaSimMode::Cut); }, twodb::kMembershipService},
            {"answer late",
             [&service] {
                 SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("1"));
                 service.answer(OneMoaSimMode::Late, 1500);
             },
             twodb::kMembershipService},
            {"answer unreadable", [&service] { service.answer(OneMoaSimMode::Garbled); }, twodb::kMembershipService},
            {"refused", [&service, refusals] {
                 QStringList codes;
                 for (int i = 0; i < refusals; ++i)
                     codes << QStringLiteral("7");
                 service.answer(OneMoaSimMode::Answer, 0, codes);
             },
             twodb::kMembershipService}};
}

inline void OneMoaNetworkBack(OneMoaOnItsThread& service)
{
    SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("3"));
    service.answer(van::sim::OneMoaSimMode::Answer);
}
