#pragma once

#include "controls/basic/MPanel.h"
#include "ui/value/MAudioValues.h"

class MPiano;
class MTextEditorWindow;

// The note piano that frequency values add to their text dialog: it marks the
// key of the typed frequency, and a click on a key types that key's frequency
// at the tuning set beside it.
class MValueFrequencyTextEditorPiano : public MContainer {
public:
    // In the editor, on top of its content, when the range reaches into 20 Hz..20 kHz
    // and the editor is a text dialog's window; otherwise null.
    static MValueFrequencyTextEditorPiano* CreateFor(MControl* editor, double fmin, double fmax);
    MValueFrequencyTextEditorPiano(MControl* editor, MTextEditorWindow* text, double fmin, double fmax);

    void LoadState(MXMLItem& item) override;
    void UpdatePianoFromText();

    MPiano* GetPiano() const { return piano_; }
    MValueFrequency& GetTuning() { return tuning_; }

private:
    bool OnPianoClick(MOnNotifyParams*);

    MTextEditorWindow* text_;
    double fmin_;
    double fmax_;
    MPiano* piano_ = nullptr;
    MValueFrequency tuning_;
};
