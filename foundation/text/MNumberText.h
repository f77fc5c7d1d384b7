#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

// Text to typed values, hexadecimal digits and the standard text forms of
// times and fractions. Locale-independent: "." is always the decimal point.

// Stores the value that the text gives: the integer forms keep the low bits of
// the decimal parse ('256' as a byte is 0), doubles and floats read as MStringToDouble.
void MFromString(const MString& text, MString& value);
void MFromString(const MString& text, bool& value);
void MFromString(const MString& text, uint8_t& value);
void MFromString(const MString& text, short& value);
void MFromString(const MString& text, int& value);
void MFromString(const MString& text, int64_t& value);
void MFromString(const MString& text, double& value);
void MFromString(const MString& text, float& value);

// The 8-bit form of the text read as optional leading white space, an optional
// sign, digits with an optional point and an optional exponent; anything that
// does not start like a number is 0.
double MStringToDouble(const MString& text);
float MStringToFloat(const MString& text);

// 0-9 for "0"-"9", 10-15 for "A"-"F" and "a"-"f"; throws for any other character.
int MHexDigitValue(MChar c);
uint8_t MHexByteValue(MChar high, MChar low);
// The upper-case digit of the low 4 bits of value.
MChar MHexDigitChar(int value);
MChar MHexDigitCharOfHighNibble(uint8_t byte);
MChar MHexDigitCharOfLowNibble(uint8_t byte);

// "0 ms", "0.050 ms", "5.0 ms", "13 ms": more decimals for shorter times.
MString MFormatMilliseconds(double seconds);
// "0.50%" below one percent, else one decimal: "25.0%".
MString MFormatPercents(double fraction);
// "1 days, 1 hours", "1 hours, 1 min" or "0 min, 59 sec" (translated).
MString MFormatDuration(int64_t seconds);
