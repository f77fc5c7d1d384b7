// MEdit: the text and its editing operations, the clipboard, the context menu and the on-screen keyboard.
#include "controls/edit/MEdit.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MKeyboardControl.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/lists/MMenu.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/core/MException.h"
#include "foundation/system/MClipboard.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFont.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"

#include <algorithm>

namespace {

// Whether the user may put a character (a unit, or the code point of a pair) into the text, typed or
// pasted: no control character but the tabs and newlines that a multi-line paste keeps, and no
// noncharacter.
bool IsTypeable(char32_t code, bool lineControls)
{
    // Control characters are tested only below 0x10000, where the code fits in one UTF-16 unit.
    // Tab and newline pass only when lineControls is set, and every other control character is
    // refused.
    if (code < 0x10000 && MChar(char16_t(code)).IsUnicodeControl())
        return lineControls && (code == u'\t' || code == u'\n');
    // Everything else, supplementary code points included, is refused only when it is a
    // noncharacter.
    return !MChar::IsNoncharacter(code);
}

// What a paste may insert: the typeable characters, and no half of a surrogate pair.
MString TypeableText(const MString& s, bool multiLine)
{
    MString kept;
    MStringAppender out(kept);
    for (int32_t i = 0; i < s.GetLength(); ++i) {
        const MChar c = s.GetChar(i);
        // When position i + 1 falls inside a surrogate pair, units i and i + 1 are that pair. They
        // are tested as one code point, kept or dropped together, and i skips the low half.
        if (s.SplitsPair(i + 1)) {
            const MChar low = s.GetChar(++i);
            if (IsTypeable(MChar::CodePoint(c, low), multiLine)) {
                out.AppendChar(c);
                out.AppendChar(low);
            }
        } else if (!c.IsHighSurrogate() && !c.IsLowSurrogate() && IsTypeable(c.Code(), multiLine)) {
            out.AppendChar(c);
        }
    }
    out.Flush();
    return kept;
}

// The "Key" button's pictogram, 19 by 11 in the MASK format: a keyboard outline with three rows of keys
// and a space bar.
std::vector<uint8_t> KeyboardPictogram()
{
    constexpr int32_t width = 19;
    constexpr int32_t height = 11;
    // A 20-byte header: the four tag letters, then width and height as four bytes each (low byte
    // first), then eight zero bytes. The 209 pixel bytes follow, one per pixel, row by row.
    std::vector<uint8_t> bytes
        = {'M', 'A', 'S', 'K', width, 0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool outline = y == 0 || y == height - 1 || x == 0 || x == width - 1;
            // Keys sit on the even columns 2 to 16 of rows 2, 4 and 6. That gives eight keys per
            // row, each separated by one clear pixel.
            const bool keyRow = (y == 2 || y == 4 || y == 6) && x >= 2 && x <= width - 3 && x % 2 == 0;
            // The space bar runs unbroken over columns 5 to 13 of row 8.
            const bool spaceBar = y == 8 && x >= 5 && x <= width - 6;
            bytes.push_back(outline || keyRow || spaceBar ? 255 : 0);
        }
    }
    return bytes;
}

} // namespace

