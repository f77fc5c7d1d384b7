#pragma once

#include "controls/lists/MListBox.h"
#include "foundation/streams/MMemoryStream.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "tests/ui/control/ControlTestSupport.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace test {

// A row of a known measured height.
struct SizedItem : MListBoxItemBaseWithFeatures {
    SizedItem(const char* text, int32_t height) : text(text), height(height) {}
    MContent GetContent(uint8_t) const { return MContent(text, 0x18); }
    MString GetText() const { return text; }
    int32_t MeasureHeight(MControl*, int32_t, uint8_t) const { return height; }

    MString text;
    int32_t height;
};
using SizedList = MListBoxT<MList<SizedItem, MListOwnsItems>>;

// Counts the posted notifications of a list once they are delivered.
class ListCounter : public MEventTarget {
public:
    template <typename List>
    explicit ListCounter(List* list)
    {
        list->OnSelectionChanged.AddHandler(this, &ListCounter::Selection);
        list->OnScrolled.AddHandler(this, &ListCounter::Scrolled);
        list->OnItemActivated.AddHandler(this, &ListCounter::Activated);
        list->OnItemMoved.AddHandler(this, &ListCounter::Moved);
        list->OnDragEnded.AddHandler(this, &ListCounter::DragEnded);
    }
    bool Selection(MOnNotifyParams*) { return ++selection, true; }
    bool Scrolled(MOnNotifyParams*) { return ++scrolled, true; }
    bool Activated(MOnNotifyParams*) { return ++activated, true; }
    bool Moved(MOnNotifyParams*) { return ++moved, true; }
    bool DragEnded(MOnNotifyParams*) { return ++dragEnded, true; }

    int32_t selection = 0, scrolled = 0, activated = 0, moved = 0, dragEnded = 0;
};

inline void ParseElement(MXMLItem& item, const char* text)
{
    MMemoryStream stream(text, int32_t(std::strlen(text)));
    ASSERT_TRUE(item.LoadFromStream(stream)) << text;
}

// A list placed in a shown window so that its client rectangle is the given
// size (the scroll bar beside it); rows are added before the window shows.
class ListBoxTest : public ControlWindowTest {
protected:
    template <typename List = SizedList>
    List* MakeList(MPoint client, int32_t itemHeight)
    {
        // The scroll bar takes a strip of 12 pixels.
        style->minimalSizes[int32_t(MControlType::VScrollBar)] = MPoint(12, 12);
        window = MakeWindow("w", MPoint(1000, 800));
        auto* list = new List(window.get(), MString("list"));
        list->SetOverlayControl(true);
        list->SetItemHeight(itemHeight);
        PlaceAt(list, MPoint(10, 10), client);
        ShowWindow(window.get());
        // Widen by the scroll bar so that the client is the size asked for.
        const MRect got = list->GetClientRect();
        list->SetSize(MPoint(2 * client.x - got.GetWidth(), 2 * client.y - got.GetHeight()));
        window->Relayout();
        Pump();
        return list;
    }
    static void Fill(SizedList* list, std::initializer_list<int32_t> heights)
    {
        int32_t i = 0;
        for (int32_t h : heights)
            list->AddItem(new SizedItem(("row" + std::to_string(i++)).c_str(), h));
    }
    static void FillFixed(SizedList* list, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            list->AddItem(new SizedItem(("row" + std::to_string(i)).c_str(), 1));
    }
    // Input straight to the list, positions in control coordinates.
    template <typename List>
    static int32_t Key(List* list, int32_t key, uint8_t modifiers = 0, int32_t kind = MSystemEvent::KeyDown)
    {
        return list->OnSystemEvent(MSystemEvent::Key(kind, MPoint(), modifiers, key));
    }
    template <typename List>
    static int32_t Mouse(List* list, int32_t kind, MPoint point, uint8_t modifiers = 0)
    {
        return list->OnSystemEvent(MSystemEvent(kind, list->ControlToWindow(point), modifiers));
    }
    template <typename List>
    static int32_t Wheel(List* list, int32_t delta)
    {
        return list->OnSystemEvent(
            MSystemEvent::Wheel(MSystemEvent::MouseWheel, list->ControlToWindow(MPoint(5, 5)), 0, delta));
    }
    // A point inside row i (its rectangle's top left corner moved in by one).
    template <typename List>
    static MPoint Inside(List* list, int32_t i)
    {
        const MRect r = list->GetItemRect(i);
        return MPoint(r.x1 + 20, r.y1 + 1);
    }

    std::unique_ptr<MControl> window;
};

} // namespace test
