#pragma once
// Sets an environment variable for one scope and puts back what was there before.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class EnvVar {
public:
    EnvVar(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvVar()
    {
        if (had_)
            qputenv(name_.constData(), old_);
        else
            qunsetenv(name_.constData());
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    QByteArray name_;
    bool had_;
    QByteArray old_;
};
