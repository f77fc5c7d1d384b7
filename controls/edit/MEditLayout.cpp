// MEdit: the line table of a multi-line edit, scrolling, hit testing, the caret blink and painting.
#include "controls/edit/MEdit.h"

#include "controls/basic/MButton.h"
#include "controls/scrolling/MScrollBar.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MTextLayout.h"

#include <algorithm>

namespace {

// Period handed to the blink timer for each caret toggle.
constexpr int32_t CaretPeriod = 200;
// Opaque white drawn with the Invert operation, used for both the selection and the caret so they
// show over any colour.
const MColor InvertWhite(255, 255, 255, 255);

} // namespace

// Takes the client rect less the vertical scroll bar and keyboard button on the right when they
// are shown, and less the horizontal bar at the bottom. GetTextArea then applies the final inset.
MRect MEdit::TextArea()
{
    MRect area = GetClientRect();
    for (MControl* right : {static_cast<MControl*>(vScrollBar_), static_cast<MControl*>(keyboardButton_)})
        if (right && right->IsVisible())
            area.x2 -= right->GetWidth();
    if (hScrollBar_->IsVisible())
        area.y2 -= hScrollBar_->GetHeight();
    return GetTextArea(area);
}

void MEdit::UpdateRectangles()
{
    // The line table depends on the text area's width, so it is rebuilt whenever the rectangles
    // change.
    MControl::UpdateRectangles();
    RebuildLines();
}

// Only a multi-line edit keeps a line table: each entry is a start index and a shown length in
// text_. With no width or no font the table is left empty and the scroll bars are not touched. A
// single-line edit only refreshes the scroll bars, which hides both of them.
void MEdit::RebuildLines()
{
    MSynchronizationLocker locker = WriteLock();
    if (IsMultiLine()) {
        lines_.clear();
        const MRect area = TextArea();
        const int32_t w = area.GetWidth();
        MFont* font = GetFont();
        if (w <= 0 || !font)
            return;
        const int32_t n = text_.GetLength();
        if (GetFlag(FlagWrapLines)) {
            int32_t pos = 0;
            while (pos < n) {
                // A word broken inside a surrogate pair breaks before it.
                const int32_t k
                    = text_.CharacterStart(pos + font->CountFittingCharactersWrapped(text_, w - 1, pos))
                    - pos;
                if (k == 0) {
                    // Not even one character fits: it gets a line of its own, so that the loop ends.
                    const int32_t next = text_.NextCharacter(pos);
                    lines_.push_back({pos, next - pos});
                    pos = next;
                    continue;
                }
                MEditLine line {pos, k};
                pos += k;
                // Example: in "ab cd", if only "ab " fits, k is 3. The break falls on the space,
                // so the line becomes {0, 2} and the next line starts at 3.
                if (pos < n) {
                    // The white space at which a line breaks is not shown; a word broken for want of
                    // room keeps every character, and the next line goes on right after it.
                    const int32_t last = text_.PreviousCharacter(pos);
                    if (text_.GetChar(last).IsWhiteSpace())
                        line.length = last - line.start;
                    lines_.push_back(line);
                } else if (text_.GetChar(pos - 1).IsNewLine()) {
                    line.length = k - 1;
                    lines_.push_back(line);
                    lines_.push_back({pos, 0});
                } else {
                    lines_.push_back(line);
                }
            }
        } else {
            // Without wrapping, lines split only at new lines, which are skipped and not shown,
            // and the widest line sets the horizontal range. Example: "ab\ncd" gives {0,2},{3,2},
            // and "ab\n" gives {0,2},{3,0}.
            contentWidth_ = 0;
            int32_t pos = 0;
            while (pos < n) {
                const int32_t start = pos;
                while (pos < n && !text_.GetChar(pos).IsNewLine())
                    ++pos;
                contentWidth_ = std::max(contentWidth_, font->GetTextWidth(text_, start, pos - start));
                lines_.push_back({start, pos - start});
                ++pos;
            }
            if (n > 0 && text_.GetChar(n - 1).IsNewLine())
                lines_.push_back({n, 0});
        }
        // The table always ends with at least one line, so an empty text still has a line for the
        // caret.
        if (lines_.empty())
            lines_.push_back({0, 0});
        firstLine_ = std::max(std::min(firstLine_, int32_t(lines_.size()) - 1), 0);
        // Only whole lines count: height 50 with line height 16 gives 3.
        visibleLines_ = area.GetHeight() / std::max(font->GetLineHeight(), 1);
    }
    UpdateScrollBars();
}

