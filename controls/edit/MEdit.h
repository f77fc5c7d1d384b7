#pragma once

#include "foundation/text/MCharFilter.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "ui/control/MControl.h"
#include "ui/window/MTimer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class MButton;
class MKeyboardControl;
class MMenu;
class MScrollBar;

// One display line of a multi-line edit: the characters start .. start + length - 1.
struct MEditLine {
    int32_t start = 0;
    int32_t length = 0;
    bool operator==(const MEditLine&) const = default;
};

// The text field: one line or many, a caret that blinks on the timer, keyboard
// and mouse selection, a maximum length, an input filter, a mask character,
// the clipboard, a context menu and an optional button that opens the
// on-screen keyboard. User edits post the change notification; code that sets
// the text, cursor or selection notifies nobody. A multi-line edit re-wraps
// its whole text on every change and layout pass (MEditLayout.cpp).
class MEdit : public MControl, public MTimer {
public:
    enum EditFlag : int32_t {
        FlagWrapLines = 87,
        FlagReadOnly = 88,
        FlagMultiLine = 89,
        FlagCenterText = 90,
        FlagClipboard = 91
    };
    enum ContextEntryId : int32_t { ContextCopy, ContextPaste, ContextCut, ContextClear };
    struct ContextEntry {
        int32_t id;
        const char* text;
        MStdIcon icon;
        bool enabled;
    };

    MEdit(MControl* parent, const MString& name, const MString& text, bool withKeyboardButton);
    ~MEdit() override;

    void LoadXmlAttributes(MXMLItem& item) override;
    MPoint GetContentSize() override;
    uint8_t GetGrowAxes() override;
    void UpdateRectangles() override;
    void Paint(MDrawer& drawer) override;
    void GenerateDoc(MXMLItem& item) override;
    bool HasUsageHelp() override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    // An editable multi-line edit: Enter starts a new line.
    bool TakesEnterKey() override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;
    // A masked edit writes no text and restores none: the secret stays out of the state file.
    bool SaveState(MXMLItem& item) override;
    void LoadState(MXMLItem& item) override;
    // The caret blink.
    void OnTimer() override;
    // The rectangle of the client rectangle in which the text lies.
    virtual MRect GetTextArea(MRect clientRect);

    void SetWrapLines(bool on);
    void SetMultiLine(bool on);
    void SetReadOnly(bool on);
    void SetCenterText(bool on);
    bool IsMultiLine() const { return GetFlag(FlagMultiLine); }
    bool IsReadOnly() const { return GetFlag(FlagReadOnly); }
    // A negative limit counts as 0. A longer text is cut to it.
    void SetMaxLength(int32_t length);
    int32_t GetMaxLength() const;
    void SetFilter(const MCharFilter::Interface* filter);
    const MCharFilter::Interface* GetFilter() const { return filter_; }
    void SetShowChar(MChar c) { showChar_ = c; }
    void SetPasswordChar() { showChar_ = MChar(u'\u25CF'); }
    bool IsMasked() const { return showChar_.Code() != 0 && !IsMultiLine(); }
    MString& GetHint() { return hint_; }
    void SetRows(int32_t rows) { rows_ = rows; }

    MString GetText() const;
    // The text as painted: masked in a single-line edit with a mask character.
    MString GetDisplayText() const;
    // Ignores the maximum length and the filter, and notifies nobody.
    void SetText(const MString& text);
    int32_t GetCursorPos() const;
    void SetCursorPos(int32_t position);
    bool HasSelection() const;
    // The inclusive range of selected characters, its end cut at the text; -1, -1 when none is
    // selected. A start before 0 is kept: such a range is neither deleted nor copied.
    void GetSelection(int32_t& from, int32_t& to) const;
    // An end equal to the anchor is no selection.
    void SetSelection(int32_t anchor, int32_t end);
    void SelectAll() { SetSelection(0, 2147483647); }
    void ClearSelection();
    void ExtendSelectionToCursor();
    int32_t GetAnchor() const { return anchor_; }
    void CopySettingsTo(MEdit* other);
    // An embedded keyboard that types into this edit; the caller places it.
    MKeyboardControl* CreateKeyboardControl(MControl* parent);

    void DeleteSelection();
    void InsertChar(MChar c);
    // Masked edits copy nothing.
    void Copy();
    void Paste();

    // The context menu's entries as they stand now, and the action of a chosen entry's id.
    std::array<ContextEntry, 4> GetContextEntries() const;
    void OnContextMenuChoice(int32_t id);
    // The last context menu opened, or null.
    MMenu* GetContextMenu() const { return contextMenu_.get(); }

