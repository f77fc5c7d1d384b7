/*
 * Builds two envelope editors around a graph editor showing an MEnvelopeGraph. One is a child
 * control that edits an envelope in place. The other is a top-level window with percent axes, OK
 * and Cancel buttons, and presets; its Cancel restores a copy of the envelope taken when the
 * window was built. A small preset manager binds each graph to its host, and a window subclass
 * gives the signal generator's custom shape its own preset id and help text.
 */
#include "audio/editors/MEnvelopeEditor.h"

#include "audio/graphs/MGraphEditor.h"
#include "controls/basic/MButton.h"
#include "foundation/text/MTranslation.h"

#include <cmath>

namespace {

const char* const kGraphHelp = "<name>Graph editor</name> lets you edit the envelope graph.";

// A range end in percent, rounded half up.
int32_t Percent(double value) { return int32_t(std::floor(value * 100 + 0.5)); }

} // namespace

void MEnvelopeGraphPresetManager::Attach(MEnvelopeGraph* graph, MControl* control)
{
    SetOwnerAndId(graph, MString("menvelope"), control);
    graph->SetPreviewControl(control);
}

// Without an envelope, the axes fall back to 0 to 100 and are never attached, so the graph editor
// keeps its own axes.
MEnvelopeEditorControl::MEnvelopeEditorControl(MControl* parent, const MString& name, MEnvelope* envelope, int32_t)
    : MControlContainer(parent, name),
      axisX_(envelope ? Percent(envelope->GetMinX()) : 0, envelope ? Percent(envelope->GetMaxX()) : 100, 20),
      axisY_(envelope ? Percent(envelope->GetMinY()) : 0, envelope ? Percent(envelope->GetMaxY()) : 100, 20)
{
    editor_ = new MGraphEditor(this, MString("EnvelopeEditorGraph"));
    editor_->SetHelp(TranslateText(MString(kGraphHelp)));
    editor_->SetControlType(1);
    editor_->SetMinClientSizeX(220);
    editor_->SetMinClientSizeY(220);
    if (envelope) {
        editor_->SetAxisRendererX(&axisX_);
        editor_->SetAxisRendererY(&axisY_);
    }
    SetLayout(editor_);
    // SetEnvelope runs before the graph is added to the editor, so a null envelope gives the graph
    // a private envelope and leaves the control disabled.
    SetEnvelope(envelope);
    NotifyEvents[NotifyChange].ForwardFrom(graph_.OnChange);
    editor_->AddGraph(&graph_);
    presets_.Attach(&graph_, this);
    presets_.AddPresetButtons(this, 0);
}

MEnvelopeEditorControl::~MEnvelopeEditorControl() = default;

void MEnvelopeEditorControl::SetEnvelope(MEnvelope* envelope)
{
    if (envelope)
        graph_.SetEnvelope(envelope);
    else
        graph_.CreateOwnEnvelope();
    // The control is enabled only while it edits a caller's envelope.
    SetEnabled(envelope != nullptr);
}

// Unlike the control, the window reads envelope for its axis ranges, so it needs a non-null
// envelope.
MEnvelopeEditor::MEnvelopeEditor(const MString& name, const MString& caption, MEnvelope* envelope)
    : MWindow(nullptr, name, caption),
      axisX_(Percent(envelope->GetMinX()), Percent(envelope->GetMaxX()), 20),
      axisY_(Percent(envelope->GetMinY()), Percent(envelope->GetMaxY()), 20),
      graphPointer_(&graph_)
{
    graph_.SetEnvelope(envelope);
    CreateContents();
}

MEnvelopeEditor::~MEnvelopeEditor() = default;

void MEnvelopeEditor::CreateContents()
{
    SetSaveSubControlState(false);
    SetCaptionType(2);
    SetShowHelp(8);
    // The backup is copied before any editing is possible, and OnCancel copies it back.
    backup_ = *graph_.GetEnvelope();
    NotifyEvents[NotifyChange].ForwardFrom(graph_.OnChange);

    editor_ = new MGraphEditor(this, MString("EnvelopeEditorGraph"));
    editor_->SetHelp(TranslateText(MString(kGraphHelp)));
    editor_->AddGraph(&graph_);
    editor_->SetMinClientSizeX(400);
    editor_->SetMinClientSizeY(400);
    editor_->SetAxisRendererX(&axisX_);
    editor_->SetAxisRendererY(&axisY_);
    SetLayout(editor_);

    buttons_.Create(this, true);
    buttons_.cancel->ClickedEvent.AddHandler(this, &MEnvelopeEditor::OnCancelClick);

    presets_.Attach(&graph_, this);
    presets_.AddPresetButtons(this, 1);
    presets_.AddClipboardButtons(this);
}

bool MEnvelopeEditor::OnCancelClick(MOnClickParams*)
{
    OnCancel();
    return false;
}

void MEnvelopeEditor::OnCancel()
{
    *graph_.GetEnvelope() = backup_;
    PostChange();
}

MSignalGeneratorEnvelopeEditor::MSignalGeneratorEnvelopeEditor(MEnvelope* envelope)
    : MEnvelopeEditor(MString("SignalGenerator_EnvelopeEditor"), TranslateText(MString("Edit signal shape")), envelope)
{
    SetHelp(TranslateText(MString(
        "<name>Signal generator custom shape editor</name> controls the custom shape. You can edit virtual any shape "
        "you can imagine and then blend it with the standard shapes, step sequencer etc.")));
    // This replaces the id "menvelope" that Attach set in the base constructor, which keeps
    // custom-shape presets apart from other envelope presets.
    GetPresetManager().SetId(MString("MSignalGeneratorCustomShape"));
}

MSignalGeneratorEnvelopeEditor::~MSignalGeneratorEnvelopeEditor() = default;
