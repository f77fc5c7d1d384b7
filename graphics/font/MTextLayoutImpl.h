/*
 * Template bodies of the text layout. Begin breaks, or in single-line mode measures, the whole
 * text once to get the line count, block height and widest line, and places the block vertically.
 * NextLine re-breaks one line from nextLineStart_, chooses its pen start and justification gaps,
 * and rewinds the cursor to the line start. NextGlyphInLine reads out the units of that line, and
 * NextGlyph chains lines together. The per-line fields cleared by ResetLine are filled by
 * BreakLine or MeasureSingleLine and used up by NextGlyphInLine, so NextLine must set a line up
 * before its glyphs are read.
 */
#pragma once

// The layout's template members, included where a cursor type is instantiated.

#include "graphics/font/MTextLayout.h"

#include <algorithm>

template <typename Cursor>
void MTextLayoutOf<Cursor>::Begin(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  const Cursor& cursor, uint8_t flags)
{
    cursor_ = cursor;
    rect_ = MRect(left, top, right, bottom);
    flags_ = MByteFlags(flags);
    // The bounds are inclusive: left 10 and right 109 give a width of 100.
    width_ = right - left + 1;
    height_ = bottom - top + 1;
    // Single-line mode never wraps, and NextLine reuses this measurement instead of breaking
    // again; lineCount_ is 1 even for empty text.
    if (flags_.HasAll(MTextLayoutSingleLine)) {
        lineCount_ = 1;
        cursor_.SetPosition(0);
        MeasureSingleLine();
        totalHeight_ = lineHeight_;
        widestLine_ = lineWidth_;
    } else {
        totalHeight_ = widestLine_ = lineCount_ = 0;
        for (int32_t position = 0;;) {
            cursor_.SetPosition(position);
            BreakLine(width_);
            // Zero units means the text is used up. A first unit wider than the rectangle also
            // gives zero, and the count stops there.
            if (unitsInLine_ == 0)
                break;
            position += unitsInLine_;
            ++lineCount_;
            totalHeight_ += lineHeight_;
            widestLine_ = std::max(widestLine_, lineWidth_);
        }
    }
    int32_t offset = 0;
    // VCenter is tested before Bottom, so flags carrying both centre the block. A height of 100
    // with a 40-high block gives an offset of 30 when centred, or 60 at the bottom.
    if (flags_.HasAll(MTextLayoutVCenter))
        offset = (height_ - totalHeight_) / 2;
    else if (flags_.HasAll(MTextLayoutBottom))
        offset = height_ - totalHeight_;
    y_ = top + std::max(offset, 0); // a block taller than the rectangle starts at its top
    nextLineStart_ = 0;
    lineIndex_ = 0;
    NextLine();
}

template <typename Cursor>
void MTextLayoutOf<Cursor>::ResetLine()
{
    lineAscender_ = lineWidth_ = lineHeight_ = charLineHeight_ = 0;
    unitsLeft_ = unitsInLine_ = 0;
    lineEnded_ = textEnded_ = false;
    spacesLeft_ = extraLeft_ = extraPerUnit_ = 0;
}

