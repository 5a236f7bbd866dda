/*
 * Feeds small JSON scripts to cJSONScript and compares the text that comes back, with
 * ScriptedMessages taking the place of the message and input boxes. Script() passes each text to
 * Eval. Each test keeps one interpreter for its whole run, so variables, the nesting depth and the
 * recorded boxes carry over from one script to the next. That is why the tests check that the
 * depth is back at 0 and clear the boxes between steps.
 */
#include "core/pos_error.h"
#include "customer/json_reader.h"
#include "customer/json_script.h"
#include "support/scripted_services.h"

#include <gtest/gtest.h>

namespace {

QString Script(cJSONScript& s, const QString& script)
{
    return s.Eval(script);
}

TEST(JsonScript, Commands)
{
    platform::ScriptedMessages box;
    cJSONScript s(&box);
    struct Case { QString script; QString out; };
    // The rows run in order on one interpreter, so no row may set a variable called 'never'. The
    // comparison is of text: '10' gt '9' gives 'n' because '1' sorts before '9', and 'B' EQ 'b'
    // holds because case is ignored. Where two switch items match, the first wins. An unknown
    // command is written out as a tag with its name in capitals, 2.50 becoming 2.5 and an array
    // argument leaving the brackets empty.
    const Case cases[] = {
        {QStringLiteral("['a', null, 'b']"), QStringLiteral("anullb")},
        {QStringLiteral("[{'set': {'name': 'x', 'value': '1'}}, {'get': {'name': 'x'}}]"), QStringLiteral("1")},
        {QStringLiteral("[{'get': {'name': 'never', 'default': 'd'}}]"), QStringLiteral("d")},
        {QStringLiteral("[{'get': {'name': 'never'}}]"), QString()},
        {QStringLiteral("[{'if': {'value1': 'B', 'value2': 'b', 'type': 'EQ', 'true': 'y', 'false': 'n'}}]"), QStringLiteral("y")},
        {QStringLiteral("[{'if': {'value1': '10', 'value2': '9', 'type': 'gt', 'true': 'y', 'false': 'n'}}]"), QStringLiteral("n")},
        {QStringLiteral("[{'if': {'value1': 'a', 'value2': 'a', 'type': 'lte', 'true': 'y', 'false': 'n'}}]"), QStringLiteral("y")},
        {QStringLiteral("[{'if': {'value1': 'a', 'value2': 'a', 'type': 'ne', 'true': 'y', 'false': 'n'}}]"), QStringLiteral("n")},
        {QStringLiteral("[{'switch': {'case': 'A', 'default': 'z', 'items': [{'case': 'a', 'return': 'one'}, {'case': 'a', 'return': 'two'}]}}]"),
         QStringLiteral("one")},
        {QStringLiteral("[{'switch': {'case': 'B', 'default': 'z', 'items': [{'case': 'a', 'return': 'one'}]}}]"), QStringLiteral("z")},
        {QStringLiteral("[{'Foo': {'p': '1', 'q': true, 'r': 2.50}}, {'bar': 'x'}, {'baz': [1]}]"),
         QStringLiteral("<%FOO(1,True,2.5)%><%BAR(x)%><%BAZ()%>")},
        {QStringLiteral("[[1.5, false]]"), QStringLiteral("1.5false")},
        {QStringLiteral("[{'return': 'r'}, {'a': 'b', 'return': 'c'}]"), QStringLiteral("r<%A(b)%>c")},
        {QStringLiteral("{}"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Script(s, c.script), c.out) << c.script.toStdString();
    EXPECT_TRUE(box.boxes.empty());
    EXPECT_EQ(s.NestingDepth(), 0);
}

TEST(JsonScript, AlertInputAndParseErrors)
{
    platform::ScriptedMessages box;
    cJSONScript s(&box);
    // The first input box yields 'typed' and the second, answered with nullopt, adds nothing, so
    // the output ends at the bar.
    box.inputAnswers = {QStringLiteral("typed"), std::nullopt};
    EXPECT_EQ(Script(s, QStringLiteral("[{'ALERT': {'message': 'hi', 'title': 't'}}, "
                                    "{'input': {'prompt': 'p', 'title': 'q', 'default': {'get': {'name': 'v', 'default': 'dd'}}}},"
                                    "'|', {'input': {}}]")),
              QStringLiteral("typed|"));
    ASSERT_EQ(box.boxes.size(), 1u);
    EXPECT_EQ(box.boxes[0].text, QStringLiteral("hi"));
    EXPECT_EQ(box.boxes[0].title, QStringLiteral("t"));
    EXPECT_EQ(box.boxes[0].style, platform::vbInformation);
    ASSERT_EQ(box.inputs.size(), 2u);
    EXPECT_EQ(box.inputs[0].text, QStringLiteral("p"));
    EXPECT_EQ(box.inputs[0].title, QStringLiteral("q"));

    // A script the reader cannot read cleanly is not run: one box with the reader's text.
    box.boxes.clear();
    // The alert is well formed and stands before the fault, so a single box, titled as a parser
    // error, proves that no command ran before the whole text was read.
    EXPECT_EQ(Script(s, QStringLiteral("[{'alert': {'message': 'no'}}, 1,,")), QString());
    ASSERT_EQ(box.boxes.size(), 1u);
    EXPECT_EQ(box.boxes[0].title, QStringLiteral("Parser Error"));
    EXPECT_EQ(box.boxes[0].style, platform::vbExclamation);
    EXPECT_FALSE(box.boxes[0].text.isEmpty());
    // This must come before any other JsonParse, which would start a new error text.
    EXPECT_EQ(box.boxes[0].text, JsonParseErrors());
    box.boxes.clear();
    EXPECT_EQ(Script(s, QStringLiteral("nothing")), QString());
    ASSERT_EQ(box.boxes.size(), 1u);
    EXPECT_EQ(box.boxes[0].text, QStringLiteral("Invalid JSON"));
}

TEST(JsonScript, NestingLimitAndMalformedCommands)
{
    platform::ScriptedMessages box;
    cJSONScript s(&box);
    // 42 arrays around a text: the 42nd call gets the error text in place of its output.
    EXPECT_EQ(Script(s, u'[' + QString(41, u'[') + QStringLiteral("'deep'") + QString(41, u']') + u']'),
              QStringLiteral("ERROR: Nesting level exceeded."));
    // One array fewer, 1 + 40 = 41, is the deepest nesting that still gives its text.
    EXPECT_EQ(Script(s, u'[' + QString(40, u'[') + QStringLiteral("'deep'") + QString(40, u']') + u']'), QStringLiteral("deep"));
    EXPECT_EQ(s.NestingDepth(), 0);

    // All of these parse; it is their shape that the interpreter refuses. A bare number throws
    // directly in the outer array, though the Commands test shows one accepted an array deeper.
    for (const char* bad : {"{'a': 'b'}", "[1]", "[true]", "[{'x': 1}]", "[{'x': null}]", "[{'switch': {'case': 'a'}}]",
                            "[{'alert': 'text'}]", "[{'set': ['x']}]", "[{'return': {'a': 'b'}}]",
                            "[{'other': {'a': null}}]", "[{'other': {'a': [1]}}]"}) {
        EXPECT_THROW(Script(s, QString::fromUtf8(bad)), PosError) << bad;
        // The depth has to unwind on a throw too, otherwise each refused script would leave less
        // room under the limit for the next.
        EXPECT_EQ(s.NestingDepth(), 0) << bad;
    }
    // Variables live as long as the instance.
    Script(s, QStringLiteral("[{'set': {'name': 'k', 'value': 'kept'}}]"));
    EXPECT_EQ(Script(s, QStringLiteral("[{'get': {'name': 'k'}}]")), QStringLiteral("kept"));
    // Neither the nesting error nor a refused command opens a box; the first comes back as output,
    // the second as an exception.
    EXPECT_TRUE(box.boxes.empty());
}

} // namespace
