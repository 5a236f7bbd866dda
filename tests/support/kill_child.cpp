#include "support/kill_child.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"

#include <csignal>
#include <cstdio>

KillChildSession::KillChildSession(const QString& prefix)
    : prefix_(prefix),
      mainText_(qEnvironmentVariable(qPrintable(prefix + QStringLiteral("_MAIN")))),
      offline_(qEnvironmentVariableIntValue(qPrintable(prefix + QStringLiteral("_OFFLINE"))) == 1),
      killAt_(qEnvironmentVariableIntValue(qPrintable(prefix + QStringLiteral("_KILL_AT"))))
{
}

KillChildSession::~KillChildSession()
{
    if (armed_)
        SetStatementHook({});
}

QString KillChildSession::var(const char* name) const
{
    return qEnvironmentVariable(qPrintable(prefix_ + u'_' + QLatin1StringView(name)));
}

void KillChildSession::open()
{
    dirs_.emplace();
    services_.emplace();
    PosSettings.giSetPosNo = 3;
    LoginUser.LogPsnKey = Currency::fromInt(7);
    WorkDate = {2021, 7, 15};
    const ShareMode share = offline_ ? ShareMode::Shared : ShareMode::Separate;
    MainConn.open(mainText_, share);
    PosConn.open(var("LOCAL"), share);
}

void KillChildSession::openForSale()
{
    LoginUser.LogID = QStringLiteral("demo");
    open();
    PosOnLineMode = offline_ ? 2 : 1;
    PosSettings.gsSetPosDB = var("LOCAL");
}

void KillChildSession::arm()
{
    seen_ = 0;
    armed_ = true;
    SetStatementHook([this](const QString& sql) {
        if (++seen_ == killAt_)
            std::raise(SIGKILL);
        if (killAt_ == 0)
            std::printf("STMT %d %s\n", seen_, sql.simplified().toUtf8().constData());
    });
}

void KillChildSession::disarm()
{
    SetStatementHook({});
    armed_ = false;
    std::fflush(stdout);
}

bool RunKillChild(const QString& childTest, const QString& prefix, bool offline, int killAt, QString* out,
                  const ChildVars& extra)
{
    ChildVars vars{{prefix + QStringLiteral("_MAIN"), MainConn.connText()},
                   {prefix + QStringLiteral("_LOCAL"), PosSettings.gsSetPosDB},
                   {prefix + QStringLiteral("_OFFLINE"), offline ? QStringLiteral("1") : QStringLiteral("0")},
                   {prefix + QStringLiteral("_KILL_AT"), QString::number(killAt)}};
    vars.insert(vars.end(), extra.begin(), extra.end());
    return RunChildTest(childTest, vars, out);
}