template <typename Cursor>
void MTextLayoutOf<Cursor>::BreakLine(int32_t maximumWidth)
{
    ResetLine();
    int32_t units = 0, width = 0, ascender = 0, height = 0, charHeight = 0;
    // This is the unit count up to and including the last white space seen, or -1 while there is
    // none; it is the fallback break point.
    int32_t breakUnits = -1;
    bool breakIsSpace = false;
    while (!cursor_.AtEnd()) {
        if (cursor_.IsNextChar()) {
            MFont* font;
            const MChar ch = cursor_.ReadChar(font);
            // height includes objects, while charHeight counts characters only, so a line holding
            // only objects can be recognised at the end.
            height = std::max(height, font->GetLineHeight());
            charHeight = std::max(charHeight, font->GetLineHeight());
            ascender = std::max(ascender, font->GetAscender());
            bool takesWidth = true;
            if (ch.IsWhiteSpace()) {
                // The line as it stands ends here if nothing more fits.
                breakUnits = units + 1;
                lineWidth_ = width;
                lineAscender_ = ascender;
                lineHeight_ = height;
                charLineHeight_ = charHeight;
                breakIsSpace = false;
                // A line feed ends the line at once with the state just saved: it counts as a unit
                // of the line but adds no width.
                if (ch.IsNewLine()) {
                    lineEnded_ = true;
                    break;
                }
                if (ch.IsPrintable()) {
                    ++spacesLeft_;
                    breakIsSpace = true;
                } else {
                    takesWidth = false;
                }
            }
            if (takesWidth) {
                const int32_t advance = font->GetGlyph(ch)->GetAdvance();
                // The sum is widened to 64 bits so that a large advance cannot overflow before the
                // test; the unit that overflows is left out of the line.
                if (int64_t(width) + advance > maximumWidth)
                    break;
                width += advance;
            }
        } else {
            const MPoint size = cursor_.ReadObject();
            if (int64_t(width) + size.x > maximumWidth)
                break;
            width += size.x;
            height = std::max(height, size.y);
        }
        ++units;
        if (cursor_.AtEnd()) {
            lineEnded_ = textEnded_ = true;
            break;
        }
    }
    // Example: for 'ab cd' where only 'ab c' fits, the line is 3 units, 2 of them are produced,
    // and its width is that of 'ab'.
    if (!textEnded_ && breakUnits >= 0) {
        // The break white space (or line feed) belongs to the line but is not produced.
        unitsInLine_ = breakUnits;
        unitsLeft_ = breakUnits - 1;
        if (breakIsSpace)
            --spacesLeft_;
    } else {
        // The end of the text, or a word wider than the line, cut where it overflows.
        unitsInLine_ = unitsLeft_ = units;
        lineWidth_ = width;
        lineAscender_ = ascender;
        lineHeight_ = height;
        charLineHeight_ = charHeight;
    }
    // Example: a line holding only a 20-high object gets an ascender of 19.
    if (charLineHeight_ == 0)
        lineAscender_ = lineHeight_ - 1; // an object-only line sits on its bottom row
}

template <typename Cursor>
void MTextLayoutOf<Cursor>::MeasureSingleLine()
{
    ResetLine();
    // Every unit up to a line feed or the end of the text is taken, with no width limit, so
    // lineWidth_ may exceed the rectangle.
    int32_t units = 0;
    bool lastIsWhiteSpace = false;
    while (!cursor_.AtEnd()) {
        lastIsWhiteSpace = false;
        if (cursor_.IsNextChar()) {
            MFont* font;
            const MChar ch = cursor_.ReadChar(font);
            lineHeight_ = std::max(lineHeight_, font->GetLineHeight());
            charLineHeight_ = std::max(charLineHeight_, font->GetLineHeight());
            lineAscender_ = std::max(lineAscender_, font->GetAscender());
            // The line feed is not counted, so the line stops before it and the text after it is
            // never produced.
            if (ch.IsNewLine()) {
                lineEnded_ = true;
                break;
            }
            if (ch.IsPrintable()) {
                if (ch.IsWhiteSpace())
                    ++spacesLeft_;
                lineWidth_ += font->GetGlyph(ch)->GetAdvance();
            }
            // Only a white space that ends the text is dropped, and a null character is kept.
            lastIsWhiteSpace = ch.IsWhiteSpace() && !ch.IsNull();
        } else {
            const MPoint size = cursor_.ReadObject();
            lineWidth_ += size.x;
            lineHeight_ = std::max(lineHeight_, size.y);
        }
        ++units;
        if (cursor_.AtEnd()) {
            lineEnded_ = textEnded_ = true;
            break;
        }
    }
    // A trailing white space is measured but not produced.
    if (textEnded_ && lastIsWhiteSpace)
        --units;
    unitsInLine_ = unitsLeft_ = units;
    if (charLineHeight_ == 0)
        lineAscender_ = lineHeight_ - 1;
}

