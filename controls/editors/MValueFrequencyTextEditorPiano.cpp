/*
 * Adds a piano and a tuning knob on top of the text editor window of a frequency value. The text
 * and the piano mirror each other. UpdatePianoFromText turns the text into a key at the current
 * tuning and marks only that key; a click on a key writes that key's frequency as the text. The
 * tuning is the control's own frequency, starting at 440 within 400..480. Each of the three
 * frequency value kinds creates the piano through CreateFor.
 */
#include "controls/editors/MValueFrequencyTextEditorPiano.h"

#include "controls/basic/MKnob.h"
#include "controls/editors/MPiano.h"
#include "foundation/text/MTranslation.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MAudioValueTexts.h"

#include <cmath>


MValueFrequencyTextEditorPiano* MValueFrequencyTextEditorPiano::CreateFor(MControl* editor, double fmin, double fmax)
{
    auto* text = dynamic_cast<MTextEditorWindow*>(editor);
    // A range of 10..30 passes and 0..10 fails; a NaN bound fails its comparison, so the range is
    // rejected.
    if (!text || !(fmax > 20 && fmin < 20000))
        return nullptr;
    return new MValueFrequencyTextEditorPiano(editor, text, fmin, fmax);
}

MValueFrequencyTextEditorPiano::MValueFrequencyTextEditorPiano(MControl* editor, MTextEditorWindow* text, double fmin,
                                                               double fmax)
    : MContainer(editor, MString("NoteToFrequency")),
      text_(text),
      fmin_(fmin),
      fmax_(fmax),
      tuning_(MValueBinding<double>(440.0), 400.0, 480.0)
{
    piano_ = new MPiano(this, MString("Piano"));
    SetLayout(piano_);
    piano_->ChangeEvent.AddHandler(this, &MValueFrequencyTextEditorPiano::OnPianoClick);
    UpdatePianoFromText();
    auto* tuning = new MKnob(this, MString("Tuning"), &tuning_, false);
    tuning->SetLabel(MContent(TranslateText(MString("Tuning")), 0x18));
    tuning->SetLayoutRatioY(0);
    (new MLayoutLeft(this))->AddControl(tuning);
    (new MLayoutTop(editor))->AddControl(this);
    editor->Relayout();
}

void MValueFrequencyTextEditorPiano::UpdatePianoFromText()
{
    const int key = MPianoKeyFromFrequencyText(text_->GetEditText(), tuning_.GetValue());
    // The array is zero-filled, so a key outside the piano, as for text that names no key, leaves
    // every key unmarked.
    auto* owned = new uint8_t[size_t(piano_->GetKeyCount())]();
    if (key >= 0 && key < piano_->GetKeyCount())
        owned[key] = 1;
    // On a false return the array is freed here; on a true one this code does not free it.
    if (!piano_->SetMarkedKeys(owned, piano_->GetKeyCount(), true))
        delete[] owned;
    piano_->ScrollKeyIntoView(key);
    // Saving stays off for the piano; LoadState instead rebuilds the marks from the text.
    piano_->SetFlag(FlagEnableSaveState, false);
}

// The key just clicked becomes the marked one and its frequency the text.
bool MValueFrequencyTextEditorPiano::OnPianoClick(MOnNotifyParams*)
{
    const int key = piano_->GetCurrentKey();
    text_->SetEditText(MFrequencyTextFromPianoKey(key, tuning_.GetValue()));
    UpdatePianoFromText();
    return true;
}

void MValueFrequencyTextEditorPiano::LoadState(MXMLItem& item)
{
    MContainer::LoadState(item);
    UpdatePianoFromText();
}

// The frequency values add the piano to their text dialog; defined here, beside it.
void MValueFrequency::CreateTextEditorExtension(MControl* parent)
{
    MValueFrequencyTextEditorPiano::CreateFor(parent, GetMin(), GetMax());
}

void MValueFrequencyLinear::CreateTextEditorExtension(MControl* parent)
{
    MValueFrequencyTextEditorPiano::CreateFor(parent, GetMin(), GetMax());
}

void MValueFrequencyLog::CreateTextEditorExtension(MControl* parent)
{
    // These bounds are base-10 exponents, turned into hertz: 1..4.3 becomes 10..about 19953.
    MValueFrequencyTextEditorPiano::CreateFor(parent, std::pow(10.0, GetMin()), std::pow(10.0, GetMax()));
}
