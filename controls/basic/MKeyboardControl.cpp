/*
 * Builds an on-screen keyboard from nested containers and layouts: letter rows, a number block and
 * a column of special keys. When letters or all the special classes are allowed, it adds a
 * collapsed right panel with caps modes and symbol keys. Every key is a button with its code in a
 * slot. A click goes to OnCharKey, which applies the caps rules and sends a character event, or to
 * OnSpecialKey, which sends a key-down and key-up pair. Both do nothing until SetTargetEdit has
 * supplied a target.
 */
#include "controls/basic/MKeyboardControl.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MCollapsableContainer.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MSpacer.h"
#include "controls/edit/MEdit.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"

#include <cstdlib>
#include <vector>

namespace {

// Bits of the filter's class byte; they decide which key groups are built.
enum CharClass : uint8_t { Letters = 1, Digits = 2, SignsAndSpace = 4, HexLetters = 8, Symbols = 16 };
// Every class except HexLetters; used when there is no filter.
constexpr uint8_t AllClasses = 0x17;
constexpr int32_t KeyTag = 0;
constexpr int32_t CentredText = 0x18;

// A mask in the MASK format, "MASK", width, height, two unused words, then
// the coverage of the pixels for which the shape answers true.
template <typename Shape>
std::vector<uint8_t> MakeMask(int32_t width, int32_t height, Shape shape)
{
    // Width and height each go into one byte, so this header holds sizes only up to 255.
    std::vector<uint8_t> bytes
        = {'M', 'A', 'S', 'K', uint8_t(width), 0, 0, 0, uint8_t(height), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Row by row, one byte per pixel: 255 where the shape is set, 0 elsewhere.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bytes.push_back(shape(x, y) ? 255 : 0);
    return bytes;
}

void LoadMask(MAlphaMask& mask, const std::vector<uint8_t>& bytes)
{
    mask.LoadFromMemory(bytes.data(), int32_t(bytes.size()));
}

// 24 by 12: a left-pointing arrowhead on a horizontal stem whose right end rises as a vertical bar.
bool EnterShape(int32_t x, int32_t y)
{
    // The head widens by one row above and below per column: x = 1 covers only y = 8, and x = 5
    // covers y = 4 up to the mask's last row.
    const bool head = x >= 1 && x <= 5 && std::abs(y - 8) <= x - 1;
    const bool stem = y >= 7 && y <= 9 && x >= 5 && x <= 21;
    const bool bar = x >= 19 && x <= 21 && y >= 1 && y <= 9;
    return head || stem || bar;
}

// 20 by 5: a left-pointing arrow.
bool BackspaceShape(int32_t x, int32_t y)
{
    // x / 2 widens the head every second column: x = 0 and 1 cover y = 2, and x = 4 covers y = 0
    // to 4.
    const bool head = x <= 4 && std::abs(y - 2) <= x / 2;
    const bool stem = y == 2 && x >= 2 && x <= 19;
    return head || stem;
}

} // namespace

MKeyboardControl::MKeyboardControl(MControl* parent, const MString& name,
                                   const MCharFilter::Interface* filter, bool withTabAndEnter)
    : MControl(parent, name)
{
    SetControlType(int32_t(MControlType::Empty));
    editLayout_ = new MLayoutTop(this);
    buttonLayout_ = new MLayoutBottom(this);
    MLayout* keys = new MLayoutHorizontal(this);
    LoadMask(enterIcon_, MakeMask(24, 12, EnterShape));
    LoadMask(backspaceIcon_, MakeMask(20, 5, BackspaceShape));
    const uint8_t classes = filter ? filter->GetClasses().GetByte() : AllClasses;
    // HexLetters alone is enough to build the letter block; the filter then disables the keys it
    // rejects.
    const bool letters = classes & (Letters | HexLetters);
    // The symbol panel is built only when digits, signs and space, and symbols are all allowed.
    const bool specials
        = (classes & (Digits | SignsAndSpace | Symbols)) == (Digits | SignsAndSpace | Symbols);

    if (letters) {
        auto* panel = new MContainer(this, MString("Letters"));
        panel->SetLayoutRatioX(10);
        keys->AddControl(panel);
        new MLayoutVertical(panel);
        // The lower rows are inset further, by 10/10 and then 20/30 pixels, which staggers them.
        AddButtonLine(panel, "QWERTYUIOP", filter, 0, 0);
        AddButtonLine(panel, "ASDFGHJKL", filter, 10, 10);
        AddButtonLine(panel, "ZXCVBNM", filter, 20, 30);
        auto* spaceRow = new MContainer(panel, MString("SpacebarContainer"));
        panel->GetCurrentLayout()->AddControl(spaceRow);
        // The spacebar is inset 30 pixels on the left and 40 on the right.
        new MLayoutOccupyBorder(spaceRow, 30, 0, 40, 0);
        MButton* space = AddKey(spaceRow, MContent(MString(), CentredText), 32, false);
        space->SetId(MString("Spacebar"));
        spaceRow->SetLayout(space);
        keys->AddControl(new MSpacer(this, MString("spacer"), MPoint(8, 8)));
    }
    if (classes & Digits) {
        auto* panel = new MContainer(this, MString("Numbers"));
        panel->SetLayoutRatioX(3);
        keys->AddControl(panel);
        new MLayoutVertical(panel);
        for (const char* row : {"789", "456", "123", ".0-"})
            AddButtonLine(panel, row, filter, 0, 0);
        // On its own, the number block gets at least 150 pixels of width.
        if (!letters)
            panel->SetMinClientSizeX(150);
    }
    keys->AddControl(new MSpacer(this, MString("spacer"), MPoint(8, 8)));
    auto* special = new MContainer(this, MString("SpecKeys2"));
    special->SetLayoutRatioX(0);
    keys->AddControl(special);
    MLayout* specialColumn = new MLayoutVertical(special);
    // Special keys stack in one column and go to OnSpecialKey with their code.
    const auto specialKey = [&](const char* id, const MContent& content, int32_t code) {
        MButton* key = AddKey(special, content, code, true);
        key->SetId(MString(id));
        specialColumn->AddControl(key);
    };
    specialKey("BackSpace", MContent(MString("Backspace"), &backspaceIcon_), 8);
    specialKey("Delete", MContent(MString("Delete"), CentredText), 46);
    if (withTabAndEnter) {
        specialKey("Tab", MContent(MString("Tab"), CentredText), 9);
        specialKey("Enter", MContent(MString("Enter"), &enterIcon_), 13);
    }

    // With neither letters nor the full set of special classes, no right panel is built.
    if (!letters && !specials)
        return;
    keys->AddControl(new MSpacer(this, MString("spacer"), MPoint(8, 8)));
    auto* right = new MCollapsableContainer(this, MString("RightPanel"));
    // The right panel starts collapsed; its state lives in the link's own byte, not in a member.
    right->SetCollapsed(MValueLink(uint8_t(1)));
    right->SetLayoutRatioX(0);
    keys->AddControl(right);
    MContainer* inner = right->GetContainer();
    MLayout* row = new MLayoutHorizontal(inner);
    if (letters) {
        auto* caps = new MContainer(inner, MString("SpecKeys1"));
        caps->SetLayoutRatioX(0);
        row->AddControl(caps);
        MLayout* column = new MLayoutVertical(caps);
        column->AddControl(new MContainer(caps, MString("Filler")));
        // Each box is bound to its link and joins capsGroup_; the Disabled box's link holds its
        // own byte, starting at 0.
        const auto capsBox = [&](const char* id, const char* text, const MValueLink& state) {
            auto* box = new MCheckBox(caps, MString(id), state, MContent(MString(text), CentredText));
            box->SetTabStop(false);
            column->AddControl(box);
            capsGroup_.Add(box);
        };
        capsBox("AutoCapsLock", " Auto Caps ", MValueLink(&autoCaps_));
        capsBox("CapsLock", " Caps Lock ", MValueLink(&capsLock_));
        capsBox("NoCapsLock", " Disabled ", MValueLink(uint8_t(0)));
    }
    if (specials) {
        auto* symbols = new MContainer(inner, MString("SpecChar"));
        symbols->SetLayoutRatioX(0);
        row->AddControl(symbols);
        new MLayoutVertical(symbols);
        for (const char* keysRow : {"+-/*=", ".,!?:", "`@#$%", "<>()~"})
            AddButtonLine(symbols, keysRow, filter, 0, 0);
    }
}

MKeyboardControl::~MKeyboardControl() = default;

MButton* MKeyboardControl::AddKey(MControl* parent, const MContent& content, int32_t code, bool special)
{
    auto* key = new MButton(parent, MString("Key"), content);
    key->SetTabStop(false);
    // The code is stored as a plain integer under KeyTag, and the click handlers read it back.
    key->GetSlots().Set(KeyTag, MTaggedHolder::Plain(uintptr_t(uint32_t(code))));
    key->ClickedEvent.AddHandler(this,
                                 special ? &MKeyboardControl::OnSpecialKey : &MKeyboardControl::OnCharKey);
    return key;
}

void MKeyboardControl::AddButtonLine(MControl* parent, const char* keys, const MCharFilter::Interface* filter,
                                     int32_t left, int32_t right)
{
    auto* line = new MContainer(parent, MString("ButtonLine"));
    parent->GetCurrentLayout()->AddControl(line);
    new MLayoutOccupyBorder(line, left, 0, right, 0);
    MLayout* row = new MLayoutHorizontal(line);
    for (const char* k = keys; *k; ++k) {
        // Each byte of the row string becomes one key whose code, id and label are that character.
        const MChar c = MChar::FromSignedByte(*k);
        MButton* key = AddKey(line, MContent(MString(c), CentredText), c.ToInt(), false);
        key->SetId(MString(c));
        key->SetFont(int32_t(MStdFont::Large1));
        row->AddControl(key);
        // Keys the filter rejects are disabled rather than left out.
        if (filter && !filter->Accept(c))
            key->SetEnabled(false);
    }
}

MChar MKeyboardControl::ApplyCaps(MChar key) const
{
    // Without auto caps or a target, Caps Lock keeps the upper-case key character; otherwise the
    // character is lowered.
    if (!autoCaps_ || !targetEdit_)
        return capsLock_ ? key : key.ToLowerAscii();
    const MString text = targetEdit_->GetText();
    int32_t from = 0;
    int32_t to = 0;
    targetEdit_->GetSelection(from, to);
    // A key replaces the range that the edit deletes; without one it goes in at the cursor.
    const int32_t position = from >= 0 ? from - 1 : targetEdit_->GetCursorPos();
    // Scans backwards from the insertion point. An ASCII letter or digit found first means
    // mid-sentence, so the key is lowered. A '.', '!' or '?' found first, or reaching the start of
    // the text, keeps it upper case. Example: "Hi. " with the cursor at 4 starts at index 3, skips
    // the space, stops at '.' and returns upper case.
    for (int32_t p = std::min(position, text.GetLength() - 1); p >= 0; --p) {
        const MChar c = text.GetChar(p);
        if (c.Code() < 128 && c.IsLetterOrDigit())
            return key.ToLowerAscii();
        if (c == MChar(u'.') || c == MChar(u'!') || c == MChar(u'?'))
            break;
    }
    return key;
}

bool MKeyboardControl::OnCharKey(MOnClickParams* params)
{
    auto* key = dynamic_cast<MControl*>(params->sender);
    if (!key)
        return true;
    const MChar c = ApplyCaps(MChar(int(key->GetSlots().Get(KeyTag).GetValue())));
    // The mouse position and button bits go along as the event's position and modifiers.
    if (targetEdit_)
        targetEdit_->OnSystemEvent(MSystemEvent::Char(GetMousePosition(), GetMouseButtons().bits, c.Code()));
    return true;
}

bool MKeyboardControl::OnSpecialKey(MOnClickParams* params)
{
    auto* key = dynamic_cast<MControl*>(params->sender);
    if (!key)
        return true;
    const int32_t code = int32_t(key->GetSlots().Get(KeyTag).GetValue());
    // Tab is sent with Control added to the modifiers.
    uint8_t modifiers = GetMouseButtons().bits;
    if (code == 9)
        modifiers |= MKeyModifiers::Control;
    if (!targetEdit_)
        return true;
    // A full press: key-down, then key-up, with the same code and modifiers.
    targetEdit_->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, GetMousePosition(), modifiers, code));
    targetEdit_->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyUp, GetMousePosition(), modifiers, code));
    return true;
}