// Sets each range, then reads the position back, so firstLine_ and scrollX_ hold what the bars
// hold after the new range.
void MEdit::UpdateScrollBars()
{
    MSynchronizationLocker locker = WriteLock();
    if (!IsMultiLine()) {
        hScrollBar_->SetVisible(false);
        vScrollBar_->SetVisible(false);
        return;
    }
    const bool wrap = GetFlag(FlagWrapLines);
    hScrollBar_->SetVisible(!wrap);
    if (!wrap) {
        hScrollBar_->SetRange(0, contentWidth_, scrollX_, TextArea().GetWidth() - 1);
        scrollX_ = hScrollBar_->GetPosition();
    }
    vScrollBar_->SetVisible(true);
    vScrollBar_->SetRange(0, int32_t(lines_.size()) - 1, firstLine_, visibleLines_);
    firstLine_ = vScrollBar_->GetPosition();
}

bool MEdit::OnScrollBarNotify(MOnNotifyParams*)
{
    MSynchronizationLocker locker = WriteLock();
    firstLine_ = vScrollBar_->GetPosition();
    scrollX_ = hScrollBar_->GetPosition();
    Invalidate();
    return true;
}

int32_t MEdit::GetCursorLine() const
{
    MSynchronizationLocker locker = ReadLock();
    if (lines_.empty())
        return -1;
    int32_t line = 0;
    while (line + 1 < int32_t(lines_.size()) && lines_[line + 1].start <= cursor_)
        ++line;
    if (cursorAtLineEnd_ && line > 0 && lines_[line].start == cursor_
        && lines_[line - 1].start + lines_[line - 1].length == cursor_)
        --line;
    return line;
}

MEdit::LinePosition MEdit::PositionOnLine(int32_t line, int32_t count) const
{
    const MEditLine& target = lines_[line];
    const int32_t position = text_.CharacterStart(target.start + std::clamp(count, 0, target.length));
    // The end of a line broken inside a word is also the next line's start: the cursor stays on
    // this line.
    const bool atLineEnd = position > target.start && position == target.start + target.length
        && line + 1 < int32_t(lines_.size()) && lines_[line + 1].start == position;
    return {position, atLineEnd};
}

void MEdit::EnsureCursorVisible()
{
    MSynchronizationLocker locker = WriteLock();
    const int32_t line = GetCursorLine();
    if (!IsMultiLine() || line < 0)
        return;
    const int32_t before = firstLine_;
    if (firstLine_ > line)
        firstLine_ = line;
    else if (line >= firstLine_ + visibleLines_)
        firstLine_ = line - visibleLines_ + 1;
    if (firstLine_ != before) {
        UpdateScrollBars();
        Invalidate();
    }
    if (GetFlag(FlagWrapLines))
        return;
    MFont* font = GetFont();
    const int32_t x = font->GetTextWidth(text_, lines_[line].start, cursor_ - lines_[line].start);
    const int32_t a = TextArea().GetWidth();
    if (x < scrollX_)
        SetScrollX(x);
    else if (x >= scrollX_ + a)
        SetScrollX(x - a + 1);
}

// Negative values become 0, and only a change refreshes the scroll bars.
void MEdit::SetScrollX(int32_t x)
{
    MSynchronizationLocker locker = WriteLock();
    x = std::max(x, 0);
    if (x != scrollX_) {
        scrollX_ = x;
        UpdateScrollBars();
    }
}

// Half the spare width, rounded up: an area width of 101 and a text width of 50 give 26. The
// result is 0 unless FlagCenterText is set.
int32_t MEdit::CentreOffset(MFont* font, const MString& s, int32_t from, int32_t count, MRect area)
{
    if (!GetFlag(FlagCenterText))
        return 0;
    return (area.GetWidth() - font->GetTextWidth(s, from, count) + 1) >> 1;
}

