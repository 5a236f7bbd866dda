/*
 * Runs a small command language written as JSON and returns the text it produces. Eval parses the
 * script and walks the root array; ExecCommand turns a value into text and hands objects to
 * Command, which runs its arguments through ExecCommand again. That recursion is bounded by
 * depth_, and variables pass between commands through vars_, which Eval does not clear. A script
 * that does not parse shows a message box and gives empty text, while one of the wrong shape
 * throws PosError 424.
 */
#include "customer/json_script.h"

#include "core/pos_error.h"
#include "customer/json_reader.h"
#include "customer/string_builder.h"
#include "platform/services.h"

namespace {

constexpr long kErrObjectRequired = 424;
constexpr int kMaxNesting = 40;

[[noreturn]] void ObjectRequired()
{
    throw PosError(kErrObjectRequired, QStringLiteral("Object required"));
}

// A raw argument value as text: texts as they stand, numbers in decimal notation.
QString RawText(const JsonValue& v)
{
    const std::optional<QString> t = v.scalarText();
    if (!t)
        ObjectRequired();
    return *t;
}

} // namespace

platform::MessageService& cJSONScript::messages() const
{
    return messages_ ? *messages_ : platform::messages();
}

QString cJSONScript::Eval(const QString& sJSON)
{
    const std::optional<JsonValue> root = JsonParse(sJSON);
    // One error line is enough to refuse the script: the reader also returns what it managed to
    // read, and running that would carry out half a script.
    if (!JsonParseErrors().isEmpty() || !root) {
        messages().msgBox(JsonParseErrors(), platform::vbExclamation | platform::vbOKOnly, QStringLiteral("Parser Error"));
        return {};
    }
    // Commands stand inside an array: [{"return":"x"}] gives x, while the bare object throws. An
    // empty object passes and gives empty text.
    if (root->isObject() && root->Count() > 0)
        ObjectRequired();
    cStringBuilder out;
    for (int i = 1; i <= root->Count(); ++i) {
        // Items count from 1. A number or boolean directly in the root array throws, though
        // ExecCommand accepts one deeper down: [5] throws, [[5]] gives 5.
        const JsonValue e = root->Item(i);
        if (e.isNull())
            out.Append(QStringLiteral("null"));
        else if (e.isText())
            out.Append(*e.scalarText());
        else if (e.isObject() || e.isArray())
            out.Append(ExecCommand(e));
        else
            ObjectRequired();
    }
    return out.toString();
}

QString cJSONScript::ExecCommand(const JsonValue& obj)
{
    // depth_ holds the calls already open, so 41 can nest; the next one gives this text as its
    // result instead of throwing.
    if (depth_ > kMaxNesting)
        return QStringLiteral("ERROR: Nesting level exceeded.");
    ++depth_;
    // Lowers depth_ on every way out, a throw from ObjectRequired included; otherwise a failed
    // script would leave less nesting for the next one.
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{depth_};

    cStringBuilder out;
    switch (obj.kind()) {
    case JsonValue::Kind::Null: out.Append(QStringLiteral("null")); break;
    case JsonValue::Kind::Text:
    case JsonValue::Kind::Boolean:
        out.Append(obj.kind() == JsonValue::Kind::Text ? *obj.scalarText() : (obj.toBool() ? QStringLiteral("true") : QStringLiteral("false")));
        break;
    case JsonValue::Kind::Number: out.Append(obj.toNumber().text().replace(u',', u'.')); break;
    case JsonValue::Kind::Empty: break;
    case JsonValue::Kind::Array:
        for (int i = 1; i <= obj.Count(); ++i)
            out.Append(ExecCommand(obj.Item(i)));
        break;
    case JsonValue::Kind::Object: out.Append(Command(obj)); break;
    }
    return out.toString();
}

