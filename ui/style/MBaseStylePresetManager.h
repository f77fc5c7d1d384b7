#pragma once

#include "presets/manager/MPresetManagerT.h"

#include <cstdint>
#include <vector>

class MBaseStyle;
class MContent;
class MControl;
class MXMLItem;

// The owner side of a style's colour schemes: a preset is the four main
// colours ("MainColor0" to "MainColor3", RRGGBBAA) and "InvertColors".
class MBaseStylePresetManagerBase : public MObject {
public:
    MBaseStyle* GetOwnerStyle() const { return style_; }
    void SetOwnerStyle(MBaseStyle* style) { style_ = style; }

    bool StorePreset(MXMLItem* preset, int32_t presetCount = 0, MControl* parent = nullptr,
                     bool skipDialog = false);
    // Stores the colours and the switch in the style; the style is not parsed
    // again (the preset-applied notification's handlers do that).
    bool LoadPreset(MXMLItem* preset, int32_t unused);
    // Four cells side by side in the preset's main colours, owned by the content.
    bool GetPresetPreview(MXMLItem* preset, MContent& content);
    // Appends an entry per top-level preset of the document, in order, while
    // fewer than maximum are listed: the preset's name (one line) with the
    // preview of its colours, read from the decoded preset when it is stored
    // compressed; a preset that cannot be decoded previews blank.
    void FillPresetEntries(MXMLItem& document, std::vector<MContent>& entries, int32_t maximum);
    // The top-level preset at the position among the document's presets;
    // beyond the last, "Preset hasn't been found.". It may be compressed.
    static MXMLItem& GetPresetAt(MXMLItem& document, int32_t position);

private:
    MBaseStyle* style_ = nullptr;
    int32_t cellWidth_ = 24;
    int32_t cellHeight_ = 24;
};

// The colour-scheme presets of a style, kept per style in
// "StyleSettings_<name>presets.xml". Set the owner style before any preset operation.
class MBaseStylePresetManager : public MPresetManagerT<MBaseStylePresetManagerBase>,
                                public MBaseStylePresetManagerBase {
public:
    // Bound to itself with the id "StyleSettings".
    MBaseStylePresetManager();
    ~MBaseStylePresetManager() override;

    // The presets of the named style from now on.
    void SetStyleName(const MString& name);
    // The preset file's document; false, with the document empty, when the
    // file is missing or unreadable.
    bool LoadPresetDocument(MXMLItem& document) const;
};
