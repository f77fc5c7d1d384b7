// MEdit: mouse and keyboard input, the moves of the caret and the selection.
#include "controls/edit/MEdit.h"

#include "controls/scrolling/MScrollBar.h"
#include "graphics/font/MFont.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <utility>

namespace {

namespace vk = platform::window;

// Virtual key codes for letters and digits equal their upper-case ASCII codes, so these two ranges
// pick them out. An editable control swallows these keys because their text arrives as Character
// events.
bool IsLetterOrDigitKey(int32_t key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }

// A letter or digit once its accent is stripped.
bool IsWordChar(MChar c) { return MStripAccent(c).IsLetterOrDigit(); }

} // namespace

// Places the caret and records which line owns it where a wrapped line's end is also the next
// line's start. With Shift the selection follows the caret; without it the selection is dropped.
// The view then scrolls to the caret.
void MEdit::Move(int32_t cursor, bool shift, bool atLineEnd)
{
    SetCursorPos(cursor);
    cursorAtLineEnd_ = atLineEnd;
    if (shift)
        ExtendSelectionToCursor();
    else
        ClearSelection();
    EnsureCursorVisible();
}

// Keeps the caret's pixel column, not its character count: it measures the text before the caret
// on the current line, then counts how many target-line characters fit in that width. The caller
// handles the selection and scrolling.
void MEdit::MoveToLine(int32_t line)
{
    MFont* font = GetFont();
    const MEditLine& current = lines_[GetCursorLine()];
    const MEditLine& target = lines_[line];
    const int32_t x = font->GetTextWidth(text_, current.start, cursor_ - current.start);
    const LinePosition to = PositionOnLine(line, font->CountFittingCharacters(text_, x, target.start));
    SetCursorPos(to.position);
    cursorAtLineEnd_ = to.atLineEnd;
}

// Runs after each text change, in this order. The end-of-line flag is cleared because the old line
// table no longer holds. The lines are rebuilt before EnsureCursorVisible reads them. The change
// is posted last, once the state is consistent.
void MEdit::EditingTail()
{
    cursorAtLineEnd_ = false;
    ClearSelection();
    RebuildLines();
    EnsureCursorVisible();
    Invalidate();
    PostChange();
}

// Grows outward from the index over letters and digits, with accents stripped. Example: in "foo
// bar" at index 5, start walks back to 4 and end forward to 7, selecting "bar". On a space both
// stay put and the selection is empty.
void MEdit::SelectWordAt(int32_t index)
{
    SetCursorPos(index);
    int32_t start = cursor_;
    int32_t end = cursor_;
    while (start > 0 && IsWordChar(text_.GetChar(start - 1)))
        --start;
    while (end < text_.GetLength() && IsWordChar(text_.GetChar(end)))
        ++end;
    SetSelection(start, end);
    EnsureCursorVisible();
    Invalidate();
}

int32_t MEdit::OnSystemEvent(const MSystemEvent& event)
{
    // The write lock is held for the whole handler, including the key handlers and the base call
    // it reaches.
    MSynchronizationLocker locker = WriteLock();
    // A high surrogate waits for the very next event, which must be its low one.
    const MChar high = std::exchange(pendingHigh_, MChar());
    const MPoint at = WindowToControl(event.position);
    switch (event.kind) {
    case MSystemEvent::LeftDown: {
        const LinePosition hit = HitTest(at.x, at.y);
        // A click places the caret; with Shift it extends the selection instead of dropping it.
        Move(hit.position, event.modifiers.IsShift(), hit.atLineEnd);
        return 1;
    }
    case MSystemEvent::MouseMove: {
        if (!IsLeftButtonDown())
            break;
        // Dragging moves only the caret end, so the selection grows from the anchor the press left
        // behind.
        const LinePosition hit = HitTest(at.x, at.y);
        SetCursorPos(hit.position);
        cursorAtLineEnd_ = hit.atLineEnd;
        ExtendSelectionToCursor();
        EnsureCursorVisible();
        return 1;
    }
    case MSystemEvent::LeftDoubleClick:
        SelectWordAt(GetCharIndexAt(at.x, at.y));
        return 1;
    // The press is consumed so that the menu opens on release.
    case MSystemEvent::RightDown:
        return 1;
    case MSystemEvent::RightUp:
        OpenContextMenu();
        return 1;
    case MSystemEvent::MouseWheel:
        // In a multi-line edit the wheel goes to the vertical scroll bar; a single-line edit
        // passes it to the base.
        if (IsMultiLine())
            return vScrollBar_->OnSystemEvent(event);
        break;
    // Caret blinking follows focus; both focus events still go on to the base.
    case MSystemEvent::FocusGained:
        StartCaretBlink();
        break;
    case MSystemEvent::FocusLost:
        StopCaretBlink();
        break;
    case MSystemEvent::Character:
        // TypeCharacter gets the high surrogate held back from the previous event, or an empty
        // MChar.
        TypeCharacter(MChar(event.character), high);
        return 1;
    case MSystemEvent::KeyDown:
        return OnKeyDown(event);
    case MSystemEvent::KeyUp:
        return OnKeyUp(event);
    default:
        break;
    }
    return MControl::OnSystemEvent(event);
}

bool MEdit::TakesEnterKey() { return IsMultiLine() && !IsReadOnly(); }

