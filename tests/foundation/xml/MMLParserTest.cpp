/*
 * Runs MMLAttributeParser over in-memory inputs and checks the callbacks it makes, its return
 * value and the messages of the exceptions it throws. RecordingParser turns each callback into
 * text in one log string and can ask the parse to stop after a set number of element callbacks.
 * Parse connects a memory stream, a UTF-8 text reader and a tokenizer, runs the parser, and
 * catches any MException into an Outcome. Tables of cases then compare the logs, results and error
 * messages. Further tests cover a tokenizer built from an in-memory string and an encoding
 * declaration that switches the codec partway through the stream.
 */
#include "foundation/xml/MMLParser.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MTextReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes every callback as text: "<name a=v>" for an opening, "</name>" for a
// closing and "[text]" for text.
class RecordingParser : public MMLAttributeParser {
public:
    // This callback is called for both openings and closings, so an empty-element tag produces an
    // opening followed by a closing, as the "<a x=1></a>" case shows.
    bool OnElement(const MString& name, MList<MAttribute, MListOwnsItems>* attributes, bool closing) override
    {
        log += closing ? "</" : "<";
        log += name.ToUTF8();
        for (int32_t i = 0; i < attributes->GetCount(); ++i)
            log += " " + attributes->GetItem(i)->first.ToUTF8() + "="
                + attributes->GetItem(i)->second.ToUTF8();
        log += ">";
        attributes->DeleteAll(); // taken, as the tree builder takes them
        // With stopAt at 0 this never stops the parse. With stopAt at 2, the second element
        // callback returns true: in "<a><b/><c/></a>" the parse stops after "<b>".
        return stopAt > 0 && --stopAt == 0;
    }
    bool OnText(const MString& text) override
    {
        log += "[" + text.ToUTF8() + "]";
        // A text callback never stops the parse.
        return false;
    }

    std::string log;
    int stopAt = 0; // stop after this many element callbacks
};

struct Outcome {
    // Holds what Parse returned; it stays false when the parse throws.
    bool result = false;
    std::string log;
    // Stays empty when no MException was thrown.
    std::string error;
};

Outcome Parse(const std::string& text, int stopAt = 0)
{
    MMemoryStream stream(text.data(), int32_t(text.size()));
    MTextReader reader(stream, "utf-8");
    MMLTokenizer tokenizer(reader);
    RecordingParser parser;
    parser.stopAt = stopAt;
    Outcome outcome;
    try {
        outcome.result = parser.Parse(tokenizer);
    } catch (const MException& e) {
        outcome.error = e.GetMessage().ToUTF8();
    }
    // The log is copied after the try block, so a parse that throws still reports the callbacks it
    // made before the error.
    outcome.log = parser.log;
    return outcome;
}

} // namespace

TEST(MMLParser, ReportsTagsAttributesAndText)
{
    struct Case {
        std::string input;
        std::string log;
        bool result;
    };
    // The expected logs record how the base parser behaves. A raw line break inside a quoted value
    // is dropped, while "&#10;" produces one. Apostrophes remain part of a bare value. White space
    // in text collapses to single spaces.
    const Case cases[] = {
        {"<a x=\"1\"/>", "<a x=1></a>", true},
        {"<a></a>", "<a></a>", true},
        {"<a>one<b/>two</a>", "<a>[one]<b></b>[two]</a>", true},
        {"<a v=\"line\nend\"/>", "<a v=lineend></a>", true},
        {"<a v=\"line&#10;end\"/>", "<a v=line\nend></a>", true},
        {"<a v='x'/>", "<a v='x'></a>", true},
        {"<a v=bare w = \"2\" />", "<a v=bare w=2></a>", true},
        {"<a v=\"&lt;&amp;&quot;\"/>", "<a v=<&\"></a>", true},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", "<a></a>", true},
        {"<?xml version=\"1.0\" ?><a/>", "<a></a>", true},
        {"<!-- a comment --><a/>", "<a></a>", true},
        {"<!DOCTYPE a [ <!ELEMENT a ANY> ]><a/>", "[ ]>]<a></a>", true}, // the skip ends at the first ">"
        {"<![OTHER[ x ]]><a/>", "<a></a>", true},
        {"<a><![CDATA[ &lt; <b> ]]></a>", "<a>[&lt; <b>]</a>", true},
        {"<a><![cdata[  ]]></a>", "<a></a>", true},
        {"<A:b-c.d ?x=\"1\"/>", "<A:b-c.d ?x=1></A:b-c.d>", true},
        {"<a>  x  \n  y  </a>", "<a>[ x y ]</a>", true},
        {"<a>&lt;b&gt; &amp;amp;</a>", "<a>[<b> &amp;]</a>", true},
        {"< >", "", true}, // a lone delimiter after "<" is consumed and means nothing
        {"no mark-up at all", "[no mark-up at all]", false},
        {"", "", false},
        {"<a>", "<a>", true},
        {"<a/ >", "<a></a>", true},
        {"</a>", "</a>", true}, // the base parser leaves meaning to its callbacks
    };
    for (const Case& c : cases) {
        const Outcome o = Parse(c.input);
        EXPECT_EQ(o.error, "") << c.input;
        EXPECT_EQ(o.log, c.log) << c.input;
        EXPECT_EQ(o.result, c.result) << c.input;
    }
}