MEdit::MEdit(MControl* parent, const MString& name, const MString& text, bool withKeyboardButton)
    : MControl(parent, name),
      text_(text)
{
    SetFlag(FlagWrapLines, true);
    SetFlag(FlagClipboard, true);
    SetControlType(int32_t(MControlType::Edit));
    // Both scroll bars start hidden and report changes through OnScrollBarNotify. Each is docked
    // by its own side layout: vertical on the right, horizontal at the bottom.
    vScrollBar_ = new MScrollBar(this, MString("VScrollBar"), MScrollBar::Vertical);
    vScrollBar_->NotifyEvents[NotifyChange].AddHandler(this, &MEdit::OnScrollBarNotify);
    vScrollBar_->SetVisible(false);
    (new MLayoutRight(this))->AddControl(vScrollBar_);
    hScrollBar_ = new MScrollBar(this, MString("HScrollBar"), MScrollBar::Horizontal);
    hScrollBar_->NotifyEvents[NotifyChange].AddHandler(this, &MEdit::OnScrollBarNotify);
    hScrollBar_->SetVisible(false);
    (new MLayoutBottom(this))->AddControl(hScrollBar_);
    SetHighlightOnHover(true);
    // MMultiLineEdit raises this ratio to 100.
    SetLayoutRatioY(0);
    SetUpperCaseText(false);
    ApplyStyleDefaultSize();
    // OpenKeyboard builds the keyboard's own edit with false, so that inner edit gets no button of
    // its own.
    if (withKeyboardButton) {
        const std::vector<uint8_t> pictogram = KeyboardPictogram();
        // keyboardIcon_ is a member, so the image the button's content points to lives as long as
        // the edit does.
        keyboardIcon_.LoadFromMemory(pictogram.data(), int32_t(pictogram.size()));
        keyboardButton_ = new MButton(this, MString("Key"), MContent(&keyboardIcon_, uint8_t(0)));
        keyboardButton_->SetNoBackground(true);
        keyboardButton_->SetTabStop(false);
        keyboardButton_->ClickedEvent.AddHandler(this, &MEdit::OnKeyboardClick);
        (new MLayoutRight(this))->AddControl(keyboardButton_);
    }
}

MEdit::~MEdit()
{
    // The keyboard window's edit points back here through its target; it goes first.
    keyboardWindow_.reset();
    contextMenu_.reset();
}

MMultiLineEdit::MMultiLineEdit(MControl* parent, const MString& name, const MString& text,
                               bool withKeyboardButton)
    : MEdit(parent, name, text, withKeyboardButton)
{
    // This runs after MEdit has built its scroll bars, and SetMultiLine also updates them.
    SetMultiLine(true);
    SetLayoutRatioY(100);
}

void MEdit::LoadXmlAttributes(MXMLItem& item)
{
    MControl::LoadXmlAttributes(item);
    // The lock is taken after the base class has loaded its attributes, and it covers every setter
    // below.
    MSynchronizationLocker locker = WriteLock();
    // Each flag is applied only when its attribute is present, so a missing one keeps the current
    // setting. Any nonzero number turns the flag on.
    const auto flag = [&](const char* name, void (MEdit::*set)(bool)) {
        if (item.HasAttribute(MString(name)))
            (this->*set)(item.GetAttribute(MString(name), 0) != 0);
    };
    flag("wraplines", &MEdit::SetWrapLines);
    flag("readonly", &MEdit::SetReadOnly);
    flag("multiline", &MEdit::SetMultiLine);
    flag("centertext", &MEdit::SetCenterText);
    // SetText ignores the limit, so a text attribute longer than maxlength is kept whole.
    if (item.HasAttribute(MString("maxlength")))
        SetMaxLength(item.GetAttribute(MString("maxlength"), 0));
    if (item.HasAttribute(MString("text")))
        SetText(item.GetAttribute(MString("text")));
    if (item.HasAttribute(MString("cursorpos")))
        SetCursorPos(item.GetAttribute(MString("cursorpos"), 0));
    // Only the first unit of showchar is used. An empty value leaves the mask character unchanged.
    if (item.HasAttribute(MString("showchar"))) {
        const MString shown = item.GetAttribute(MString("showchar"));
        if (!shown.IsEmpty())
            showChar_ = shown.GetChar(0);
    }
    const bool hasStart = item.HasAttribute(MString("selectionstart"));
    const bool hasEnd = item.HasAttribute(MString("selectionend"));
    // A missing end falls back to the current value. Example: only selectionstart=2 with nothing
    // selected keeps selectionEnd_ at -1, so SetSelection(2, -1) moves the anchor but selects
    // nothing.
    if (hasStart || hasEnd)
        SetSelection(item.GetAttribute(MString("selectionstart"), anchor_),
                     item.GetAttribute(MString("selectionend"), selectionEnd_));
    if (item.HasAttribute(MString("filter"))) {
        const MString name = item.GetAttribute(MString("filter"));
        // Any other name, an empty one included, selects the filter that accepts every character.
        SetFilter(name == MString("int")         ? &MCharFilter::IntegerFilter()
                      : name == MString("float") ? &MCharFilter::FloatFilter()
                                                 : &MCharFilter::AllFilter());
    }
}

