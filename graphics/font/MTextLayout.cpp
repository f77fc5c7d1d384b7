/*
 * Measures text for a font: a run holds its string as UTF-16 units, MMeasureText lays one out for
 * its widest line and total height, and the MFont helpers add glyph advances to measure a span or
 * count what fits a width.
 */
#include "graphics/font/MTextLayout.h"

#include "graphics/font/MTextLayoutImpl.h"

#include <algorithm>

template class MTextLayoutOf<MTextRun>;

MTextRun::MTextRun(const MString& text, MFont* font) : text_(text), length_(text.GetLength()), font_(font)
{
    // The layout reads every character two or three times: straight from UTF-16
    // units, so a borrowed 8-bit literal is widened once here.
    if (text_.IsLiteral())
        text_ = MString::FromUnits(text.ToUTF16().c_str(), length_);
    if (length_ > 0)
        units_ = static_cast<const char16_t*>(text_.GetData());
}

int32_t MMeasureText(const MTextRun& run, int32_t* totalHeight)
{
    MTextLayout layout;
    layout.Begin(0, 0, 0x7FFFFFFD, 0x7FFFFFFD, run, 0);
    if (totalHeight != nullptr)
        *totalHeight = layout.GetTotalHeight();
    return layout.GetWidestLine();
}

MPoint MFont::GetTextSize(const MString& text)
{
    int32_t height = 0;
    const int32_t width = MMeasureText(MTextRun(text, this), &height);
    return MPoint(width, height);
}

int32_t MFont::GetTextWidth(const MString& text, int32_t from, int32_t count)
{
    int32_t width = 0;
    // A negative count adds nothing and the end stops at the text's length; a negative start
    // begins at 0, so from -2 with count 5 sums characters 0 to 2.
    const int32_t end = std::min(text.GetLength(), from + std::max(count, 0));
    for (int32_t i = std::max(from, 0); i < end; ++i)
        width += GetGlyph(text.GetChar(i))->GetAdvance();
    return width;
}

int32_t MFont::CountFittingCharacters(const MString& text, int32_t maximumWidth, int32_t from)
{
    int64_t sum = 0;
    int32_t i = from;
    for (; i < text.GetLength(); ++i) {
        const MChar ch = text.GetChar(i);
        if (ch.IsNewLine())
            break;
        if (ch.IsPrintable()) {
            sum += GetGlyph(ch)->GetAdvance();
            // The character that overflows is not counted: advances 5, 5, 5 against 12 return 2.
            // Non-printable characters fit without width.
            if (maximumWidth < sum)
                break;
        }
    }
    return i - from;
}

int32_t MFont::CountFittingCharactersWrapped(const MString& text, int32_t maximumWidth, int32_t from)
{
    int64_t sum = 0;
    int32_t breakAt = 0;
    for (int32_t i = from; i < text.GetLength(); ++i) {
        const MChar ch = text.GetChar(i);
        if (ch.IsWhiteSpace()) {
            breakAt = i + 1 - from;
            if (ch.IsNewLine())
                return breakAt;
        }
        if (ch.IsPrintable()) {
            sum += GetGlyph(ch)->GetAdvance();
            // Falls back to a break after the last white space; "ab cd" with advances of 4 against
            // 13 returns 3, leaving "cd" for the next line.
            if (maximumWidth < sum)
                return breakAt > 0 ? breakAt : i - from;
        }
    }
    return text.GetLength() - from;
}