// Returns 1 for a consumed key. Keys not handled in the switch go to the letter/digit check and
// then to the base.
int32_t MEdit::OnKeyDown(const MSystemEvent& event)
{
    const int32_t key = event.keyCode;
    const bool shift = event.modifiers.IsShift();
    const bool control = event.modifiers.IsControl();
    const bool multiLine = IsMultiLine();
    const bool readOnly = IsReadOnly();
    const int32_t length = text_.GetLength();
    switch (key) {
    case vk::VK_LEFT:
    case vk::VK_RIGHT: {
        const bool left = key == vk::VK_LEFT;
        int32_t p = left ? text_.PreviousCharacter(cursor_) : text_.NextCharacter(cursor_);
        // Ctrl jumps over a run of non-white characters. Example: in "ab cd" with the caret at 5,
        // Ctrl+Left first steps to 4, then back to 3, where the character before it is the space.
        if (control) {
            if (left)
                while (p > 0 && !text_.GetChar(p - 1).IsWhiteSpace())
                    --p;
            else
                while (p < length && !text_.GetChar(p).IsWhiteSpace())
                    ++p;
        }
        // Without Shift an existing selection collapses to its near end in the arrow's direction,
        // whatever the step above computed.
        if (!shift && selectionEnd_ >= 0)
            p = left ? std::min(anchor_, selectionEnd_) : std::max(anchor_, selectionEnd_);
        Move(p, shift);
        return 1;
    }
    case vk::VK_HOME:
    case vk::VK_END: {
        const bool home = key == vk::VK_HOME;
        if (!multiLine) {
            Move(home ? 0 : length, shift);
            return 1;
        }
        const int32_t line = GetCursorLine();
        if (line < 0)
            return 1;
        // PositionOnLine keeps End of a wrapped line on that line rather than at the next line's
        // start.
        const LinePosition to = PositionOnLine(line, home ? 0 : lines_[line].length);
        Move(to.position, shift, to.atLineEnd);
        return 1;
    }
    case vk::VK_UP:
    case vk::VK_DOWN:
    case vk::VK_PRIOR:
    case vk::VK_NEXT: {
        if (!multiLine)
            break;
        const int32_t line = GetCursorLine();
        const int32_t last = int32_t(lines_.size()) - 1;
        // Page keys move by the count of fully shown lines. The target is clamped between the
        // first and last line, and nothing happens when it equals the current line.
        const int32_t step = key == vk::VK_UP || key == vk::VK_DOWN ? 1 : visibleLines_;
        const int32_t target = key == vk::VK_UP || key == vk::VK_PRIOR ? std::max(line - step, 0)
                                                                       : std::min(line + step, last);
        if (line >= 0 && target != line) {
            MoveToLine(target);
            if (shift)
                ExtendSelectionToCursor();
            else
                ClearSelection();
            EnsureCursorVisible();
        }
        return 1;
    }
    case vk::VK_BACK:
    case vk::VK_DELETE:
        if (readOnly)
            break;
        // A selection is deleted as a whole. Otherwise Backspace removes the whole character
        // before the caret and Delete the one after it, so both units of a surrogate pair go
        // together. At either end of the text nothing is removed.
        if (selectionEnd_ >= 0) {
            DeleteSelection();
        } else if (key == vk::VK_BACK && cursor_ > 0) {
            const int32_t from = text_.PreviousCharacter(cursor_);
            text_.Delete(from, cursor_ - from);
            SetCursorPos(from);
        } else if (key == vk::VK_DELETE && cursor_ < length) {
            text_.Delete(cursor_, text_.NextCharacter(cursor_) - cursor_);
        }
        EditingTail();
        return 1;
    case vk::VK_RETURN:
        if (readOnly)
            break;
        if (multiLine) {
            TypeText(MString(MChar(u'\n')));
            return 1;
        }
        // A single-line edit reports Enter through EnterEvent; if no handler takes it, the key
        // goes on to the base.
        if (EnterEvent.Post(nullptr, MOnNotifyParams(this)))
            return 1;
        break;
    case vk::VK_TAB:
        // A single-line edit holds no tab: the key goes on as Tab.
        if (!control || readOnly || !multiLine)
            break;
        TypeText(MString(MChar(u'\t')));
        return 1;
    // An editable control consumes the space key; the space itself arrives as a Character event.
    case vk::VK_SPACE:
        if (readOnly)
            break;
        return 1;
    case 'A':
        if (!control)
            break;
        // The anchor at 0 and the caret at the end make the selection cover the whole text.
        anchor_ = 0;
        SetCursorPos(length);
        ExtendSelectionToCursor();
        Invalidate();
        return 1;
    case 'C':
        // Clipboard shortcuts work only with FlagClipboard set; paste also needs an editable
        // control.
        if (!control || !GetFlag(FlagClipboard))
            break;
        Copy();
        return 1;
    case 'V':
        if (!control || readOnly || !GetFlag(FlagClipboard))
            break;
        Paste();
        return 1;
    default:
        break;
    }
    if (!readOnly && IsLetterOrDigitKey(key))
        return 1;
    return MControl::OnSystemEvent(event);
}

// Consumes the releases of the keys whose presses an editable control handles, so the base sees
// neither half. In a read-only control every release goes to the base.
int32_t MEdit::OnKeyUp(const MSystemEvent& event)
{
    const int32_t key = event.keyCode;
    if (!IsReadOnly()) {
        switch (key) {
        case vk::VK_BACK:
        case vk::VK_SPACE:
        case vk::VK_END:
        case vk::VK_HOME:
        case vk::VK_LEFT:
        case vk::VK_RIGHT:
        case vk::VK_DELETE:
            return 1;
        case vk::VK_UP:
        case vk::VK_DOWN:
            if (IsMultiLine())
                return 1;
            break;
        case vk::VK_RETURN:
            // The predicate accepts every handler, so the outcome turns on EnterEvent's handlers,
            // not on any state they hold.
            if (IsMultiLine()
                || EnterEvent.AnyHandlerPolicy([](const MHandlerNoAdditionals&) { return true; }))
                return 1;
            break;
        default:
            if (IsLetterOrDigitKey(key))
                return 1;
            break;
        }
    }
    return MControl::OnSystemEvent(event);
}