template <typename Cursor>
void MTextLayoutOf<Cursor>::NextLine()
{
    // The cursor is set to the line start for BreakLine, and set there again afterwards, because
    // breaking reads past the units it keeps.
    cursor_.SetPosition(nextLineStart_);
    const int32_t start = nextLineStart_;
    bool last = true;
    if (!flags_.HasAll(MTextLayoutSingleLine)) {
        BreakLine(width_);
        last = textEnded_;
    }
    const int32_t n = unitsInLine_;
    // An empty remainder leaves the pen and y_ unchanged; NextGlyphInLine then finds no units
    // left.
    if (n == 0)
        return;
    nextLineStart_ += n;
    const uint8_t alignment = flags_.GetMasked(MTextLayoutJustify);
    // Justification applies only to a line cut by the width, meaning neither the last line nor one
    // ended by a line feed. Those lines get offset 0, because 3 matches neither Center nor Right.
    if (alignment == MTextLayoutJustify && !last && !lineEnded_) {
        // The gap goes after every unit; the remainder to the spaces from the left.
        const int32_t gap = width_ - lineWidth_;
        // Example: width_ 100, lineWidth_ 83 and n 6 give a gap of 17, extraPerUnit_ 3 after each
        // produced unit, and extraLeft_ 2 for the spaces. With a single unit, the whole gap goes
        // to extraLeft_.
        extraPerUnit_ = n > 1 ? gap / (n - 1) : 0;
        extraLeft_ = gap - (n - 1) * extraPerUnit_;
        penX_ = rect_.x1;
    } else {
        extraPerUnit_ = extraLeft_ = 0;
        int32_t offset = 0;
        if (alignment == MTextLayoutCenter)
            offset = (width_ - lineWidth_ + 1) >> 1;
        else if (alignment == MTextLayoutRight)
            offset = width_ - lineWidth_;
        penX_ = rect_.x1 + offset;
    }
    penY_ = y_;
    cursor_.SetPosition(start);
    y_ += lineHeight_;
}

template <typename Cursor>
bool MTextLayoutOf<Cursor>::NextGlyphInLine(MTextLayoutGlyph& glyph)
{
    int32_t advance, verticalAdvance;
    for (;;) {
        if (cursor_.AtEnd() || unitsLeft_ <= 0)
            return false;
        --unitsLeft_;
        if (!cursor_.IsNextChar()) {
            const MPoint size = cursor_.ReadObject();
            glyph.isObject = true;
            glyph.mask = nullptr;
            advance = size.x;
            verticalAdvance = 0;
            break;
        }
        MFont* font;
        const MChar ch = cursor_.ReadChar(font);
        // A non-printable character uses up a unit but yields no glyph, so reading goes on to the
        // next unit.
        if (!ch.IsPrintable())
            continue;
        const MFontGlyph* g = font->GetGlyph(ch);
        glyph.isObject = false;
        glyph.mask = g->mask.get();
        if (g->mask) {
            // Glyphs of smaller fonts sit on the line's common baseline.
            glyph.x = penX_ + g->left;
            // Example: a line ascender of 12 and a font ascender of 9 place the glyph 3 rows below
            // one from the tallest font.
            glyph.y = penY_ + lineAscender_ - font->GetAscender() + g->top;
        }
        advance = g->advance;
        verticalAdvance = g->verticalAdvance;
        if (ch.IsWhiteSpace() && spacesLeft_ > 0) {
            // The leftover is shared out to the spaces in integer parts: 2 over 3 spaces gives 0,
            // 1 and 1.
            const int32_t extra = extraLeft_ / spacesLeft_;
            extraLeft_ -= extra;
            --spacesLeft_;
            advance += extra;
        }
        break;
    }
    // The cell covers the advance, including any share given to a space but not extraPerUnit_, and
    // the full line height.
    glyph.cell = MRect(penX_, penY_, penX_ + advance - 1, penY_ + lineHeight_ - 1);
    penX_ += advance + extraPerUnit_;
    penY_ += verticalAdvance;
    return true;
}

template <typename Cursor>
bool MTextLayoutOf<Cursor>::NextGlyph(MTextLayoutGlyph& glyph)
{
    // lineIndex_ counts the lines set up after the first; text with no lines returns false at
    // once.
    while (lineIndex_ < lineCount_) {
        if (NextGlyphInLine(glyph))
            return true;
        if (y_ > rect_.y2)
            break; // a line is produced in full when its top lies inside
        NextLine();
        ++lineIndex_;
    }
    return false;
}

template <typename Cursor>
int32_t MTextLayoutOf<Cursor>::GetWidestWord(Cursor& cursor)
{
    // The given cursor is rewound to the start and left at the end. White space separates words
    // and adds no width, while objects add their width to the current word.
    cursor.SetPosition(0);
    int32_t widest = 0, current = 0;
    while (!cursor.AtEnd()) {
        if (cursor.IsNextChar()) {
            MFont* font;
            const MChar ch = cursor.ReadChar(font);
            if (ch.IsWhiteSpace()) {
                widest = std::max(widest, current);
                current = 0;
            } else {
                current += font->GetGlyph(ch)->GetAdvance();
            }
        } else {
            current += cursor.ReadObject().x;
        }
    }
    return std::max(widest, current);
}
