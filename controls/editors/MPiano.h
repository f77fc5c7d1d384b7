#pragma once

#include "foundation/core/MValueLink.h"
#include "foundation/events/MEvent.h"
#include "ui/control/MControl.h"

#include <cstdint>

class MScrollBar;

// A piano keyboard of several octaves whose keys the mouse picks. Keys count
// in semitones from 0, the first key of the lowest octave. Besides the current
// key it shows a set of selected and a set of marked keys (one byte per key)
// when its owner attaches them; a click flips a key in the selected set when
// there is one, else makes it the current key. The keyboard scrolls
// horizontally with its scroll bar or the wheel.
class MPiano : public MControl {
public:
    enum Flag : int32_t { FlagOwnsSelected = 87, FlagOwnsMarked = 88, FlagScrollable = 89 };
    static constexpr int32_t KeysPerOctave = 12;

    MPiano(MControl* parent, const MString& name);
    ~MPiano() override;

    MPoint GetContentSize() override;
    uint8_t GetGrowAxes() override;
    void UpdateRectangles() override;
    void Paint(MDrawer& drawer) override;
    void Actualise() override;
    void GenerateDoc(MXMLItem& item) override;
    bool HasUsageHelp() override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;

    // Scrolling asks for a width of 1 and shows the scroll bar; without it the
    // piano asks for the whole keyboard and keeps its own offset.
    void SetScrollable(bool on);
    int32_t GetCurrentKey() const { return currentKey_.GetValue(); }
    // On a change repaints and scrolls the key into view; posts nothing.
    void SetCurrentKey(const MValueBinding<int32_t>& key);
    // Arrays of one byte per key; the piano deletes an owned one. Null
    // detaches; an array shorter than GetKeyCount() is refused (false) and
    // stays the caller's.
    bool SetSelectedKeys(uint8_t* keys, int32_t length, bool owned);
    bool SetMarkedKeys(uint8_t* keys, int32_t length, bool owned);
    const uint8_t* GetSelectedKeys() const { return selected_; }
    const uint8_t* GetMarkedKeys() const { return marked_; }

    int32_t GetScrollOffset() const;
    void SetScrollOffset(int32_t x);
    void UpdateScrollRange();
    void ScrollKeyIntoView(int32_t key);
    // Control coordinates; -1 for none.
    int32_t GetKeyAt(int32_t x, int32_t y);
    void ClickAt(int32_t x, int32_t y);

    int32_t GetOctaveWidth() const { return ScaleX(110); }
    int32_t GetKeyCount() const { return octaveCount_ * KeysPerOctave; }
    int32_t GetHoveredKey() const { return hoveredKey_; }
    MScrollBar* GetScrollBar() const { return scrollBar_; }

    // Posted after every left-button press on the piano, the piano as sender.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> ChangeEvent;

private:
    // A style colour unless an own colour with some alpha is set.
    struct ColorChoice {
        MStdColor styleColor;
        MColor own = MColor(0, 0, 0, 0);
        MColor Resolve(MDrawer& drawer) const;
    };
    struct Bands {
        int32_t upperEnd; // last row of the upper band
        int32_t keysEnd; // last row of the keys
    };
    Bands GetBands() const;
    bool HasScrollBar() const;
    int32_t GetTotalWidth() const { return GetOctaveWidth() * octaveCount_; }
    bool AttachKeys(uint8_t*& field, int32_t flag, uint8_t* keys, int32_t length, bool owned);
    void PaintKey(MDrawer& drawer, int32_t key, bool black, const MRect& upper, const MRect& lower);
    bool OnScrollBarNotify(MOnNotifyParams*);

    int32_t hoveredKey_ = -1;
    MScrollBar* scrollBar_ = nullptr;
    int32_t scrollOffset_ = 0;
    MValueBinding<int32_t> currentKey_ {int32_t(0)};
    int32_t labelOffset_ = -2;
    int32_t octaveCount_ = 10;
    uint8_t* selected_ = nullptr;
    uint8_t* marked_ = nullptr;
    ColorChoice selectedColor_ {MStdColor::Red};
    ColorChoice markedColor_ {MStdColor::Blue};
};
