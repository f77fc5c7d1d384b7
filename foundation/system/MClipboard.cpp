/*
 * Moves bytes, text and XML items between the program and the system clipboard through the
 * platform window layer. Every write ends in the byte-buffer SetData and every read starts from
 * the byte-buffer GetData; streams and XML pass through a memory stream, and text goes as UTF-16
 * with a terminating zero, falling back to 8-bit text on reading.
 */
#include "foundation/system/MClipboard.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MSystemError.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/WindowSystem.h"

#include <cstring>
#include <vector>

namespace pw = platform::window;

namespace {

constexpr uint32_t UnicodeTextFormat = pw::CF_UNICODETEXT;

// The sentence, translated, followed by what the clipboard said about its last failure.
[[noreturn]] void ThrowClipboardError(const char* sentence)
{
    // The clipboard's own error text is preferred; when it has none, the system's last error text
    // is appended instead.
    const std::string reason = pw::GetClipboardErrorText();
    throw MException(TranslateText(sentence)
                     + (reason.empty() ? MGetLastErrorText() : MString::FromUTF8(reason)));
}

} // namespace

uint32_t MClipboard::RegisterFormat(const MString& name)
{
    return pw::RegisterClipboardFormat(name.ToUTF8());
}

void MClipboard::SetData(uint32_t format, const MBuffer& bytes)
{
    // An empty buffer returns before the clipboard is touched, so its content stays.
    if (bytes.GetSize() <= 0)
        return;
    if (!pw::SetClipboardData(format, bytes.GetData(), size_t(bytes.GetSize())))
        ThrowClipboardError("Error accessing clipboard. ");
}

void MClipboard::SetData(uint32_t format, MStream& stream)
{
    MMemoryStream content;
    // Rewind makes the copy start at the stream's beginning whatever its current position.
    stream.Rewind();
    stream.CopyTo(content);
    MBuffer bytes;
    bytes.SetSize(int32_t(content.GetSize()));
    if (bytes.GetSize() > 0)
        std::memcpy(bytes.GetData(), content.GetData(), size_t(bytes.GetSize()));
    SetData(format, bytes);
}

void MClipboard::SetText(const MString& text)
{
    const std::u16string units = text.ToUTF16();
    MBuffer bytes;
    // One unit more than the text for the terminating zero: "ab" takes 3 units, 6 bytes.
    bytes.SetSize(int32_t((units.size() + 1) * sizeof(char16_t)));
    std::memcpy(bytes.GetData(), units.c_str(), size_t(bytes.GetSize())); // with the terminating zero
    SetData(UnicodeTextFormat, bytes);
}

void MClipboard::SetXML(uint32_t format, MXMLItem& item)
{
    MMemoryStream document;
    item.SaveToStream(document, false, "utf-8");
    SetData(format, document);
}

MBuffer MClipboard::GetData(uint32_t format)
{
    std::vector<uint8_t> data;
    // Both failure cases throw, so only Done reaches the copy below.
    switch (pw::GetClipboardData(format, data)) {
    case pw::ClipboardResult::NoData:
        ThrowClipboardError("No data present in clipboard. ");
    case pw::ClipboardResult::Failed:
        ThrowClipboardError("Error accessing clipboard. ");
    case pw::ClipboardResult::Done:
        break;
    }
    MBuffer bytes;
    bytes.SetSize(int32_t(data.size()));
    if (!data.empty())
        std::memcpy(bytes.GetData(), data.data(), data.size());
    return bytes;
}

void MClipboard::GetData(uint32_t format, MStream& stream) { stream.WriteBuffer(GetData(format)); }

void MClipboard::GetXML(uint32_t format, MXMLItem& item)
{
    MMemoryStream document;
    GetData(format, document);
    // Writing left the memory stream at its end; the parser must start at its beginning.
    document.Rewind();
    item.LoadFromStream(document);
}

MString MClipboard::ReadText()
{
    MBuffer bytes;
    bool wide = true;
    try {
        // Any MException from the Unicode format switches to the 8-bit format; a failure there
        // leaves ReadText with that exception.
        bytes = GetData(UnicodeTextFormat);
    } catch (const MException&) {
        bytes = GetData(pw::CF_TEXT);
        wide = false;
    }
    if (!wide) {
        const uint8_t* chars = bytes.GetData();
        MString text;
        // Each byte becomes one character of the same value, stopping at the first zero or the
        // buffer's end.
        for (int32_t i = 0; i < bytes.GetSize() && chars[i] != 0; ++i)
            text.AppendChar(MChar(char16_t(chars[i])));
        return text;
    }
    // An odd trailing byte is dropped: 7 bytes give 3 units.
    const int32_t count = bytes.GetSize() / int32_t(sizeof(char16_t));
    std::u16string units(size_t(count), u'\0');
    std::memcpy(units.data(), bytes.GetData(), size_t(count) * sizeof(char16_t));
    // Cut at the first zero unit, or kept whole when there is none.
    units.resize(std::char_traits<char16_t>::length(units.c_str()));
    return MString::FromUnits(units.data(), int32_t(units.size()));
}

MString MClipboard::GetText()
{
    try {
        return ReadText();
    } catch (const MException&) {
        return MString();
    }
}
