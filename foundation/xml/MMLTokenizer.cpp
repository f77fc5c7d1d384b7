/*
 * Splits mark-up into tokens line by line, either from a text reader or from one string given at
 * construction. Codes 0-32 are white space and six characters are delimiters; a token ends at any
 * separator. The read position walks the current line and HasMore pulls the next line whenever it
 * runs out, so each reading method calls HasMore before it looks at Current. Malformed input ends
 * in MThrowInvalidMarkup.
 */
#include "foundation/xml/MMLTokenizer.h"

#include "foundation/core/MException.h"
#include "foundation/core/MStandardErrors.h"
#include "foundation/streams/MTextReader.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>

void MThrowInvalidMarkup(const char* reason)
{
    // Mark-up errors are reported as invalid file contents.
    MThrowInvalidFileContents(reason);
}

MMLTokenizer::MMLTokenizer(MTextReader& reader) : reader_(&reader) { InitCharClasses(); }

// With no reader, NextLine sets end of input as soon as this one line is used up.
MMLTokenizer::MMLTokenizer(const MString& text) : line_(text) { InitCharClasses(); }

void MMLTokenizer::InitCharClasses()
{
    for (int c = 0; c < 256; ++c)
        classes_[c] = c <= 32 ? WhiteSpace : Ordinary;
    for (const char c : {'<', '>', '"', '/', '!', '='})
        classes_[uint8_t(c)] = Delimiter;
}

bool MMLTokenizer::NextLine()
{
    // No reader, or no line left: end of input is set and NextLine returns false.
    if (!reader_ || !reader_->ReadLine(line_)) {
        endOfInput_ = true;
        return false;
    }
    position_ = 0;
    return true;
}

bool MMLTokenizer::HasMore()
{
    // An empty line pulls the next one at once.
    if (line_.IsEmpty())
        return NextLine();
    if (position_ < line_.GetLength())
        return true;
    return NextLine();
}

void MMLTokenizer::SetEncoding(const MString& codecName)
{
    // Only a reader has a codec; for a string source the encoding is ignored.
    if (reader_)
        reader_->SetCodec(codecName);
}

MString MMLTokenizer::ReadToken()
{
    if (!HasMore())
        return MString();
    // White space before the token is skipped; a delimiter met first comes back as a one-character
    // token and is not consumed.
    while (IsSeparator(Current())) {
        if (IsDelimiter(Current()))
            return MString(Current());
        ++position_;
        if (!HasMore())
            return MString();
    }
    const int32_t start = position_++;
    while (!IsSeparator(Current()))
        ++position_;
    const int32_t end = position_;
    // A white-space end is consumed, a delimiter end is left for NextDelimiter; in "a=b" the token
    // is "a" and the position stays on "=".
    if (!IsDelimiter(Current()))
        ++position_;
    return line_.Mid(start, end - start);
}

MChar MMLTokenizer::NextDelimiter()
{
    while (HasMore()) {
        const MChar c = Current();
        // An ordinary character means a token follows: null is returned and nothing is consumed.
        // White space is skipped; a delimiter is consumed and returned.
        if (!IsSeparator(c))
            return MChar(0);
        ++position_;
        if (IsDelimiter(c))
            return c;
    }
    return MChar(0);
}

MChar MMLTokenizer::ReadNonSpaceChar()
{
    while (HasMore()) {
        const MChar c = Current();
        ++position_;
        if (!IsWhite(c))
            return c;
    }
    return MChar(0);
}

MString MMLTokenizer::ReadText(MChar stop) { return Collapse(stop, false); }

// The index of stop when the text from position_ to stop on this line is already collapsed (no
// white space at either end, only single spaces between words), else -1; "a b<" gives the index of
// "<", "a  b<" gives -1.
int32_t MMLTokenizer::CollapsedEnd(MChar stop) const
{
    // A white stop could not be told apart from the spaces being checked.
    if (IsWhite(stop))
        return -1;
    bool afterWhite = true; // white space at the start is not collapsed
    for (int32_t i = position_; i < line_.GetLength(); ++i) {
        const MChar c = line_.GetChar(i);
        if (c == stop)
            return afterWhite && i > position_ ? -1 : i;
        if (IsWhite(c)) {
            if (afterWhite || c != MChar(u' '))
                return -1;
            afterWhite = true;
        } else {
            afterWhite = false;
        }
    }
    return -1;
}

MString MMLTokenizer::Collapse(MChar stop, bool required)
{
    MString result;
    if (!HasMore())
        return result;
    // Most text needs no collapsing: it is taken in one piece.
    if (const int32_t end = CollapsedEnd(stop); end >= 0) {
        const int32_t start = position_;
        position_ = end + 1;
        return line_.Mid(start, end - start);
    }
    // Slow path, possibly across lines: each run of white space, leading and trailing ones
    // included, becomes one space, so "  x  y <" gives " x y ".
    for (;;) {
        bool spaced = false;
        while (IsWhite(Current())) {
            ++position_;
            spaced = true;
            if (!HasMore()) {
                // Input ending inside white space is an error only for ReadUntil; ReadText returns
                // what it has.
                if (required)
                    MThrowInvalidMarkup("No ending delimiter found.");
                return result;
            }
        }
        if (Current() == stop) {
            ++position_;
            if (spaced)
                result.AppendChar(u' ');
            return result;
        }
        const int32_t start = position_++;
        while (!IsWhite(Current()) && Current() != stop)
            ++position_;
        if (spaced || !result.IsEmpty())
            result.AppendChar(u' ');
        result.Append(line_.Mid(start, position_ - start));
        if (Current() == stop) {
            ++position_;
            return result;
        }
    }
}

MString MMLTokenizer::ReadUntil(MChar stop, bool collapse)
{
    if (!HasMore())
        return MString();
    if (collapse)
        return Collapse(stop, true);
    MString result;
    for (;;) {
        // position_ may lie past the line's end and is clamped before the search. Lines are
        // appended one after another as the reader returns them.
        const int32_t from = std::min(position_, line_.GetLength());
        const int32_t found = line_.Find(stop, from);
        if (found >= 0) {
            result.Append(line_.Mid(from, found - from));
            position_ = found + 1;
            return result;
        }
        result.Append(line_.Mid(from));
        // Running out of lines before stop is an error.
        if (!NextLine())
            MThrowInvalidMarkup("No ending delimiter found.");
    }
}

MString MMLTokenizer::ReadUntilString(const MString& terminator)
{
    MString result;
    if (!HasMore())
        return result;
    // Reads word by word, so white space between kept words becomes one space, and the terminator
    // is searched case-insensitively within each word; "a b]]>" gives "a b" and leaves the
    // position just after "]]>".
    for (;;) {
        for (;;) {
            // Running out of input before the terminator throws.
            if (!HasMore())
                MThrowInvalidMarkup("No ending delimiter found.");
            if (!IsWhite(Current()))
                break;
            ++position_;
        }
        const int32_t start = position_;
        while (!IsWhite(Current()))
            ++position_;
        const MString word = line_.Mid(start, position_ - start);
        const int32_t found = word.FindNoCase(terminator);
        const MString kept = found < 0 ? word : word.Mid(0, found);
        if (!kept.IsEmpty()) {
            if (!result.IsEmpty())
                result.AppendChar(u' ');
            result.Append(kept);
        }
        if (found >= 0) {
            position_ = start + found + terminator.GetLength();
            return result;
        }
    }
}
