#pragma once

#include "controls/basic/MCheckBox.h"
#include "controls/lists/MListBoxT.h"
#include "graphics/stml/MSTML.h"
#include "setup/wizard/MSetupPage.h"
#include "ui/control/MControlContent.h"

#include <memory>

// A list row shown as an STML document, made on first use and held from
// then on; as high as the document needs for the row width.
template <int32_t Variant>
class MSTMLListBoxItem : public MListBoxItemBaseWithFeatures {
public:
    virtual ~MSTMLListBoxItem() = default;

    virtual std::unique_ptr<MSTML> CreateSTML(MControl* control, bool highlighted) const = 0;

    // A copy sharing the held document.
    MContent GetContent(uint8_t state) const
    {
        if (!content_)
            content_ = std::make_unique<MContent>(CreateSTML(nullptr, state & 1));
        return *content_;
    }
    MString GetText() const { return GetContent(0).GetText(); }
    int32_t MeasureHeight(MControl* control, int32_t width, uint8_t state) const
    {
        return MComputeContentHeight(control, GetContent(state), width);
    }

private:
    mutable std::unique_ptr<MContent> content_;
};

// One optional component: the files and copy elements sharing its name.
class MComponentListBoxItem : public MSTMLListBoxItem<0> {
public:
    MComponentListBoxItem(MXMLItem& first, const MString& name);

    // The bold name over the first element's description.
    std::unique_ptr<MSTML> CreateSTML(MControl* control, bool highlighted) const override;

    MList<MXMLItem*> elements;
    MString name;
    MString description;
};

template <>
struct MListBoxItemTraits<MComponentListBoxItem> {
    static constexpr bool saveRows = false;
};

using MComponentListBox = MListBoxT<MList<MComponentListBoxItem, MListOwnsItems>>;

// The optional components with their ticks: up to eight as check boxes
// "CheckBox0", "CheckBox1", ..., more as a list with a check box on each
// row. Arriving forward resets the ticks to the chosen configuration's;
// "Next >" writes them into "enabled" of each component's elements.
// Skipped when the configuration has "setup" 0.
class MComponentSetupPage : public MSetupPage {
public:
    static constexpr int32_t MaxBoxes = 8;

    // A copy without "name" under a files element without one throws.
    MComponentSetupPage(MSetupWindow* window, const MString& name);

    // Decides a files or copy element, or adds it to its component.
    void AddComponents(MXMLItem& element);
    void ApplyConfiguration();

    int32_t SkipPage(int32_t direction) override;
    int32_t OnNext() override;

    MComponentListBox* GetList() const { return list_; }
    const MList<MCheckBox*>& GetBoxes() const { return boxes_; }
    bool IsTicked(int32_t component) const;

private:
    void SetTicked(int32_t component, bool ticked);

    MComponentListBox* list_ = nullptr;
    MList<MCheckBox*> boxes_;
};
