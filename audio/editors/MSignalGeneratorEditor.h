#pragma once

#include "audio/editors/MStepSequencerEditor.h"
#include "audio/generator/MSignalGenerator.h"
#include "audio/graphs/MAxisRenderer.h"
#include "audio/graphs/MBarGraph.h"
#include "foundation/events/MEvent.h"
#include "ui/control/MControl.h"
#include "ui/value/MAudioValues.h"
#include "ui/value/MValueStepDouble.h"

#include <array>
#include <cstdint>
#include <memory>

class MBitmap;
class MButton;
class MContainer;
class MDocumentationContext;
class MGraphEditor;
class MMenu;
class MSignalGeneratorViewer;

// The generator an editor edits: one of its own, or one that lives
// elsewhere. A copy shares an external generator; a holder of its own
// generator gives the copy a default generator of its own, or with the copy
// flag a copy of its settings.
class MSignalGeneratorHolder {
public:
    // Null holds a generator of its own.
    explicit MSignalGeneratorHolder(MSignalGenerator* shared = nullptr, bool copy = false);
    MSignalGeneratorHolder(const MSignalGeneratorHolder& other);
    MSignalGeneratorHolder& operator=(const MSignalGeneratorHolder&) = delete;

    MSignalGenerator& Get() const { return *active_; }
    bool IsShared() const { return active_ != &own_; }

private:
    MSignalGenerator own_;
    MSignalGenerator* active_;
    bool copy_;
};

// The control that edits one signal generator: the buttons for random
// settings, the two modes and the conversion to harmonics beside two pages,
// the normal page (shape values, Edit buttons, Advanced, the waveform
// viewer) and the harmonics page (count, harmonics generator, two bar
// graphs). Every change writes the generator (without its lock), regenerates
// and posts the editor's change notification. The editor owns the windows
// it opens, one per kind, and the last signal type menu.
class MSignalGeneratorEditor : public MControl {
public:
    using BarGraphArrayBase = MOctaveBarGraphArrayBase;
    using NotifyEvent = MEvent<MOnNotifyParams, MHandlerNoAdditionals>;
    using ItemEvent = MEvent<MOnItemParams<int>, MHandlerNoAdditionals>;

    enum Page : int32_t { PageNormal, PageHarmonics };
    enum ValueControl : int32_t { ValueShape, ValueCustomShape, ValueStepSequencer, ValueSmoothness };
    // The windows an editor opens and owns, one of each kind.
    enum OwnedWindow : int32_t {
        AdvancedWindow,
        CustomShapeWindow,
        StepSequencerWindow,
        HarmonicsGeneratorWindow
    };
    // Ids of the signal type menu after the 16 shapes.
    enum MenuId : int32_t { MenuPresets = 100, MenuRandomize = 101, MenuNormalize = 102 };
    static constexpr int32_t ShapeIconWidth = 54;
    static constexpr int32_t ShapeIconHeight = 25;

    // The two trailing arguments are not used.
    MSignalGeneratorEditor(MControl* parent, const MString& name, const MSignalGeneratorHolder& holder,
                           int32_t = 0, int32_t = 0);
    ~MSignalGeneratorEditor() override;

    // "type": one of the 16 shape names, which becomes the shape position; any
    // other text throws and changes nothing.
    void LoadXmlAttributes(MXMLItem& item) override;
    uint8_t GetGrowAxes() override;
    // Refreshes the Presets caption, lays out, then actualises.
    void UpdateRectangles() override;
    // The values from the generator, regenerated, repainted, the mode controls updated.
    void Actualise() override;
    void GenerateDoc(MXMLItem& item) override;
    // The generator's defaults with custom shape and step depth 0.25 and
    // smoothness 0.5, not regenerated.
    void ResetState() override;
    // Documents the harmonics page; the generator ends as it was.
    void GenerateDocCallback(void* context) override;
    // The generator's settings in the sub-item "value".
    bool SaveState(MXMLItem& item) override;
    void LoadState(MXMLItem& item) override;

    MSignalGenerator& GetGenerator() const { return holder_.Get(); }
    // The value-control mode handed to the windows the editor opens (-1: theirs).
    int32_t GetWindowEditorMode() const { return windowEditorMode_; }

    // Mode buttons, pages and the Convert button after the generator's mode.
    void UpdateModeControls();
    // The labels 0 .. Count at i / Count below both graphs.
    void UpdateHarmonicLabels();
    // The 16 shapes, Presets, Randomize and Normalize beside the editor; the
    // choice is applied when the menu closes.
    void ShowSignalTypeMenu();
    // The menu's choice: a shape (0 .. 15), or one of MenuId; negative does nothing.
    void ApplyMenuChoice(int32_t id);

    // Replaces (and deletes) the window of that kind, then shows the new one as a
    // popup of owner (MControl::OwnerKeep keeps the owner it was built with).
    MControl* ShowOwnedWindow(OwnedWindow kind, std::unique_ptr<MControl> window, MControl* owner);
    MControl* GetOwnedWindow(OwnedWindow kind) const { return windows_[kind].get(); }
    void OpenCustomShapeWindow();
    // The advanced settings window over the generator, told to the editor's handlers.
    void OpenAdvancedWindow();
    void OpenStepSequencerWindow();
    // The harmonics generator window over the active generator, in the window editor mode.
    void OpenHarmonicsGeneratorWindow();

    // Handlers bound to the controls and windows; public so that the windows
    // the editor opens can bind to them.
    // The four values into the generator.
    bool OnValueChange(MOnNotifyParams* params);
    // Fires OnAdvancedHarmonicLevelChange (even tag) or OnAdvancedHarmonicPhaseChange
    // (odd tag) with item tag / 2, the tag being the sender's slot tag 0.
    bool OnAdvancedHarmonicItem(MOnNotifyParams* params);

