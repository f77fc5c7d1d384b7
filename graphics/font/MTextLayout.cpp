#include "graphics/font/MTextLayout.h"

#include "graphics/font/MTextLayoutImpl.h"

template class MTextLayoutOf<MTextRun>;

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

int32_t MFont::GetTextWidth(const MString& text)
{
    int32_t width = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        width += GetGlyph(text.GetChar(i))->GetAdvance();
    return width;
}

int32_t MFont::CountFittingCharacters(const MString& text, int32_t maximumWidth)
{
    int64_t sum = 0;
    int32_t i = 0;
    for (; i < text.GetLength(); ++i) {
        const MChar ch = text.GetChar(i);
        if (ch.IsNewLine())
            break;
        if (ch.IsPrintable()) {
            sum += GetGlyph(ch)->GetAdvance();
            if (maximumWidth < sum)
                break;
        }
    }
    return i;
}

int32_t MFont::CountFittingCharactersWrapped(const MString& text, int32_t maximumWidth)
{
    int64_t sum = 0;
    int32_t breakAt = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const MChar ch = text.GetChar(i);
        if (ch.IsWhiteSpace()) {
            breakAt = i + 1;
            if (ch.IsNewLine())
                return breakAt;
        }
        if (ch.IsPrintable()) {
            sum += GetGlyph(ch)->GetAdvance();
            if (maximumWidth < sum)
                return breakAt > 0 ? breakAt : i;
        }
    }
    return text.GetLength();
}