int32_t MEdit::GetCharIndexAt(int32_t x, int32_t y) { return HitTest(x, y).position; }

// With centred text a point maps to the current caret, so clicks leave it in place. Multi-line
// example: line height 16, firstLine_ 3, area.y1 2 and y 20 give row (48 − 2 + 20) / 16 = 4,
// clamped to the table.
MEdit::LinePosition MEdit::HitTest(int32_t x, int32_t y)
{
    MSynchronizationLocker locker = ReadLock();
    if (GetFlag(FlagCenterText))
        return {cursor_, cursorAtLineEnd_};
    const MRect area = TextArea();
    MFont* font = GetFont();
    if (IsMultiLine()) {
        if (lines_.empty())
            return {0, false};
        const int32_t lineHeight = std::max(font->GetLineHeight(), 1);
        const int32_t row
            = std::clamp((firstLine_ * lineHeight - area.y1 + y) / lineHeight, 0, int32_t(lines_.size()) - 1);
        return PositionOnLine(row,
                              font->CountFittingCharacters(text_, x - area.x1 + scrollX_, lines_[row].start));
    }
    const MString shown = GetDisplayText();
    int32_t d = x - area.x1;
    // The units of a surrogate pair measure apart: a point on its second half is on the pair.
    if (d >= 0)
        return {text_.CharacterStart(scrollX_ + font->CountFittingCharacters(shown, d, scrollX_)), false};
    // A point left of the text area walks back from the first shown character, adding the widths
    // of earlier characters until the point is reached.
    int32_t p = scrollX_ - 1;
    while (p > 0) {
        d += font->GetTextWidth(shown, p, 1);
        if (d >= 0)
            return {text_.CharacterStart(p), false};
        --p;
    }
    return {p, false};
}

void MEdit::StartCaretBlink()
{
    MSynchronizationLocker locker = WriteLock();
    // The caret is shown at once rather than after the first tick.
    caretShown_ = 1;
    Invalidate();
    Start(CaretPeriod);
}

void MEdit::StopCaretBlink()
{
    MSynchronizationLocker locker = WriteLock();
    caretShown_ = 0;
    Invalidate();
    Stop();
}

void MEdit::OnTimer()
{
    MSynchronizationLocker locker = WriteLock();
    // Each tick flips caretShown_ between 0 and 1 and redraws the client area at once.
    caretShown_ = 1 - caretShown_;
    InvalidateRect(GetClientRect());
    RedrawNow();
}

void MEdit::Paint(MDrawer& drawer)
{
    MSynchronizationLocker locker = WriteLock();
    const MString s = GetDisplayText();
    // An empty display text clears the selection. Drawing is clipped to the text area; with no
    // text and no focus only the hint shows, in italic and centred vertically.
    if (s.IsEmpty())
        ClearSelection();
    MFont* font = drawer.GetFont(MStdFont(GetFontId()));
    const MRect area = TextArea();
    MDrawerClipScope clip(&drawer, area, true);
    if (clip.IsEmpty() || !font)
        return;
    const int32_t centre = GetFlag(FlagCenterText) ? MTextLayoutCenter : 0;
    if (s.IsEmpty() && !IsFocused()) {
        if (!hint_.IsEmpty())
            drawer.AlignedTextOut(drawer.GetFont(MStdFont::Italic), hint_,
                                  MTextLayoutSingleLine | MTextLayoutVCenter | centre,
                                  GetStyleColor(MStdColor::Text), area);
        return;
    }
    if (IsMultiLine())
        PaintMultiLine(drawer, font, s, area);
    else
        PaintSingleLine(drawer, font, s, area);
}

