// The lenient JSON reader: never fails towards its caller, well-formed error text, and work and
// error text within a fixed multiple of the input.
#include "fuzz_target.h"

#include "customer/json_reader.h"

ZEVPOS_FUZZ_TARGET(json_reader)
{
    const QString text = FuzzText(data, size);
    const std::optional<JsonValue> root = JsonParse(text);
    const QString& errors = JsonParseErrors();
    if (!root)
        FuzzCheck(errors == u"Invalid JSON", "no root without \"Invalid JSON\"");
    else
        FuzzCheck(errors.isEmpty() || errors.endsWith(QStringLiteral("\r\n")), "error text ends with CR LF");
    FuzzCheck(JsonParseSteps() <= 2 * text.size() + 2, "readers entered within twice the length");
    // A line quotes at most a short excerpt and each reader adds at most a line or two, so the
    // error text stays within a fixed multiple of the length (nested arrays that each end at one
    // character add a line each).
    FuzzCheck(errors.size() <= 256 * (text.size() + 1), "error text within a fixed multiple of the length");
    return 0;
}