MPoint MEdit::GetContentSize()
{
    MFont* font = GetFont();
    // Only the height is given: rows_ lines of the font's line height. For example, 3 rows at 16
    // pixels give 48. Without a font the height is 0.
    return MPoint(0, font ? rows_ * font->GetLineHeight() : 0);
}

uint8_t MEdit::GetGrowAxes() { return IsMultiLine() ? 3 : 1; }

MRect MEdit::GetTextArea(MRect clientRect) { return clientRect; }

void MEdit::GenerateDoc(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    MControl::GenerateDoc(item);
    item.SetAttribute(MString("controlname"), TranslateText(MString("Edit")));
    item.SetAttribute(MString("control"),
                      TranslateText(MString("Edit control provides standard way to specify any kind of text "
                                            "string. It can have limited length or limited set of allowed "
                                            "characters. ")));
    static const char* const items[] = {
        "<control>Shift+arrows/home/end</control> modifies selection.",
        "<control>Ctrl+C</control> copies selected text to clipboard.",
        "<control>Ctrl+V</control> pastes text from clipboard replacing selected text or inserting it into "
        "current cursor position.",
        "<control>Ctrl+A</control> selects the whole text.",
        "<control>Ctrl+Tab</control> inserts a tabulator character in a multi-line edit. This combination is "
        "provided because tab key alone moves keyboard focus to the next control.",
    };
    for (const char* text : items)
        (new MXMLItem(&item, MString("controlitem")))->SetText(TranslateText(MString(text)));
}

bool MEdit::HasUsageHelp() { return true; }

MStdCursor MEdit::GetCursor(MPoint, MCursor*&) { return MStdCursor::IBeam; }

bool MEdit::SaveState(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    MControl::SaveState(item);
    // The masked case writes nothing, so a password never reaches the saved state.
    if (!IsMasked())
        item.SetAttribute(MString("text"), text_);
    return true;
}

void MEdit::LoadState(MXMLItem& item)
{
    {
        MSynchronizationLocker locker = WriteLock();
        MControl::LoadState(item);
        if (!IsMasked() && item.HasAttribute(MString("text")))
            text_ = item.GetAttribute();
        // The line-end flag is reset because the loaded text may break at other places.
        cursorAtLineEnd_ = false;
    }
    // This fires after the lock's scope has closed, so handlers run without the write lock held.
    NotifyEvents[NotifyStateLoaded].Fire(MOnNotifyParams(this));
}

void MEdit::SetLineFlag(int32_t flag, bool on)
{
    // changed is read before SetFlag overwrites the flag. Lines are rebuilt only on a real change,
    // and only once window layout is enabled; before that, the layout pass rebuilds them.
    const bool changed = GetFlag(flag) != on;
    SetFlag(flag, on);
    if (changed && IsWindowLayoutEnabled()) {
        RebuildLines();
        Invalidate();
    }
}

void MEdit::SetWrapLines(bool on)
{
    MSynchronizationLocker locker = WriteLock();
    SetLineFlag(FlagWrapLines, on);
}

void MEdit::SetMultiLine(bool on)
{
    MSynchronizationLocker locker = WriteLock();
    SetLineFlag(FlagMultiLine, on);
    UpdateScrollBars();
}

void MEdit::SetReadOnly(bool on)
{
    MSynchronizationLocker locker = WriteLock();
    SetFlag(FlagReadOnly, on);
    // The on-screen keyboard button is hidden while the edit is read-only.
    if (keyboardButton_)
        keyboardButton_->SetVisible(!on);
}

void MEdit::SetCenterText(bool on)
{
    MSynchronizationLocker locker = WriteLock();
    if (GetFlag(FlagCenterText) != on) {
        SetFlag(FlagCenterText, on);
        Invalidate();
    }
}

