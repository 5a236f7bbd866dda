#pragma once
// One test of this test program run in a child process with variables added to its environment
// (the databases it works on, the statement at which it kills itself): the tests that kill a
// writer at each of its statements.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using ChildVars = std::vector<std::pair<QString, QString>>;

inline std::unique_ptr<QProcess> StartChildTest(const QString& test, const ChildVars& vars)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : vars)
        env.insert(name, value);
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    return p;
}

// Runs it to its end; true when it died of a signal. What it printed (its statements) in out.
inline bool RunChildTest(const QString& test, const ChildVars& vars, QString* out = nullptr)
{
    const auto p = StartChildTest(test, vars);
    EXPECT_TRUE(p->waitForFinished(120000));
    if (out)
        *out = QString::fromUtf8(p->readAllStandardOutput());
    return p->exitStatus() == QProcess::CrashExit;
}
