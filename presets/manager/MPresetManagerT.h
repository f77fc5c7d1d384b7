#pragma once

#include "foundation/core/MException.h"
#include "foundation/system/MClipboard.h"
#include "foundation/system/MDateTime.h"
#include "foundation/system/MRandom.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLSerializer.h"
#include "presets/files/MPresetManagerBase.h"
#include "presets/manager/MPresetsButtonDisplay.h"
#include "presets/randomizer/MPresetRandomizer.h"
#include "ui/control/MCaptionButton.h"
#include "ui/control/MWindow.h"
#include "ui/value/MContent.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

// The current preset: its name and identifier, both empty when no stored
// preset is current.
struct MCurrentPreset {
    MString name;
    MString id;

    void Clear()
    {
        name.Clear();
        id.Clear();
    }
};

// The preset manager of one owner: named, foldered presets of the owner's
// settings in the owner's preset file, stepping through them, random presets,
// the randomizer, clipboard copy and paste and the online exchange. The owner
// (an MObject) supplies its two routines:
//     bool StorePreset(MXMLItem* preset, int32_t presetCount, MControl* parent, bool skipDialog);
//     bool LoadPreset(MXMLItem* preset, int32_t unused);
// and, when a random draw needs a step of its own afterwards, void Randomize().
// An owner may hold its manager or derive from it.
// Owners that never ask for a name may ignore the arguments after the preset.
// Every operation runs on the GUI thread and reads the preset file anew.
template <typename Owner>
class MPresetManagerT : public MPresetManagerBase {
public:
    using NotifyEvent = MEvent<MOnNotifyParams, MHandlerNoAdditionals>;
    using CaptionClickParams = MOnItemParams<MCaptionButton*>;

    // The folder tree's item, the preset window and the presets caption
    // button (presets/window and presets/manager/MPresetCaptionButton.h).
    class PresetTree;
    class PresetWindow;
    class MPresetManagerCaptionButton;

    MPresetManagerT() = default;
    ~MPresetManagerT() override = default;
    MPresetManagerT(const MPresetManagerT&) = delete;
    MPresetManagerT& operator=(const MPresetManagerT&) = delete;

    // A new id forgets the current preset; the same id keeps it. The bound
    // control (null for most owners) is laid out again after every applied preset.
    void SetOwnerAndId(Owner* owner, const MString& id, MControl* boundControl = nullptr)
    {
        owner_ = owner;
        boundControl_ = boundControl;
        if (id != id_) {
            id_ = id;
            current_->Clear();
        }
    }
    Owner* GetOwner() const { return owner_; }
    const MCurrentPreset& GetCurrentPreset() const { return *current_; }

    // An empty address (the default) never exchanges.
    void SetExchange(const MString& address, int32_t intervalDays)
    {
        exchangeAddress_ = address;
        exchangeInterval_ = intervalDays;
    }
    // Set by the presets caption button while it exists.
    void SetPresetsButton(MPresetsButtonDisplay* button) { presetsButton_ = button; }

    // Keeps the current preset in the owner's saved settings.
    void ExchangeCurrentPreset(MXMLSerializer& settings)
    {
        settings.Exchange("CurrentPresetID", current_->id, MString());
        if (settings.IsStoring())
            return;
        if (settings.HasAttribute("CurrentPresetName"))
            current_->name = settings.GetAttribute();
        else
            current_->name = current_->id.Mid(current_->id.FindReverse(u'~') + 1);
    }

    // The current preset's name, or "Presets" with its icon when there is none.
    void UpdatePresetsButton()
    {
        if (!presetsButton_)
            return;
        if (current_->name.IsEmpty())
            presetsButton_->ShowPresetCaption(MContent(TranslateText("Presets"), MStdIcon::Presets));
        else
            presetsButton_->ShowPresetCaption(MContent(current_->name, 0x18));
    }