void MEdit::SetMaxLength(int32_t length)
{
    MSynchronizationLocker locker = WriteLock();
    // A negative limit becomes 0, which empties any text.
    length = std::max(length, 0);
    if (length == maxLength_)
        return;
    maxLength_ = length;
    if (text_.GetLength() > length) {
        // The cut lands on a character start. Example: with a surrogate pair at units 2 and 3 and
        // a limit of 3, index 3 is inside the pair, CharacterStart gives 2, and two units stay.
        text_ = text_.Mid(0, text_.CharacterStart(length));
        // The cursor is pulled back inside the shortened text. The selection fields are left
        // alone, and GetSelection cuts their end at the text.
        SetCursorPos(std::min(cursor_, text_.GetLength()));
        cursorAtLineEnd_ = false;
        RebuildLines();
        Invalidate();
    }
}

int32_t MEdit::GetMaxLength() const
{
    MSynchronizationLocker locker = ReadLock();
    return maxLength_;
}

void MEdit::SetFilter(const MCharFilter::Interface* filter)
{
    MSynchronizationLocker locker = WriteLock();
    if (filter != filter_) {
        filter_ = filter;
        Relayout();
    }
}

MString MEdit::GetText() const
{
    MSynchronizationLocker locker = ReadLock();
    return text_;
}

MString MEdit::GetDisplayText() const
{
    MSynchronizationLocker locker = ReadLock();
    if (!IsMasked())
        return text_;
    MString masked;
    // One mask character is shown per UTF-16 unit, so a surrogate pair shows as two.
    masked.AppendRepeated(showChar_, text_.GetLength());
    return masked;
}

void MEdit::SetText(const MString& text)
{
    MSynchronizationLocker locker = WriteLock();
    // A result of 0 means the texts are equal with case kept. Setting the same text again keeps
    // the cursor and selection as they are.
    if (text.CompareKeepCase(text_) == 0)
        return;
    text_ = text;
    // The old cursor is clamped into the new text first, because ClearSelection then sets the
    // anchor to the cursor.
    SetCursorPos(cursor_);
    cursorAtLineEnd_ = false;
    RebuildLines();
    ClearSelection();
    Invalidate();
}

int32_t MEdit::GetCursorPos() const
{
    MSynchronizationLocker locker = ReadLock();
    return cursor_;
}

void MEdit::SetCursorPos(int32_t position)
{
    MSynchronizationLocker locker = WriteLock();
    // Example: in a text of 5 units, position 9 becomes 5. A position on the low half of a pair
    // moves back to the pair's start.
    position = text_.CharacterStart(std::clamp(position, 0, text_.GetLength()));
    if (position != cursor_) {
        cursor_ = position;
        cursorAtLineEnd_ = false;
        Invalidate();
    }
}

bool MEdit::HasSelection() const
{
    MSynchronizationLocker locker = ReadLock();
    return selectionEnd_ >= 0;
}

void MEdit::GetSelection(int32_t& from, int32_t& to) const
{
    MSynchronizationLocker locker = ReadLock();
    from = to = -1;
    if (selectionEnd_ < 0)
        return;
    // Only the end is cut at the text; a start before 0 stays, and deleting or copying such a
    // range does nothing. A range that holds no character of the text selects nothing.
    // An end set inside a surrogate pair takes the whole pair.
    const int32_t first = text_.CharacterStart(std::min(anchor_, selectionEnd_));
    // The end is exclusive, so max - 1 is the last selected unit, widened by NextCharacter to the
    // end of its character. Example: anchor 4 and end 1 on "abcdef" give first 1 and last
    // NextCharacter(3) - 1 = 3, so units 1 to 3.
    const int32_t last
        = std::min(text_.NextCharacter(int32_t(std::max<int64_t>(anchor_, selectionEnd_) - 1)) - 1,
                   text_.GetLength() - 1);
    // first exceeds last when the range lies past the text end; then nothing is reported.
    if (first <= last && last >= 0) {
        from = first;
        to = last;
    }
}

