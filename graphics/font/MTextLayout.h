#pragma once

#include "foundation/core/MFlags.h"
#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"
#include "foundation/text/MString.h"
#include "graphics/font/MFont.h"

#include <cstdint>

class MAlphaMask;

// A string in one font, read character by character: the layout cursor of
// every plain caption, label and edit line. A cursor is a small value: a
// layout keeps its own copy, so copies of a layout advance independently.
class MTextRun {
public:
    MTextRun() = default;
    MTextRun(const MString& text, MFont* font) : text_(text), font_(font) {}

    bool AtEnd() const { return position_ >= text_.GetLength(); }
    // A run holds characters only.
    bool IsNextChar() const { return true; }
    MChar ReadChar(MFont*& font)
    {
        font = font_;
        return text_.GetChar(position_++);
    }
    // Never reached for a run: it has no inline objects.
    MPoint ReadObject()
    {
        ++position_;
        return MPoint(0, 0);
    }
    void SetPosition(int32_t position) { position_ = position; }

private:
    MString text_;
    MFont* font_ = nullptr;
    int32_t position_ = 0;
};

// Where one unit of the text goes.
struct MTextLayoutGlyph {
    bool isObject = false; // an inline object: the caller paints it into the cell
    int32_t x = 0; // where the mask is drawn (unchanged when there is no mask)
    int32_t y = 0;
    MAlphaMask* mask = nullptr; // owned by the font's glyph cache
    MRect cell {0, 0, -1, -1}; // pen position, advance wide and line high
};

// Text layout flags: both centre and right justify.
enum MTextLayoutFlag : uint8_t {
    MTextLayoutCenter = 1,
    MTextLayoutRight = 2,
    MTextLayoutJustify = 3,
    MTextLayoutBottom = 4,
    MTextLayoutVCenter = 8,
    MTextLayoutSingleLine = 16,
};

// Breaks the units of a cursor into lines inside a rectangle and places them:
// word wrap at white space, forced breaks at line feeds, left, centred, right
// or justified lines, top, centred or bottom placement of the block. No line
// table is kept: Begin breaks every line once to measure the block, and each
// line is broken again as its glyphs are produced.
//
// A cursor offers AtEnd, IsNextChar, ReadChar (character and its font),
// ReadObject (an inline object's width and height) and SetPosition (units
// from the start), and is copied into the layout.
template <typename Cursor>
class MTextLayoutOf {
public:
    void Begin(int32_t left, int32_t top, int32_t right, int32_t bottom, const Cursor& cursor, uint8_t flags);
    // False once the text is exhausted or the next line would start below the rectangle.
    bool NextGlyph(MTextLayoutGlyph& glyph);

    int32_t GetTotalHeight() const { return totalHeight_; }
    int32_t GetWidestLine() const { return widestLine_; }
    int32_t GetLineCount() const { return lineCount_; }
    int32_t GetLineUnitCount() const { return unitsInLine_; }

    // The widest run of units between white spaces.
    static int32_t GetWidestWord(Cursor& cursor);

private:
    void ResetLine();
    void BreakLine(int32_t maximumWidth);
    void MeasureSingleLine();
    void NextLine();
    bool NextGlyphInLine(MTextLayoutGlyph& glyph);

    int32_t penX_ = 0, penY_ = 0;
    int32_t lineAscender_ = 0;
    int32_t lineWidth_ = 0;
    int32_t lineHeight_ = 0;
    int32_t charLineHeight_ = 0;
    int32_t unitsLeft_ = 0;
    int32_t unitsInLine_ = 0;
    bool lineEnded_ = false;
    bool textEnded_ = false;
    Cursor cursor_;
    int32_t spacesLeft_ = 0;
    int32_t extraLeft_ = 0;
    int32_t extraPerUnit_ = 0;
    MRect rect_;
    int32_t y_ = 0;
    int32_t width_ = 0, height_ = 0;
    int32_t nextLineStart_ = 0;
    int32_t totalHeight_ = 0;
    int32_t widestLine_ = 0;
    int32_t lineCount_ = 0;
    int32_t lineIndex_ = 0;
    MByteFlags flags_;
};

using MTextLayout = MTextLayoutOf<MTextRun>;
extern template class MTextLayoutOf<MTextRun>;

// The widest line of the text laid out without bounds and without flags;
// the total height goes to totalHeight when it is given.
int32_t MMeasureText(const MTextRun& run, int32_t* totalHeight = nullptr);