    MContainer* GetPage(Page page) const { return pages_[page]; }
    MButton* GetModeButton(int32_t mode) const { return modeButtons_[mode]; }
    MButton* GetConvertButton() const { return convert_; }
    MControl* GetValueControl(ValueControl which) const { return valueControls_[which]; }
    MValueStepDouble& GetShapeValue() { return shapeValue_; }
    MSignalGeneratorViewer* GetViewer() const { return viewer_; }
    MGraphEditor* GetMagnitudesEditor() const { return magnitudesEditor_; }
    MGraphEditor* GetPhasesEditor() const { return phasesEditor_; }
    MBarGraph<BarGraphArrayBase>& GetMagnitudesGraph() { return magnitudes_; }
    MBarGraph<BarGraphArrayBase>& GetPhasesGraph() { return phases_; }
    MAxisRendererList& GetHarmonicLabels() { return harmonicLabels_; }
    MMenu* GetSignalTypeMenu() const { return menu_.get(); }
    const MBitmap* GetShapeIcon(int32_t shape) const { return shapeIcons_[shape].get(); }

    // The value controls of the normal page.
    NotifyEvent OnShapeValueChange;
    // The viewer's phase.
    NotifyEvent OnViewerPhaseChange;
    // The advanced window's shape values, forwarded by that window.
    NotifyEvent OnAdvancedChange;
    // The custom shape window's strokes.
    NotifyEvent OnCustomShapeChange;
    // The harmonics page's Random button and the harmonics generator window's values.
    NotifyEvent OnHarmonicsGeneratorChange;
    // The step graph of the step sequencer window, item = step index.
    ItemEvent OnStepSequenceChange;
    // Posted by the step graph for every drawn step, item = step index.
    ItemEvent OnStepChange;
    // A level or phase control of the advanced window, item = i for harmonic i + 2.
    ItemEvent OnAdvancedHarmonicLevelChange;
    ItemEvent OnAdvancedHarmonicPhaseChange;
    // A bar of the magnitudes or phases graph, item = bar index.
    ItemEvent OnMagnitudeChange;
    ItemEvent OnHarmonicPhaseChange;

private:
    void BuildLeftColumn();
    void BuildNormalPage();
    void BuildHarmonicsPage();
    MControl* AddValueControl(int32_t mode, MControl* parent, ValueControl which, const char* name,
                              const char* caption, MValue* value, const char* help);
    MButton* AddEditButton(MControl* parent, MStdIcon icon, const char* help);
    MGraphEditor* AddBarGraphEditor(MControl* page, const char* name, const char* help,
                                    MBarGraph<BarGraphArrayBase>& graph, float* values, const char* title);
    const MBitmap* GetOrDrawShapeIcon(int32_t shape);
    // Regenerates, repaints and posts the change notification.
    void Regenerated();

    bool OnModeSwitch(MOnNotifyParams* params);
    bool OnConvert(MOnClickParams* params);
    bool OnRandomPreset(MOnClickParams* params);
    bool OnPresetApplied(MOnNotifyParams* params);
    bool OnHarmonicCountChange(MOnNotifyParams* params);
    bool OnGraphChange(MOnItemParams<int>* params);
    bool OnRandomizeHarmonics(MOnClickParams* params);
    bool OnCustomShapeEdit(MOnClickParams* params);
    bool OnStepSequencerEdit(MOnClickParams* params);
    bool OnCustomShapeDocumentation(MOnItemParams<MDocumentationContext*>* params);
    bool OnAdvancedEdit(MOnClickParams* params);
    bool OnAdvancedDocumentation(MOnItemParams<MDocumentationContext*>* params);
    bool OnStepSequencerDocumentation(MOnItemParams<MDocumentationContext*>* params);
    bool OnSignalTypeMenuRequest(MOnClickParams* params);
    bool OnHarmonicsGeneratorEdit(MOnClickParams* params);
    bool OnHarmonicsGeneratorDocumentation(MOnItemParams<MDocumentationContext*>* params);
    bool OnMenuClosed(MOnNotifyParams* params);

    int32_t windowEditorMode_ = -1;
    std::array<MContainer*, 2> pages_ {};
    std::array<MButton*, 2> modeButtons_ {};
    std::array<std::unique_ptr<MBitmap>, 16> shapeIcons_;
    MButton* convert_ = nullptr;
    std::array<std::unique_ptr<MControl>, 4> windows_;
    MSignalGeneratorHolder holder_;
    std::array<MControl*, 4> valueControls_ {};
    MValueStepDouble shapeValue_;
    MValuePercents customShapeValue_;
    MValuePercents stepSequencerValue_;
    MValuePercents smoothnessValue_;
    MBarGraph<BarGraphArrayBase> magnitudes_;
    MBarGraph<BarGraphArrayBase> phases_;
    MGraphEditor* magnitudesEditor_ = nullptr;
    MGraphEditor* phasesEditor_ = nullptr;
    MAxisRendererList harmonicLabels_;
    MSignalGeneratorViewer* viewer_ = nullptr;
    std::unique_ptr<MMenu> menu_;
    bool refreshingCaption_ = false;
};

// The step sequencer window over an editor's generator: every drawn step goes
// to the generator at once and to the editor's step events.
class MSignalGeneratorStepSequencerEditor : public MStepSequencerEditor {
public:
    explicit MSignalGeneratorStepSequencerEditor(MSignalGeneratorEditor* editor);
    ~MSignalGeneratorStepSequencerEditor() override;
};