void MEdit::SetSelection(int32_t anchor, int32_t end)
{
    MSynchronizationLocker locker = WriteLock();
    // Both ends at one place select nothing: the anchor stays for a following Shift-move.
    if (end == anchor)
        end = -1;
    // Only a real change repaints.
    if (anchor != anchor_ || end != selectionEnd_) {
        anchor_ = anchor;
        selectionEnd_ = end;
        Invalidate();
    }
}

void MEdit::ClearSelection()
{
    MSynchronizationLocker locker = WriteLock();
    // The edit repaints only if something was selected. The anchor moves to the cursor either way,
    // so the next Shift-move starts there.
    if (selectionEnd_ >= 0)
        Invalidate();
    selectionEnd_ = -1;
    anchor_ = cursor_;
}

void MEdit::ExtendSelectionToCursor() { SetSelection(anchor_, cursor_); }

void MEdit::CopySettingsTo(MEdit* other)
{
    MSynchronizationLocker locker = ReadLock();
    // SetText runs first, so its cursor clamp and selection clear happen before the raw fields
    // below overwrite them. Those fields are copied unclamped.
    other->SetText(text_);
    MSynchronizationLocker otherLocker = other->WriteLock();
    other->SetFont(GetFontId());
    other->cursor_ = cursor_;
    other->cursorAtLineEnd_ = cursorAtLineEnd_;
    other->anchor_ = anchor_;
    other->selectionEnd_ = selectionEnd_;
    other->maxLength_ = maxLength_;
    other->filter_ = filter_;
    other->showChar_ = showChar_;
    other->hint_ = hint_;
    other->rows_ = rows_;
    // The line flags go through their setters, so the other edit can rebuild its lines and scroll
    // bars.
    other->SetMultiLine(IsMultiLine());
    other->SetWrapLines(GetFlag(FlagWrapLines));
    other->SetCenterText(GetFlag(FlagCenterText));
    other->SetFlag(FlagClipboard, GetFlag(FlagClipboard));
    other->SetMinClientSizeX(GetMinClientSize().x);
    other->SetMinClientSizeY(GetMinClientSize().y);
}

MKeyboardControl* MEdit::CreateKeyboardControl(MControl* parent)
{
    // This keyboard types straight into this edit, not into a copy as OpenKeyboard does.
    auto* keyboard = new MKeyboardControl(parent, MString("Keyboard"), filter_, IsMultiLine());
    keyboard->SetTargetEdit(this);
    return keyboard;
}

void MEdit::DeleteSelection()
{
    MSynchronizationLocker locker = WriteLock();
    // With nothing selected, the selection state stays exactly as it was.
    if (selectionEnd_ < 0)
        return;
    int32_t from = 0;
    int32_t to = 0;
    GetSelection(from, to);
    if (from < 0) { // nothing selected, or a range starting before the text: the text stays
        ClearSelection();
        return;
    }
    // Removes to - from + 1 units; for example, from 2 to 4 removes three. No repaint or change
    // notice is sent here, as the callers do that.
    text_.Delete(from, to - from + 1);
    SetCursorPos(from);
    cursorAtLineEnd_ = false;
    ClearSelection();
    RebuildLines();
}

void MEdit::InsertChar(MChar c) { InsertText(MString(c)); }

void MEdit::InsertText(const MString& s)
{
    MSynchronizationLocker locker = WriteLock();
    // Any selection is replaced by the inserted text.
    DeleteSelection();
    text_.Insert(cursor_, s);
    // The cursor moves past the inserted units onto a character start. The anchor then follows, so
    // a later Shift-move starts at the end of the insertion.
    SetCursorPos(cursor_ + s.GetLength());
    anchor_ = cursor_;
    RebuildLines();
    EnsureCursorVisible();
    Invalidate();
    // PostChange marks a user edit, unlike SetText, which notifies nobody.
    PostChange();
}

void MEdit::Copy()
{
    MSynchronizationLocker locker = ReadLock();
    // With nothing selected, or in a masked edit, the clipboard is left as it was.
    if (selectionEnd_ < 0 || IsMasked())
        return;
    int32_t from = 0;
    int32_t to = 0;
    GetSelection(from, to);
    if (from < 0)
        return;
    // A clipboard failure shows an error box over this edit instead of propagating.
    try {
        MClipboard::SetText(text_.Mid(from, to - from + 1));
    } catch (const MException& e) {
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), 0x18), this);
    }
}