    // Loads a stored preset (compressed or plain) into the owner; true when
    // the owner accepted it. The current preset is the caller's business.
    bool ApplyPreset(MXMLItem& stored)
    {
        bool accepted = false;
        if (stored.HasAttribute("compressed")) {
            MXMLItem decoded;
            DecodePreset(stored, decoded);
            CopySharedAttributes(stored, decoded);
            accepted = owner_->LoadPreset(&decoded, 0);
        } else {
            accepted = owner_->LoadPreset(&stored, 0);
        }
        if (accepted)
            NotifyPresetApplied();
        return accepted;
    }
    void DecodePreset(MXMLItem& stored, MXMLItem& decoded) { DecodeStoredPreset(stored, decoded); }
    void CopySharedAttributes(MXMLItem& stored, MXMLItem& decoded)
    {
        CopySharedAttributeValues(stored, decoded);
    }
    void NotifyPresetApplied()
    {
        PresetAppliedEvent.Fire(MOnNotifyParams(OwnerObject()));
        if (boundControl_)
            boundControl_->Relayout();
    }

    // Loads the preset before (-1) or after (+1) the current one, the presets
    // of the randomizer folders left out; false without presets.
    bool StepPreset(int32_t step)
    {
        MXMLItem document(id_ + "presets");
        ItemList presets;
        if (!LoadStoredPresets(document, presets))
            return false;
        const int64_t count = presets.GetCount();
        int64_t position = int64_t(FindPresetIndex(document, presets, current_->id)) + step;
        if (position < 0)
            position += 100 * count;
        MakeCurrent(presets, int32_t(std::max<int64_t>(position, 0) % count));
        return true;
    }

    // Loads a preset chosen uniformly, the presets of the randomizer folders left out.
    bool LoadRandomPreset()
    {
        MXMLItem document(id_ + "presets");
        ItemList presets;
        if (!LoadStoredPresets(document, presets))
            return false;
        MakeCurrent(presets, MRandomIndex(presets.GetCount()));
        RandomPresetEvent.Fire(MOnNotifyParams(this));
        return true;
    }

    // Loads a random draw from the randomizer folders into the owner; the
    // number of presets drawn from (squared for "Randomizer Multi") when the
    // owner accepted it, 0 when it refused or the file could not be read.
    // The preset file is never written.
    int32_t Randomize()
    {
        MXMLItem document(id_ + "presets");
        try {
            document.LoadFromFile(GetPresetFilePath());
        } catch (const MException&) {
            return 0;
        }
        const MRandomPresetDraw draw = MDrawRandomPreset(document, "Probability" + probabilitySuffix_);
        bool accepted = true;
        if (draw.preset) {
            try {
                accepted = owner_->LoadPreset(draw.preset.get(), 0);
            } catch (const MException&) {
                // What the owner took before failing stays: it counts as accepted.
            }
        }
        current_->Clear();
        UpdatePresetsButton();
        if constexpr (HasPostRandomizeStep)
            if (draw.postProcess)
                owner_->Randomize();
        RandomizedEvent.Fire(MOnNotifyParams(this));
        if (!accepted)
            return 0;
        NotifyPresetApplied();
        const int64_t result = draw.multi ? int64_t(draw.count) * draw.count : draw.count;
        return int32_t(std::min<int64_t>(result, std::numeric_limits<int32_t>::max()));
    }

    // Runs the online exchange when it is due for the preset document; the
    // exchange's failures are dropped, as is every message of it. A count
    // above 0 means the preset file changed.
    int32_t ExchangeIfDue(MXMLItem& document, MControl* parent)
    {
        if (!IsOnlineExchangeDue(document, exchangeAddress_, exchangeInterval_, MDateTime::Now()))
            return 0;
        try {
            return PerformOnlineExchange(exchangeAddress_, parent);
        } catch (const MException&) {
            return 0;
        }
    }

    // Opens a new preset window as a popup of the control; the window held
    // before goes. A failing construction keeps the window held before.
    PresetWindow* ShowPresetWindow(MControl* control);
    PresetWindow* GetPresetWindow() const;

    // The caption buttons of an editor, appended to the control's caption.
    // The presets button shows the current preset's name (a width of 0 keeps
    // its automatic size and its first caption "Presets"; 1 gives it 160
    // pixels, more that many); then previous, next and random preset.
    MPresetManagerCaptionButton* AddPresetButtons(MControl* control, int32_t width);
    // "Random": random settings from the randomizer folders.
    void AddRandomizeButton(MControl* control);
    // "Copy" and "Paste" through the clipboard.
    void AddClipboardButtons(MControl* control);
    // "Random", the preset buttons 160 pixels wide, "Copy" and "Paste".
    void AddCaptionButtons(MControl* control);
    MPresetsButtonDisplay* GetPresetsButton() const { return presetsButton_; }

