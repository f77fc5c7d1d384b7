/*
 * Checks the free text formatters for audio quantities by giving each a table of doubles and
 * comparing its result with the expected UTF-8 text. ExpectTexts runs one formatter over its table
 * and tags each failure with the input value. MidiNoteFrequency turns a MIDI note number into Hz,
 * so that note cases can be written as notes.
 */
#include "ui/value/MAudioValueTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TextCase {
    double value;
    const char* text;
};

// format is any formatter taking a double; the expected text goes through MString::FromUTF8, so
// cases holding the degree sign compare as MString values.
void ExpectTexts(MString (*format)(double), std::initializer_list<TextCase> cases)
{
    for (const TextCase& c : cases)
        EXPECT_EQ(format(c.value), MString::FromUTF8(c.text)) << c.value;
}

// Equal temperament with note 69 at 440 Hz: note 60 gives 440 * 2^(-9/12) ≈ 261.63 Hz.
double MidiNoteFrequency(double note) { return 440 * std::pow(2.0, (note - 69) / 12); }

} // namespace

TEST(MAudioValueTexts, NoteText)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 440 Hz is note 69 and reads A5, so octave numbers start at C0 for note 0. Cents come from
    // the distance to the nearest note: 1200 * log2(450 / 440) ≈ 38.9 shows as +39, and 1200 *
    // log2(430 / 440) ≈ -39.8 shows as -40. Note -1200.4 keeps C-100 and adds -40 cents.
    ExpectTexts(MFormatNoteText,
                {
                    {440, "A5 (0 cents)"},
                    {MidiNoteFrequency(60), "C5 (0 cents)"},
                    {MidiNoteFrequency(0), "C0 (0 cents)"},
                    {MidiNoteFrequency(70), "A#5 (0 cents)"},
                    {MidiNoteFrequency(59), "B4 (0 cents)"},
                    {450, "A5 (+39 cents)"},
                    {430, "A5 (-40 cents)"},
                    {MidiNoteFrequency(-1200), "C-100 (0 cents)"},
                    {MidiNoteFrequency(-1200.4), "C-100 (-40 cents)"},
                    // Below 100 octaves under MIDI note 0, zero, negative, infinite.
                    {MidiNoteFrequency(-1201), ""},
                    {0, ""},
                    {-440, ""},
                    {inf, ""},
                    {std::nan(""), ""},
                });
}

TEST(MAudioValueTexts, VolumeText)
{
    // 20 * log10(0.5) ≈ -6.0206 shows with two decimals, while -20 and +20 dB show one; 1e-21
    // (-420 dB) reads as silence like zero.
    ExpectTexts(MFormatVolumeText,
                {
                    {1, "0.00 dB"},
                    {0.5, "-6.02 dB"},
                    {0.1, "-20.0 dB"},
                    {10, "20.0 dB"},
                    {0, "silence"},
                    {1e-21, "silence"},
                });
}

TEST(MAudioValueTexts, FrequencyText)
{
    // The decimals shrink as the number grows: 0.5 gets four, 2.5 two, 25 one, hundreds none, and
    // from 10000 the text turns to kHz with one decimal. 999.6 rounds up to 1000 Hz and 100.5 to
    // 101 Hz; a negative keeps its sign.
    ExpectTexts(MFormatFrequencyText,
                {
                    {0, "0 Hz"},
                    {0.000001, "0 Hz"},
                    {0.5, "0.5000 Hz"},
                    {2.5, "2.50 Hz"},
                    {25, "25.0 Hz"},
                    {440, "440 Hz"},
                    {999.6, "1000 Hz"},
                    {100.5, "101 Hz"},
                    {9999.4, "9999 Hz"},
                    {10000, "10.0 kHz"},
                    {12345, "12.3 kHz"},
                    {-25, "-25.0 Hz"},
                });
}

TEST(MAudioValueTexts, PanText)
{
    // 0.999 shows as 99% right and -0.255 as 25% left, so the percentage is not rounded up.
    ExpectTexts(MFormatPanText,
                {
                    {0, "center"},
                    {-0.255, "25% left"},
                    {-1, "100% left"},
                    {0.999, "99% right"},
                    {1, "100% right"},
                });
}

TEST(MAudioValueTexts, DegreesText)
{
    // The value is a fraction of a full turn: 0.25 * 360 = 90 degrees, with the fraction as a
    // percentage; zero shows no decimals at all.
    ExpectTexts(MFormatDegreesText,
                {
                    {0, "0\u00B0 (0%)"},
                    {0.5, "180\u00B0 (50.0%)"},
                    {0.25, "90\u00B0 (25.0%)"},
                    {1, "360\u00B0 (100.0%)"},
                });
}