TEST(MMLParser, CallbackStopsTheParse)
{
    EXPECT_EQ(Parse("<a><b/><c/></a>", 2).log, "<a><b>");
    EXPECT_TRUE(Parse("<a><b/><c/></a>", 2).result);
    // An empty-element tag stops after its opening when asked.
    EXPECT_EQ(Parse("<a/><b/>", 1).log, "<a>");
}

TEST(MMLParser, MalformedMarkupThrowsThePartMessages)
{
    struct Case {
        std::string input;
        std::string error;
    };
    // Syntax errors from the tokenizer carry this prefix, while the codec error for an unknown
    // encoding does not.
    const std::string prefix = "Invalid file contents. ";
    const Case cases[] = {
        {"<", prefix + "No element name found."},
        {"<a/b>", prefix + "Invalid element finishing sequence."},
        {"<a =\"1\">", prefix + "Special character found where attribute expected."},
        {"<?xml version=\"1.0\" ? x>", prefix + "Invalid special element sequence."},
        {"<a b>", prefix + "Invalid character found where attribute expected."},
        {"<a v='x y'/>",
         prefix + "Invalid character found where attribute expected."}, // apostrophes are no quotes
        {"<a b", prefix + "Invalid character found where attribute expected."},
        {"<a b=\"unterminated>", prefix + "No ending delimiter found."},
        {"<a b=\"x\n\ny", prefix + "No ending delimiter found."},
        {"</a", prefix + "Invalid closing element syntax."},
        {"</a b>", prefix + "Invalid closing element syntax."},
        {"<a><!-- open", prefix + "No ending delimiter found."},
        {"<a><![CDATA[ open ]>", prefix + "No ending delimiter found."},
        {"<!DOCTYPE x", prefix + "No ending delimiter found."},
        {"<?xml encoding=\"klingon\"?>", "No codec found for encoding klingon."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.input).error, c.error) << c.input;
    // One case is repeated outside Parse to reach the exception's code, which Outcome does not
    // keep.
    MMemoryStream stream("<a b>", 5);
    MTextReader reader(stream, "utf-8");
    MMLTokenizer tokenizer(reader);
    try {
        RecordingParser().Parse(tokenizer);
        FAIL() << "no exception";
    } catch (const MException& e) {
        EXPECT_EQ(e.GetCode(), 0x100u) << "a stream or data failure";
    }
}

TEST(MMLParser, ParsesTextHeldInMemory)
{
    // A tokenizer built from an MString needs no stream or reader.
    MMLTokenizer tokenizer(MString("<b>bold</b> plain"));
    RecordingParser parser;
    EXPECT_TRUE(parser.Parse(tokenizer));
    // Text after the last closing tag is still reported, with its leading space kept.
    EXPECT_EQ(parser.log, "<b>[bold]</b>[ plain]");
}

TEST(MMLParser, EncodingDeclarationSwitchesTheCodecForTheRest)
{
    // The declaration names UTF-16, so the bytes after its line are read as
    // UTF-16 little-endian units.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n";
    // Each byte is followed by a zero byte, which makes one UTF-16 little-endian unit per
    // character. The 0xE9 unit comes back as two UTF-8 bytes in the log.
    for (const char c : std::string("<a>\xE9</a>")) {
        text.push_back(c);
        text.push_back('\0');
    }
    // Declared, not verified: the same bytes as UTF-8 would not give é.
    const Outcome o = Parse(text);
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.log, "<a>[\xC3\xA9]</a>");
}
