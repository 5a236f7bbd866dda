#pragma once
// A small script language written in JSON: an array of texts (copied out) and command objects
// (alert, input, switch, if, set, get, return); unknown commands leave "<%NAME(args)%>" in the
// output. Message and input boxes go through the message service given (the installed one by
// default). No part of the program runs scripts yet.
#include "customer/json_value.h"

#include <QHash>
#include <QString>

namespace platform {
class MessageService;
}

class cJSONScript {
public:
    explicit cJSONScript(platform::MessageService* messages = nullptr) : messages_(messages) {}

    // The script's output. A script the reader cannot read cleanly is not run: its error text
    // goes to a "Parser Error" box and the result is empty. A malformed command (a value of the
    // wrong kind where an object is required) throws PosError.
    QString Eval(const QString& sJSON);
    QString ExecCommand(const JsonValue& obj);

    int NestingDepth() const { return depth_; }
    const QHash<QString, QString>& ScriptVariables() const { return vars_; }

private:
    QString Command(const JsonValue& obj);
    platform::MessageService& messages() const;
    platform::MessageService* messages_;
    QHash<QString, QString> vars_;
    int depth_ = 0;
};