void MEdit::Paste()
{
    MSynchronizationLocker locker = WriteLock();
    MString s;
    try {
        s = MClipboard::ReadText();
    } catch (const MException& e) {
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), 0x18), this);
        return;
    }
    // A single-line edit blanks white space first. TypeableText then refuses any tab or newline
    // that is left.
    if (!IsMultiLine())
        s.BlankWhiteSpace();
    s = TypeableText(s, IsMultiLine());
    // KeepAccepted drops only the refused units, whereas TypeText refuses the whole typed text.
    if (filter_)
        s.KeepAccepted(*filter_);
    int32_t from = 0;
    int32_t to = 0;
    GetSelection(from, to);
    // The room is the limit minus the units that stay once the selection is replaced. Example: a
    // limit of 10 and a text of 8 with 2 selected give kept 6, so at most 4 units go in, cut back
    // to a character start.
    const int32_t kept = text_.GetLength() - (from >= 0 ? to - from + 1 : 0);
    s = s.Mid(0, s.CharacterStart(std::max(maxLength_ - kept, 0)));
    // A paste that inserts nothing leaves the text and its selection as they were.
    if (s.IsEmpty())
        return;
    // The selection is deleted only after the clipboard read and the trimming, so a failed or
    // empty paste deletes nothing.
    DeleteSelection();
    text_.Insert(cursor_, s);
    SetCursorPos(cursor_ + s.GetLength());
    anchor_ = cursor_;
    RebuildLines();
    Invalidate();
    PostChange();
}

std::array<MEdit::ContextEntry, 4> MEdit::GetContextEntries() const
{
    MSynchronizationLocker locker = ReadLock();
    const bool clipboard = GetFlag(FlagClipboard);
    const bool editable = !IsReadOnly();
    const bool selection = selectionEnd_ >= 0;
    // This order is the menu order. Copy is off when masked, matching Copy's own refusal. Cut and
    // Clear need no clipboard flag.
    return {{
        {ContextCopy, "Copy", MStdIcon::Clipboardcopy, selection && clipboard && !IsMasked()},
        {ContextPaste, "Paste", MStdIcon::Clipboardpaste, editable && clipboard},
        {ContextCut, "Cut", MStdIcon::Delete, editable && selection},
        {ContextClear, "Clear", MStdIcon::Eraser, editable && !text_.IsEmpty()},
    }};
}

void MEdit::OpenContextMenu()
{
    // Each call replaces the previous menu and releases it.
    contextMenu_ = std::make_unique<MMenu>(nullptr, MString());
    for (const ContextEntry& entry : GetContextEntries()) {
        auto* item = new MMenuItem(TranslateText(MString(entry.text)), entry.icon, entry.id);
        item->SetEnabled(entry.enabled);
        contextMenu_->AddItem(item);
    }
    contextMenu_->NotifyEvents[NotifyClosed].AddHandler(this, &MEdit::OnContextMenuClosed);
    contextMenu_->Popup(this);
}

bool MEdit::OnContextMenuClosed(MOnNotifyParams* params)
{
    // The sender check ignores close notices from any menu other than the current one.
    if (contextMenu_ && params->sender == contextMenu_.get())
        OnContextMenuChoice(contextMenu_->GetChosenIndex());
    return true;
}

void MEdit::OnContextMenuChoice(int32_t id)
{
    MSynchronizationLocker locker = WriteLock();
    switch (id) {
    case ContextCopy:
        Copy();
        break;
    case ContextPaste:
        Paste();
        break;
    // Cut is DeleteSelection plus the repaint and the change notice that DeleteSelection leaves
    // out.
    case ContextCut:
        DeleteSelection();
        ClearSelection();
        Invalidate();
        PostChange();
        break;
    case ContextClear:
        // SetText ignores the limit and the filter and notifies nobody, so the change is posted
        // here.
        SetText(MString());
        Invalidate();
        PostChange();
        break;
    // Other ids do nothing; this includes the negative index of a menu closed without a choice.
    default:
        break;
    }
}