    // The caption buttons' click handlers; Ctrl on the presets button loads a random preset.
    void OnPresetsButtonClick(CaptionClickParams* params);
    void OnPreviousPresetClick(CaptionClickParams*) { StepPreset(-1); }
    void OnNextPresetClick(CaptionClickParams*) { StepPreset(1); }
    void OnRandomPresetClick(CaptionClickParams*) { LoadRandomPreset(); }
    void OnRandomizeClick(CaptionClickParams*) { Randomize(); }
    void OnCopyClick(CaptionClickParams*) { ClipboardCopy(); }
    void OnPasteClick(CaptionClickParams*) { ClipboardPaste(); }
    // Forgets the presets button when it is the one held.
    void OnPresetsButtonDestroyed(MOnNotifyParams* params);

    // The private clipboard format of the owners' settings.
    static uint32_t GetClipboardFormat() { return MClipboard::RegisterFormat("MPresetManager"); }

    // Puts the owner's settings on the clipboard as one element named after
    // the id; false after any failure.
    bool ClipboardCopy()
    {
        try {
            MXMLItem settings(id_);
            owner_->StorePreset(&settings, 0, nullptr, true);
            MClipboard::SetXML(GetClipboardFormat(), settings);
            return true;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            return false;
        }
    }

    // Hands the clipboard's element, whatever its name, to the owner; the
    // owner's answer, false after any failure. The current preset stays.
    bool ClipboardPaste()
    {
        try {
            MXMLItem settings;
            MClipboard::GetXML(GetClipboardFormat(), settings);
            const bool accepted = owner_->LoadPreset(&settings, 0);
            if (accepted)
                NotifyPresetApplied();
            return accepted;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            return false;
        }
    }

private:
    // The owner as the events' sender; a window that is also another object sends as the window.
    MObject* OwnerObject() const
    {
        if constexpr (std::is_base_of_v<MControl, Owner>)
            return static_cast<MControl*>(owner_);
        else
            return owner_;
    }

    // An owner derived from its manager has the manager's Randomize, not a step of its own.
    static constexpr bool HasPostRandomizeStep
        = !std::is_base_of_v<MPresetManagerBase, Owner> && requires(Owner & owner)
    {
        owner.Randomize();
    };

    // The presets of the file outside the randomizer folders; false when the
    // file cannot be read or holds none.
    bool LoadStoredPresets(MXMLItem& document, ItemList& presets)
    {
        try {
            document.LoadFromFile(GetPresetFilePath());
        } catch (const MException&) {
            return false;
        }
        CollectPresets(document, presets, true);
        return !presets.IsEmpty();
    }

    // The owner may refuse the preset: it becomes current all the same.
    void MakeCurrent(const ItemList& presets, int32_t position)
    {
        MXMLItem& preset = *presets.GetItem(position);
        ApplyPreset(preset);
        current_->id = BuildPresetId(preset, presets);
        current_->name = preset.GetAttribute("name", "");
        UpdatePresetsButton();
    }

    Owner* owner_ = nullptr;
    MControl* boundControl_ = nullptr;
    MString exchangeAddress_;
    int32_t exchangeInterval_ = 7; // days

    MPresetsButtonDisplay* presetsButton_ = nullptr;

public:
    // The owner accepted a stored preset, a random draw or pasted settings (sender: the owner).
    NotifyEvent PresetAppliedEvent;
    // A randomization that read the file ended (sender: the manager).
    NotifyEvent RandomizedEvent;
    // A random preset was loaded (sender: the manager).
    NotifyEvent RandomPresetEvent;

private:
    MCurrentPreset record_;
    MCurrentPreset* current_ = &record_; // the record every operation uses
    // The preset window last opened; it goes first when the manager does.
    std::unique_ptr<MWindow> presetWindow_;
};

#include "presets/manager/MPresetCaptionButton.h"
#include "presets/window/MPresetWindow.h"
