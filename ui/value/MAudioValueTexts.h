#pragma once

#include "foundation/text/MString.h"

// The texts of audio quantities that the unit values and the audio editors show.

// "silence" for a gain of (almost) 0, else decibels: "-6.02 dB", "-20.0 dB".
MString MFormatVolumeText(double gain);
// "0 Hz", "0.5000 Hz", "2.50 Hz", "25.0 Hz", "440 Hz", "12.0 kHz".
MString MFormatFrequencyText(double frequency);
// The nearest note and the cents to it: 440 Hz is "A5 (0 cents)", MIDI note 60
// is C5. Empty for zero, negative or non-finite frequencies and for notes more
// than 100 octaves below MIDI note 0.
MString MFormatNoteText(double frequency);
// "center", "25% left", "100% right" for a pan from -1 (left) to 1 (right).
MString MFormatPanText(double pan);
// A fraction of a full turn: "180° (50.0%)".
MString MFormatDegreesText(double turns);
