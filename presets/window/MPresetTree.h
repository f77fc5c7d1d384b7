#pragma once

// The folder tree's item of the preset window. Included by MPresetWindow.h.

#include "controls/lists/MListBoxBase.h"
#include "foundation/containers/MTreeNode.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MStdIds.h"
#include "presets/manager/MPresetManagerT.h"
#include "ui/value/MContent.h"

// One preset folder: its "Directory" element and name, or the document's
// root (no name, shown as "Default" in italics). The name is the item's key
// in the saved window state.
template <typename Owner>
class MPresetManagerT<Owner>::PresetTree : public MTreeNode<PresetTree>, public MListBoxItemBaseWithFeatures {
public:
    PresetTree() : MListBoxItemBaseWithFeatures(Enabled | Open | HasCheck) {}
    PresetTree(const MString& caption, MXMLItem* node) : PresetTree()
    {
        this->caption = caption;
        this->node = node;
    }

    // Takes the folder element and adds an item per sub-folder, recursively;
    // the randomizer folders are left out with all they hold. A folder
    // without "Name" throws.
    void PresetFolderTreeFill(MXMLItem* element)
    {
        node = element;
        for (int32_t i = 0; i < element->GetChildCount(); ++i) {
            MXMLItem* folder = element->GetChild(i);
            if (folder->GetName() != MString("Directory"))
                continue;
            const MString name = folder->GetAttribute(MString("Name"));
            if (name == MString("Randomizer") || name == MString("Randomizer Multi"))
                continue;
            auto* item = new PresetTree(name, nullptr);
            this->AddChild(item);
            item->PresetFolderTreeFill(folder);
        }
    }

    // This item or a descendant standing for the element (depth first), or null.
    PresetTree* FindItem(const MXMLItem* element)
    {
        if (node == element)
            return this;
        for (int32_t i = 0; i < this->GetChildCount(); ++i)
            if (PresetTree* found = this->GetChild(i)->FindItem(element))
                return found;
        return nullptr;
    }

    // The operations the tree template calls.
    PresetTree* GetLastChild() const
    {
        return this->GetChildCount() ? this->GetChild(this->GetChildCount() - 1) : nullptr;
    }
    bool HasNoChildren() const { return this->GetChildCount() == 0; }
    bool CanWalkChildren() const { return true; }
    bool IsDescendantOf(const PresetTree* item) const
    {
        for (const PresetTree* p = this->GetParent(); p; p = p->GetParent())
            if (p == item)
                return true;
        return false;
    }
    MContent GetCaption() const
    {
        if (this->GetParent())
            return MContent(caption, 0x18);
        MContent root(TranslateText(MString("Default")), 0x18);
        root.SetFont(int32_t(MStdFont::Italic));
        return root;
    }
    MString GetText() const { return caption; }

    MString caption;
    MXMLItem* node = nullptr; // not owned
};
