// The value control base's menus: the popup menu of all values and, for long
// lists of grouped names, a window menu of button rows. Members of
// MControlValue, defined beside the menu they build.

#include "controls/basic/MButton.h"
#include "controls/lists/MMenu.h"
#include "ui/control/MControlValue.h"
#include "ui/control/MWindow.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MValue.h"

#include <algorithm>
#include <string>

// The group label of a display text: the text up to the first space when it starts with an ASCII
// letter, else empty; "Arial Bold" gives "Arial", "Times" gives "Times" and "3D" gives "".
MString MValueMenuLabel(const MString& text)
{
    if (text.IsEmpty())
        return MString();
    const char16_t first = text.GetChar(0).Code();
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')))
        return MString();
    const int32_t blank = text.Find(MChar(u' '));
    return blank < 0 ? text : text.Mid(0, blank);
}

void MControlValue::ShowValueMenu()
{
    if (!IsEnumerable() || !GetFlag(FlagValueMenu))
        return;
    std::vector<MContent> items;
    std::vector<MString> labels;
    {
        // Contents and labels are copied under the read lock; the menu is shown after the lock is
        // released.
        MSynchronizationLocker locker = ReadLock();
        const int32_t n = value_->GetCount();
        for (int32_t i = 0; i < n; ++i) {
            items.push_back(value_->GetContentAtIndex(i));
            labels.push_back(MValueMenuLabel(items.back().GetDisplayText()));
        }
    }
    bool grouped = false;
    // The grouped menu is used only with at least 20 items and a run of five equal non-empty
    // labels; for example 25 fonts with "Arial" at positions 3 to 7.
    for (size_t i = 0; items.size() >= 20 && i + 5 <= labels.size() && !grouped; ++i)
        grouped = !labels[i].IsEmpty()
            && std::all_of(labels.begin() + i + 1, labels.begin() + i + 5,
                           [&](const MString& l) { return l == labels[i]; });
    if (grouped)
        ShowGroupedMenu(items);
    else
        ShowPopupMenu(items);
}

// Runs of equal non-empty labels each get their own group number, and single labels between runs
// share one; labels A A B C D D E give groups 0 0 1 1 2 2 3.
std::vector<int32_t> MValueMenuGroups(const std::vector<MString>& labels)
{
    const int32_t n = int32_t(labels.size());
    std::vector<int32_t> groups(labels.size(), 0);
    int32_t group = 0;
    int32_t run = 1;
    for (int32_t i = 1; i < n; ++i) {
        if (!labels[i].IsEmpty() && labels[i] == labels[i - 1]) {
            ++run;
        } else if (run > 0 || (i < n - 1 && labels[i] == labels[i + 1])) {
            ++group;
            run = 0;
        }
        groups[i] = group;
    }
    return groups;
}

void MControlValue::ShowGroupedMenu(const std::vector<MContent>& items)
{
    std::vector<MString> labels;
    for (const MContent& item : items)
        labels.push_back(MValueMenuLabel(item.GetDisplayText()));
    const std::vector<int32_t> groups = MValueMenuGroups(labels);

    auto menu = std::make_unique<MWindowMenu>(GetId() + MString("Menu"));
    MLayout* layout = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        // Each group starts a new row layout of buttons.
        if (i == 0 || groups[i] != groups[i - 1])
            layout = new MLayoutLeft(menu.get());
        auto* button = new MButton(menu.get(), MString::FromUTF8(std::to_string(i)), items[i]);
        // Button values are the index plus 100, so the third button returns 102 and chooses index
        // 2; results below 100 or beyond the items choose nothing.
        button->SetModalValue(MModalValue(int32_t(i) + 100));
        layout->AddControl(button);
    }
    const int32_t result = menu->ShowAtMouse(this);
    if (result >= 100 && result - 100 < int32_t(items.size()))
        ChooseIndex(result - 100);
}

void MControlValue::ShowPopupMenu(const std::vector<MContent>& items)
{
    auto menu = std::make_unique<MMenu>(this, GetId() + MString("Menu"));
    for (size_t i = 0; i < items.size(); ++i)
        menu->AddItem(new MMenuItem(items[i], int32_t(i)));
    if (const int32_t columns = value_->GetMenuColumns(); columns > 0)
        menu->SetColumnCount(columns);
    menu->NotifyEvents[NotifyClosed].AddHandler(this, &MControlValue::OnValueMenuClosed);
    // The menu is kept in valueMenu_ so it outlives this call; the choice is applied when its
    // closing notification arrives.
    valueMenu_ = std::move(menu);
    GetValueMenu()->Popup(this);
}

bool MControlValue::OnValueMenuClosed(MOnNotifyParams* params)
{
    // Closings from any menu other than the current one are ignored, and a negative index means
    // nothing was chosen.
    if (!valueMenu_ || params->sender != valueMenu_.get())
        return true;
    if (const int32_t chosen = GetValueMenu()->GetChosenIndex(); chosen >= 0)
        ChooseIndex(chosen);
    return true;
}

MMenu* MControlValue::GetValueMenu() const { return static_cast<MMenu*>(valueMenu_.get()); }