    void OpenKeyboard();
    MKeyboardControl* GetKeyboardWindow() const { return keyboardWindow_.get(); }
    MEdit* GetKeyboardEdit() const { return keyboardEdit_; }
    MButton* GetKeyboardButton() const { return keyboardButton_; }
    MScrollBar* GetVScrollBar() const { return vScrollBar_; }
    MScrollBar* GetHScrollBar() const { return hScrollBar_; }

    // Multi-line layout, scrolling, hit test and caret (MEditLayout.cpp).
    void RebuildLines();
    void UpdateScrollBars();
    void EnsureCursorVisible();
    void SetScrollX(int32_t x);
    int32_t GetScrollX() const { return scrollX_; }
    int32_t GetFirstLine() const { return firstLine_; }
    int32_t GetVisibleLines() const { return visibleLines_; }
    const std::vector<MEditLine>& GetLines() const { return lines_; }
    // The cursor's line; -1 with an empty line table. Where a word broken for want of room makes the
    // end of one line the start of the next, the position is on the lower line unless the cursor was
    // put at the upper line's end (End, a click past that end, Up or Down onto it).
    int32_t GetCursorLine() const;
    // The character index at a point in control coordinates.
    int32_t GetCharIndexAt(int32_t x, int32_t y);
    void StartCaretBlink();
    void StopCaretBlink();
    bool IsCaretShown() const { return caretShown_ != 0; }

    // Posted on Enter in an editable single-line edit.
    NotifyEventType EnterEvent;

private:
    // The client rectangle less the strips of the visible scroll bars and keyboard button.
    MRect TextArea();
    // The centring offset of a line's width in the area (0 unless centred).
    int32_t CentreOffset(MFont* font, const MString& s, int32_t from, int32_t count, MRect area);
    // A cursor position, and whether it stands at the end of the line above (see GetCursorLine).
    struct LinePosition {
        int32_t position;
        bool atLineEnd;
    };
    // The position after the first count characters of a line, kept on that line.
    LinePosition PositionOnLine(int32_t line, int32_t count) const;
    LinePosition HitTest(int32_t x, int32_t y);
    // Sets a flag that decides the line breaks; a change rebuilds the lines of a laid-out edit.
    void SetLineFlag(int32_t flag, bool on);
    void Move(int32_t cursor, bool shift, bool atLineEnd = false);
    void MoveToLine(int32_t line);
    void EditingTail();
    // Inserts at the cursor in place of the selection; the caller checks the limit and the filter.
    void InsertText(const MString& s);
    // A typed unit: a high surrogate waits for its low one (high, the unit typed just before), and
    // the pair goes in whole or not at all. No control character and no noncharacter is typed.
    void TypeCharacter(MChar c, MChar high);
    // Typed text goes in whole or not at all: not into a read-only edit, not past the limit, and only
    // when the filter accepts each of its units.
    void TypeText(const MString& typed);
    void SelectWordAt(int32_t index);
    int32_t OnKeyDown(const MSystemEvent& event);
    int32_t OnKeyUp(const MSystemEvent& event);
    // A new pop-up menu of the entries at the mouse pointer; its end comes back through OnContextMenuClosed.
    void OpenContextMenu();
    bool OnContextMenuClosed(MOnNotifyParams* params);
    bool OnScrollBarNotify(MOnNotifyParams* params);
    bool OnKeyboardClick(MOnClickParams* params);
    bool OnKeyboardClosed(MOnNotifyParams* params);
    void PaintMultiLine(MDrawer& drawer, MFont* font, const MString& s, MRect area);
    void PaintSingleLine(MDrawer& drawer, MFont* font, const MString& s, MRect area);

    std::vector<MEditLine> lines_;
    int32_t cursor_ = 0;
    // The cursor stands at the end of the line above the one that starts at its position.
    bool cursorAtLineEnd_ = false;
    int32_t scrollX_ = 0;
    int32_t firstLine_ = 0;
    int32_t visibleLines_ = 1;
    int32_t contentWidth_ = 0;
    int32_t caretShown_ = 0;
    MString text_;
    int32_t anchor_ = 0;
    int32_t selectionEnd_ = -1;
    MScrollBar* vScrollBar_ = nullptr;
    MScrollBar* hScrollBar_ = nullptr;
    int32_t maxLength_ = 2147483647;
    const MCharFilter::Interface* filter_ = &MCharFilter::AllFilter();
    MChar showChar_;
    MString hint_;
    int32_t rows_ = 1;
    MAlphaMask keyboardIcon_;
    MButton* keyboardButton_ = nullptr;
    std::unique_ptr<MMenu> contextMenu_;
    std::unique_ptr<MKeyboardControl> keyboardWindow_;
    MEdit* keyboardEdit_ = nullptr;
    MChar pendingHigh_;
};

// The edit switched to multi-line by its constructor.
class MMultiLineEdit : public MEdit {
public:
    MMultiLineEdit(MControl* parent, const MString& name, const MString& text, bool withKeyboardButton);
};