// Draws from the first shown line down and stops once a row starts below the area. The selection
// is inverted over the characters from a to b of each line, taking to as the last selected index.
// The caret is a one-pixel inverted line at its x.
void MEdit::PaintMultiLine(MDrawer& drawer, MFont* font, const MString& s, MRect area)
{
    const int32_t lineHeight = font->GetLineHeight();
    const int32_t left = area.x1 - scrollX_;
    const int32_t flags = MTextLayoutSingleLine | (GetFlag(FlagCenterText) ? MTextLayoutCenter : 0);
    const MColor color = GetStyleColor(MStdColor::Text);
    const MLineStyle caretStyle(InvertWhite, MColorOp::Invert, 1);
    int32_t from = 0;
    int32_t to = 0;
    GetSelection(from, to);
    const int32_t cursorLine = GetCursorLine();
    int32_t rowTop = area.y1;
    for (size_t i = size_t(firstLine_); i < lines_.size(); ++i) {
        const MEditLine& line = lines_[i];
        const MRect row(left, rowTop, area.x2, area.y2);
        drawer.AlignedTextOut(font, s.Mid(line.start, line.length), flags, color, row);
        const int32_t shift = left + CentreOffset(font, s, line.start, line.length, row);
        if (selectionEnd_ >= 0) {
            const int32_t a = std::max(from - line.start, 0);
            // Example: selection 3..7 on line {5,4} gives a = 0 and b = 2, so the line's first
            // three characters are inverted.
            const int32_t b = std::min(to - line.start, line.length - 1);
            if (a <= b) {
                const int32_t x0 = font->GetTextWidth(s, line.start, a);
                const int32_t x1 = x0 + font->GetTextWidth(s, line.start + a, b - a + 1) - 1;
                drawer.FillRectangle(MRect(shift + x0, rowTop, shift + x1, rowTop + lineHeight - 1),
                                     InvertWhite, MColorOp::Invert);
            }
        }
        if (caretShown_ == 1 && int32_t(i) == cursorLine) {
            const int32_t x = shift + font->GetTextWidth(s, line.start, cursor_ - line.start);
            drawer.Line(x, rowTop, x, rowTop + lineHeight - 1, caretStyle);
        }
        rowTop += lineHeight;
        if (rowTop > area.y2)
            break; // the rest lies below the area
    }
}

void MEdit::PaintSingleLine(MDrawer& drawer, MFont* font, const MString& s, MRect area)
{
    const int32_t room = area.x2 - area.x1;
    // Before drawing, a caret left of the view sets scrollX_ to it. Otherwise scrollX_ steps
    // forward one character at a time until the text from it to the caret fits in room.
    if (cursor_ < scrollX_) {
        SetScrollX(cursor_);
    } else {
        while (font->GetTextWidth(s, scrollX_, cursor_ - scrollX_) > room && scrollX_ < s.GetLength())
            SetScrollX(text_.NextCharacter(scrollX_));
    }
    // Where the rest of the text leaves room, the view goes back to the characters before it, so that a
    // text that was replaced or got shorter is not shown cut at the left (the caret, at or before the
    // end, stays in view).
    while (scrollX_ > 0) {
        const int32_t earlier = text_.PreviousCharacter(scrollX_);
        if (font->GetTextWidth(s, earlier, s.GetLength() - earlier) > room)
            break;
        SetScrollX(earlier);
    }
    const int32_t centre = GetFlag(FlagCenterText) ? MTextLayoutCenter : 0;
    // v is the shown tail, and the selection and caret are measured in v so they line up with the
    // drawn text. The selection's right end is not clamped; the clip set in Paint cuts off
    // anything past the area.
    const MString v = s.Mid(scrollX_);
    drawer.AlignedTextOut(font, v, MTextLayoutSingleLine | MTextLayoutVCenter | centre,
                          GetStyleColor(MStdColor::Text), area);
    const int32_t shift = area.x1 + CentreOffset(font, v, 0, v.GetLength(), area);
    int32_t from = 0;
    int32_t to = 0;
    GetSelection(from, to);
    if (selectionEnd_ >= 0) {
        const int32_t a = std::max(from - scrollX_, 0);
        const int32_t b = to - scrollX_;
        if (a <= b) {
            const int32_t x0 = font->GetTextWidth(v, 0, a);
            const int32_t x1 = x0 + font->GetTextWidth(v, a, b - a + 1) - 1;
            drawer.FillRectangle(MRect(shift + x0, area.y1, shift + x1, area.y2), InvertWhite,
                                 MColorOp::Invert);
        }
    }
    if (caretShown_ == 1) {
        const int32_t x = shift + font->GetTextWidth(v, 0, cursor_ - scrollX_);
        drawer.Line(x, area.y1, x, area.y2, MLineStyle(InvertWhite, MColorOp::Invert, 1));
    }
}
