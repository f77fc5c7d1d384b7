/*
 * Tests MClipboard on the headless window backend, which the fixture initializes before each test
 * and shuts down after it. Text goes in and out as UTF-16 under CF_UNICODETEXT, and registered
 * formats carry raw bytes from buffers or streams. XML items round-trip through a format as UTF-8
 * documents.
 */
#include "foundation/system/MClipboard.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pw = platform::window;

namespace {

class MClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pw::Initialize(pw::BackendKind::Headless)); }
    void TearDown() override { pw::Shutdown(); }

    // Copies a buffer's bytes into a string so whole payloads can be compared with ==.
    static std::string Bytes(const MBuffer& buffer)
    {
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), size_t(buffer.GetSize()));
    }
};

TEST_F(MClipboardTest, TextRoundTrips)
{
    const MString texts[] = {
        MString("plain"),
        MString(u"\U0001F3B9 keys"), // outside the basic plane: a surrogate pair
        MString(u"\u00E9t\u00E9"),
    };
    for (const MString& text : texts) {
        MClipboard::SetText(text);
        EXPECT_EQ(MClipboard::GetText().CompareKeepCase(text), 0) << text.ToUTF8();
        const MBuffer raw = MClipboard::GetData(pw::CF_UNICODETEXT);
        // The size is two bytes per unit of GetLength plus two for the terminator, so "plain"
        // takes 12 bytes.
        EXPECT_EQ(raw.GetSize(), (text.GetLength() + 1) * 2) << "UTF-16 with the terminating zero";
    }
}

TEST_F(MClipboardTest, EmptyTextIsOneZeroCharacter)
{
    MClipboard::SetText(MString());
    EXPECT_EQ(Bytes(MClipboard::GetData(pw::CF_UNICODETEXT)), std::string(2, '\0'));
    // Reading that lone zero back gives empty text.
    EXPECT_TRUE(MClipboard::GetText().IsEmpty());
}

TEST_F(MClipboardTest, GetTextWithoutTextIsEmptyWithoutError)
{
    // Neither an empty clipboard nor one holding only another format makes GetText throw; both
    // give empty text.
    EXPECT_TRUE(MClipboard::GetText().IsEmpty());
    const uint32_t format = MClipboard::RegisterFormat("TarnwickColor");
    MMemoryStream color("<MColor/>", 9);
    MClipboard::SetData(format, color);
    EXPECT_TRUE(MClipboard::GetText().IsEmpty()) << "another format is on the clipboard";
}

TEST_F(MClipboardTest, GetTextStopsAtTheFirstZero)
{
    // The literal has six units including its implicit terminator, so 12 bytes are stored with a
    // zero in the middle, and only "ab" comes back.
    const char16_t units[] = u"ab\0cd";
    MBuffer bytes;
    bytes.SetSize(sizeof units);
    std::memcpy(bytes.GetData(), units, sizeof units);
    MClipboard::SetData(pw::CF_UNICODETEXT, bytes);
    EXPECT_EQ(MClipboard::GetText(), MString("ab"));
}

TEST_F(MClipboardTest, RegisteredFormatThroughStreams)
{
    const uint32_t format = MClipboard::RegisterFormat("MPresetManager");
    // A registered format is nonzero, and registering the same name again returns the same number.
    EXPECT_NE(format, 0u);
    EXPECT_EQ(MClipboard::RegisterFormat("MPresetManager"), format);

    MMemoryStream source("<presets a=\"1\"/>", 16);
    source.SeekToEnd(); // the whole stream is taken, from its start
    MClipboard::SetData(format, source);
    MMemoryStream target;
    MClipboard::GetData(format, target);
    // All 16 bytes arrive even though the source's position was at its end.
    ASSERT_EQ(target.GetSize(), 16);
    EXPECT_EQ(std::memcmp(target.GetData(), "<presets a=\"1\"/>", 16), 0);
}

TEST_F(MClipboardTest, NoBytesLeaveTheClipboardAlone)
{
    MClipboard::SetText("kept");
    // An empty buffer and an empty stream are both ignored, so the earlier text survives.
    MClipboard::SetData(pw::CF_UNICODETEXT, MBuffer());
    MMemoryStream empty;
    MClipboard::SetData(pw::CF_UNICODETEXT, empty);
    EXPECT_EQ(MClipboard::GetText(), MString("kept"));
}

// The item as a compact document, to compare two items.
std::string Document(MXMLItem& item)
{
    // Both items are written with the same compact setting and encoding, so equal strings mean
    // equal items.
    MMemoryStream stream;
    item.SaveToStream(stream, true, "utf-8");
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

TEST_F(MClipboardTest, XmlItemsRoundTripUnderTheirFormat)
{
    const uint32_t format = MClipboard::RegisterFormat("TarnwickColor");
    MXMLItem color("MColor");
    color.SetAttribute("Red", 255);
    // The name mixes an accented letter, a character outside the basic plane, and the XML specials
    // & and <, all of which must survive the round trip.
    color.SetAttribute("Name", MString(u"Éclat 🎨 & <co>"));
    color.GetOrAddSubItem("Alpha")->SetText("0.5");
    MClipboard::SetXML(format, color);

    MXMLItem read;
    MClipboard::GetXML(format, read);
    EXPECT_EQ(Document(read), Document(color));
    const std::string bytes = Bytes(MClipboard::GetData(format));
    // The stored bytes are the document itself, declaring utf-8 and holding the name's first
    // letter as two UTF-8 bytes.
    EXPECT_NE(bytes.find("encoding=\"utf-8\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\xC3\x89"
                         "clat"),
              std::string::npos)
        << "UTF-8 text";

    MXMLItem other;
    const uint32_t presets = MClipboard::RegisterFormat("MPresetManager");
    // GetXML on a format never set throws MException rather than leaving other empty.
    EXPECT_THROW(MClipboard::GetXML(presets, other), MException) << "another format is absent";
}

TEST_F(MClipboardTest, AbsentFormatThrowsWithTheSystemText)
{
    const uint32_t format = MClipboard::RegisterFormat("TarnwickColor");
    MClipboard::SetText("text only");
    try {
        MClipboard::GetData(format);
        FAIL() << "no exception";
    } catch (const MException& e) {
        const std::string message = e.GetMessage().ToUTF8();
        // The message must start with the fixed prefix and carry more text after it, and the code
        // is 0 rather than MErrorGeneral.
        EXPECT_EQ(message.rfind("No data present in clipboard. ", 0), 0u) << message;
        EXPECT_GT(message.size(), std::strlen("No data present in clipboard. "))
            << "the system's text follows";
        EXPECT_EQ(e.GetCode(), 0u);
    }
}

} // namespace