void MEdit::OpenKeyboard()
{
    // Cleared first, so that no pointer into the old keyboard remains while keyboardWindow_ is
    // replaced below.
    keyboardEdit_ = nullptr;
    keyboardWindow_
        = std::make_unique<MKeyboardControl>(nullptr, MString("Keyboard"), filter_, IsMultiLine());
    MKeyboardControl* keyboard = keyboardWindow_.get();
    keyboard->SetControlType(int32_t(MControlType::Window));
    // The keyboard types into its own copy of this edit, made without a button. OnKeyboardClosed
    // copies that copy's state back here.
    keyboardEdit_ = new MEdit(keyboard, MString("Edit"), GetText(), false);
    CopySettingsTo(keyboardEdit_);
    keyboard->GetEditLayout()->AddControl(keyboardEdit_);
    keyboard->SetTargetEdit(keyboardEdit_);
    auto* close = new MButton(keyboard, MString("Close"), MButton::KindClose);
    close->SetTabStop(false);
    keyboard->GetButtonLayout()->AddControl(close);
    keyboard->InitializeWindow(this, MString("Keyboard"), true, MPoint(0, 0), MPoint(1, 1));
    keyboard->SetCaptionType(int32_t(MCaptionType::None));
    keyboard->SetAutoSaveState(false);
    keyboard->SetFlag26(false);
    keyboard->SetFlag62(true);
    keyboard->SetMoveToScreenCenter(false);
    keyboard->RecomputeSizes();
    keyboard->SetAutoDetectMinimalSize(false);
    // Centres the window horizontally on the edit, at the edit's top edge in screen coordinates.
    // Example: an edit 200 wide at screen x 100 and a keyboard 120 wide give x 140.
    // MoveWindowInsideScreen then keeps it on screen.
    const MPoint corner = ControlToScreen(MPoint(0, 0));
    keyboard->MoveWindowInsideScreen(MPoint(corner.x + GetWidth() / 2 - keyboard->GetWidth() / 2, corner.y));
    keyboard->NotifyEvents[NotifyClosed].AddHandler(this, &MEdit::OnKeyboardClosed);
    keyboardEdit_->SetFocus();
    keyboard->ShowPopup(this);
}

bool MEdit::OnKeyboardClick(MOnClickParams*)
{
    OpenKeyboard();
    return true;
}

bool MEdit::OnKeyboardClosed(MOnNotifyParams*)
{
    // Closing copies the whole state of the keyboard's edit back, text, cursor and selection
    // included. It posts one change for the session, even if nothing was typed.
    if (keyboardEdit_) {
        keyboardEdit_->CopySettingsTo(this);
        PostChange();
    }
    return true;
}

void MEdit::TypeCharacter(MChar c, MChar high)
{
    // A high surrogate is only remembered; nothing is typed until its low unit arrives with the
    // high one passed in.
    if (c.IsHighSurrogate()) {
        pendingHigh_ = c;
        return;
    }
    MString typed(c);
    char32_t code = c.Code();
    if (c.IsLowSurrogate()) {
        // A low surrogate with no high unit before it is dropped.
        if (high.IsNull())
            return;
        typed = MString(high);
        typed.AppendChar(c);
        code = MChar::CodePoint(high, c);
    }
    // false here means typing refuses tab and newline; only a multi-line paste keeps them.
    if (IsTypeable(code, false))
        TypeText(typed);
}

void MEdit::TypeText(const MString& typed)
{
    // The check counts units. For example, with a limit of 5 and 4 units present, a surrogate pair
    // is refused, since 4 + 2 > 5.
    if (IsReadOnly() || text_.GetLength() + typed.GetLength() > maxLength_)
        return;
    // One refused unit rejects the whole text. With a null filter, every unit passes.
    for (int32_t i = 0; i < typed.GetLength(); ++i)
        if (filter_ && !filter_->Accept(typed.GetChar(i)))
            return;
    InsertText(typed);
}
