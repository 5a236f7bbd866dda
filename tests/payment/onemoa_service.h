#pragma once
// The membership service's stand-in for the sweeps: on a thread of its own, so that a child killed
// in a sweep reaches it while the test waits for the child, with what it received kept in a file.
#include "customer/onemoa_client.h"
#include "core/settings_store.h"
#include "onemoa_sim.h"
#include "payment/commit_fixture.h"
#include "support/onemoa_on_thread.h"
#include "support/two_db_sweep.h"

#include <QTemporaryDir>

namespace committest {

using ::OneMoaNetworkBack;
using ::OneMoaNetworkFaults;
using ::OneMoaOnItsThread;

// The service's settings on this side, and a sale of two service goods for its member.
inline void UseOneMoaService(const QString& host)
{
    SaveSetting(QString::fromUtf16(kOneMoaHostKey), host);
    SaveSetting(QString::fromUtf16(kOneMoaTimeOutKey), QStringLiteral("3"));
    SetOneMoaPauser([] {});
    OneMoaClientCode = QStringLiteral("C01");
}

// The membership links are the real ones; the rest only recorded.
class OneMoaLinks : public RecordingLinks {
public:
    void DeleteOneMoaChit(Currency p) override { CommitLinks::DeleteOneMoaChit(p); }
    void WriteOneMoaChit() override { CommitLinks::WriteOneMoaChit(); }
    void ReadCstOneMoa(const QString& code) override { CommitLinks::ReadCstOneMoa(code); }
};

// The stand-in started for a sweep, the service's settings on this side pointing at it, and the
// sale's links the real membership ones (the test puts its own back when it ends).
struct OneMoaSweepService {
    QTemporaryDir dir;
    OneMoaOnItsThread service{dir.filePath(QStringLiteral("requests.txt"))};
    OneMoaLinks member;
    bool begin()
    {
        if (!service.begin())
            return false;
        UseOneMoaService(service.hostPort());
        SetCommitLinks(&member);
        return true;
    }
};

} // namespace committest
