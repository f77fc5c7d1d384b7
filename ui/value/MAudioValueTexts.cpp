/*
 * Turns gains, frequencies, notes, pans and fractions of a turn into display text. Each function
 * treats values near zero on their own, then picks the precision by magnitude.
 */
#include "ui/value/MAudioValueTexts.h"

#include "foundation/core/MNumeric.h"
#include "foundation/text/MStringFormatter.h"

#include <cmath>

namespace {

constexpr double Negligible = 1e-20;
constexpr char16_t DegreeSign[] = u"\u00B0";

} // namespace

MString MFormatVolumeText(double gain)
{
    if (std::fabs(gain) < Negligible)
        return "silence";
    // Magnitudes under 10 dB get two decimals and larger ones get one. For example, a gain of 0.5
    // gives -6.02 dB.
    const double decibels = 20 * std::log10(gain);
    return MStringFormatter(std::fabs(decibels) < 10 ? "{0;.2} dB" : "{0;.1} dB").Arg(decibels).ToString();
}

MString MFormatFrequencyText(double frequency)
{
    // The magnitude picks the branch, and the signed frequency is what gets printed.
    const double f = std::fabs(frequency);
    if (f < 0.00001)
        return "0 Hz";
    if (f < 1)
        return MStringFormatter("{0;.4} Hz").Arg(frequency).ToString();
    if (f < 10)
        return MStringFormatter("{0;.2} Hz").Arg(frequency).ToString();
    if (f < 100)
        return MStringFormatter("{0;.1} Hz").Arg(frequency).ToString();
    // From 100 up to 10000 Hz the value is rounded to whole hertz. At 10000 Hz and above it is
    // shown in kHz, so 12000 becomes 12.0 kHz.
    if (f < 10000)
        return MStringFormatter("{0} Hz").Arg(MRoundToInt(frequency)).ToString();
    return MStringFormatter("{0;.1} kHz").Arg(frequency * 0.001).ToString();
}

MString MFormatNoteText(double frequency)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The MIDI note number moved up by 100 octaves keeps the note and octave
    // arithmetic on non-negative integers.
    const double m = 12 * MLog2(frequency / 440) + 69 + 1200;
    // For 440 Hz, m = 1269 and n = 1269; 1269 % 12 = 9 picks "A", and 1269 / 12 - 100 = 5, giving
    // A5. The cents are the distance of m from n, times 100.
    const double nearest = MRound(m);
    // Also refuses the NaN of a negative frequency and the infinity of 0.
    if (!(nearest >= 0 && nearest <= double(INT32_MAX)))
        return MString();
    const int n = int(nearest);
    return MStringFormatter("{0}{1} ({2+} cents)")
        .Arg(MString(names[n % 12]))
        .Arg(n / 12 - 100)
        .Arg(MRoundToInt((m - n) * 100))
        .ToString();
}

MString MFormatPanText(double pan)
{
    if (std::fabs(pan) < Negligible)
        return "center";
    // The percentage is truncated, so -0.257 gives "25% left".
    if (pan < 0)
        return MStringFormatter("{0}% left").Arg(MTruncateToInt(-100 * pan)).ToString();
    return MStringFormatter("{0}% right").Arg(MTruncateToInt(100 * pan)).ToString();
}

MString MFormatDegreesText(double turns)
{
    if (std::fabs(turns) < Negligible)
        return MStringFormatter("0{0} (0%)").Arg(MString(DegreeSign)).ToString();
    // 0.5 turns gives 180 degrees and 50 percent.
    return MStringFormatter("{0}{1} ({2.1}%)")
        .Arg(MRoundToInt(360 * turns))
        .Arg(MString(DegreeSign))
        .Arg(100 * turns)
        .ToString();
}
