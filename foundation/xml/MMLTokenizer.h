#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

class MTextReader;

// The reading state under the mark-up parser: the current line (lines come
// from a text reader, or the whole text is one string), the position in it
// and the class of every character code 0-255. Line ends are never seen as
// characters: each reader treats the end of a line as white space or drops it.
class MMLTokenizer {
public:
    enum CharClass : uint8_t { Ordinary = 0, WhiteSpace = 1, Delimiter = 2 };

    // Lines from the reader, which must outlive the tokenizer.
    explicit MMLTokenizer(MTextReader& reader);
    // The whole text as one line.
    explicit MMLTokenizer(const MString& text);
    MMLTokenizer(const MMLTokenizer&) = delete;
    MMLTokenizer& operator=(const MMLTokenizer&) = delete;

    // Codes 0-32 white space; < > " / ! = delimiters; everything else ordinary.
    void InitCharClasses();
    void SetCharClass(uint8_t code, CharClass charClass) { classes_[code] = charClass; }
    // Characters above 255 are always ordinary.
    bool IsSeparator(MChar c) const { return c.Code() < 256 && classes_[c.Code()] != Ordinary; }
    bool IsDelimiter(MChar c) const { return c.Code() < 256 && classes_[c.Code()] == Delimiter; }
    bool IsEndOfInput() const { return endOfInput_; }

    // The next line from the reader; false (and the end of input) when there is none.
    bool NextLine();
    bool HasMore();
    // Switches the reader's codec; the bytes it has buffered are decoded with it too.
    void SetEncoding(const MString& codecName);

    // A word up to the next separator (the separator after it consumed unless it
    // is a delimiter), or a delimiter as a one-character string left unread.
    MString ReadToken();
    // Consumes white space and returns the delimiter after it (consumed); NUL,
    // with nothing consumed, when an ordinary character comes first.
    MChar NextDelimiter();
    MChar ReadNonSpaceChar();
    // Text up to and including the stop character, every run of white space
    // (line ends included) made one space.
    MString ReadText(MChar stop);
    // Text up to the stop character, collapsed like ReadText or raw (line ends
    // dropped); the input ending first throws.
    MString ReadUntil(MChar stop, bool collapse);
    // Words up to the terminator (found inside one word, any letter case), joined
    // by single spaces; the input ending first throws.
    MString ReadUntilString(const MString& terminator);

private:
    // The character at the position; NUL at or past the end of the line.
    MChar Current() const { return position_ < line_.GetLength() ? line_.GetChar(position_) : MChar(0); }
    static bool IsWhite(MChar c) { return c.Code() < 33; }
    MString Collapse(MChar stop, bool required);
    // Where the stop character stands in this line when the text before it is
    // already collapsed (no white space at either end, single blanks between
    // words); -1 otherwise.
    int32_t CollapsedEnd(MChar stop) const;

    MTextReader* reader_ = nullptr;
    uint8_t classes_[256];
    MString line_;
    int32_t position_ = 0;
    bool endOfInput_ = false;
};

// "Invalid file contents. " followed by the reason, both translated (code 256).
[[noreturn]] void MThrowInvalidMarkup(const char* reason);
