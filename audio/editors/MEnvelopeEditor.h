#pragma once

#include "audio/editors/MEnvelopeGraph.h"
#include "audio/graphs/MAxisRenderer.h"
#include "controls/basic/MButtonRows.h"
#include "presets/manager/MPresetManagerT.h"
#include "ui/control/MControlContainer.h"
#include "ui/control/MWindow.h"

class MGraphEditor;

// The presets of an envelope graph.
class MEnvelopeGraphPresetManager : public MPresetManagerT<MEnvelopeGraph> {
public:
    ~MEnvelopeGraphPresetManager() override = default;
    // Binds the manager to the graph and its host with the id "menvelope";
    // the host's style draws the previews.
    void Attach(MEnvelopeGraph* graph, MControl* control);
};

// A control that edits an envelope in place in a graph editor; without an
// envelope it is disabled and edits a private one. Its notification event
// forwards the graph's OnChange.
class MEnvelopeEditorControl : public MControlContainer {
public:
    MEnvelopeEditorControl(MControl* parent, const MString& name, MEnvelope* envelope, int32_t = 0);
    ~MEnvelopeEditorControl() override;

    void SetEnvelope(MEnvelope* envelope);
    MEnvelopeGraph& GetGraph() { return graph_; }
    MGraphEditor* GetGraphEditor() const { return editor_; }
    MEnvelopeGraphPresetManager& GetPresetManager() { return presets_; }
    MAxisRendererPercents& GetAxisX() { return axisX_; }
    MAxisRendererPercents& GetAxisY() { return axisY_; }

private:
    MAxisRendererPercents axisX_;
    MAxisRendererPercents axisY_;
    MEnvelopeGraph graph_;
    MGraphEditor* editor_ = nullptr; // a child
    MEnvelopeGraphPresetManager presets_;
};

// A top-level window editing an envelope in place, with percent axes, OK and
// Cancel, preset and clipboard caption buttons. Cancel restores the envelope
// as it was when the window was built. Its notification event forwards the
// graph's OnChange.
class MEnvelopeEditor : public MWindow {
public:
    MEnvelopeEditor(const MString& name, const MString& caption, MEnvelope* envelope);
    ~MEnvelopeEditor() override;

    void OnCancel();
    MEnvelopeGraph& GetGraph() { return *graphPointer_; }
    MGraphEditor* GetGraphEditor() const { return editor_; }
    MEnvelopeGraphPresetManager& GetPresetManager() { return presets_; }
    const MOkCancelButtonRow& GetButtonRow() const { return buttons_; }
    MAxisRendererPercents& GetAxisX() { return axisX_; }
    MAxisRendererPercents& GetAxisY() { return axisY_; }

private:
    void CreateContents();
    bool OnCancelClick(MOnClickParams*);

    MOkCancelButtonRow buttons_;
    MEnvelope backup_;
    MAxisRendererPercents axisX_;
    MAxisRendererPercents axisY_;
    MEnvelopeGraph* graphPointer_ = nullptr;
    MEnvelopeGraph graph_;
    MGraphEditor* editor_ = nullptr; // a child
    MEnvelopeGraphPresetManager presets_;
};

// The window in which the signal generator's custom shape is drawn; its
// presets are kept apart from other envelope editors'.
class MSignalGeneratorEnvelopeEditor : public MEnvelopeEditor {
public:
    explicit MSignalGeneratorEnvelopeEditor(MEnvelope* envelope);
    ~MSignalGeneratorEnvelopeEditor() override;
};