// Takes each entry as a command name and its argument, and joins the outputs. A text argument
// lands in argText, an object or array in arg; other kinds throw.
QString cJSONScript::Command(const JsonValue& obj)
{
    cStringBuilder out;
    const std::vector<JsonEntry> entries = obj.Entries();   // read once, before the first entry
    for (const auto& [key, value] : entries) {
        QString argText;
        JsonValue arg;
        if (value.isText())
            argText = *value.scalarText();
        else if (value.isObject() || value.isArray())
            arg = value;
        else
            ObjectRequired();
        // Runs the argument anew at each call, with whatever boxes or variable changes it holds,
        // so call it once per argument and only when its result is needed.
        const auto E = [&](const QString& name) { return ExecCommand(arg.Item(name)); };
        const bool hasObject = arg.isObject() || arg.isArray();
        const QString name = key.toLower();
        const bool known = name == u"alert" || name == u"input" || name == u"switch" || name == u"set"
                           || name == u"get" || name == u"if" || name == u"return";
        if (known && name != u"return" && !arg.isObject())
            ObjectRequired();
        if (name == u"alert") {
            messages().msgBox(E(QStringLiteral("message")), platform::vbInformation | platform::vbOKOnly, E(QStringLiteral("title")));
        } else if (name == u"input") {
            const QString prompt = E(QStringLiteral("prompt")), title = E(QStringLiteral("title"));
            const QString def = E(QStringLiteral("default"));
            out.Append(messages().inputBox(prompt, title, def, false).value_or(QString()));
        } else if (name == u"switch") {
            // The default is run even when a case matches below; of the items, only the first
            // match has its "return" run.
            const QString d = E(QStringLiteral("default"));
            const QString c = E(QStringLiteral("case")).toLower();
            const JsonValue items = arg.Item(QStringLiteral("items"));
            if (!items.isArray())
                ObjectRequired();
            QString result = d;
            for (int j = 1; j <= items.Count(); ++j) {
                const JsonValue item = items.Item(j);
                if (!item.isObject())
                    ObjectRequired();
                // An item's case is read as written, not run, and compared without regard to case.
                if (RawText(item.Item(QStringLiteral("case"))).toLower() == c) {
                    result = ExecCommand(item.Item(QStringLiteral("return")));
                    break;
                }
            }
            out.Append(result);
        } else if (name == u"set") {
            vars_.insert(RawText(arg.Item(QStringLiteral("name"))), E(QStringLiteral("value")));
        } else if (name == u"get") {
            const QString varName = RawText(arg.Item(QStringLiteral("name")));
            // The stored text goes back in as a text value, so it is not parsed as a script. A
            // variable holding empty text falls to the default, just as an unset one does.
            QString s = ExecCommand(vars_.contains(varName) ? JsonValue::text(vars_.value(varName)) : JsonValue());
            if (s.isEmpty())
                s = E(QStringLiteral("default"));
            out.Append(s);
        } else if (name == u"if") {
            const QString left = E(QStringLiteral("value1")), right = E(QStringLiteral("value2"));
            const QString t = RawText(arg.Item(QStringLiteral("type"))).toLower();
            bool holds = false;
            // These compare texts, not numbers: "10" is lt "9". Only eq ignores case; the others
            // go by character code, so "a" is gt "B". An unknown type leaves holds false.
            if (t == u"eq")
                holds = left.compare(right, Qt::CaseInsensitive) == 0;
            else if (t == u"gt")
                holds = left > right;
            else if (t == u"lt")
                holds = left < right;
            else if (t == u"gte")
                holds = left >= right;
            else if (t == u"lte")
                holds = left <= right;
            // Only the chosen branch is run, so commands in the other have no effect.
            out.Append(holds ? E(QStringLiteral("true")) : E(QStringLiteral("false")));
        } else if (name == u"return") {
            if (hasObject)
                ObjectRequired();
            out.Append(argText);
        } else {
            // An unknown name becomes a marker in the output, its argument values joined without
            // their keys: {"foo":{"a":"x"}} gives <%FOO(x)%>. The values are not run, and a nested
            // object or array throws.
            if (arg.isObject()) {
                QStringList parts;
                for (const JsonEntry& e : arg.Entries()) {
                    if (e.second.isNull() || e.second.isObject() || e.second.isArray())
                        ObjectRequired();
                    parts << *e.second.scalarText();
                }
                argText = parts.join(u',');
            }
            out.Append(QStringLiteral("<%") + key.toUpper() + u'(' + argText + QStringLiteral(")%>"));
        }
    }
    return out.toString();
}
