#include "foundation/text/MStringScanner.h"

#include "foundation/core/MException.h"
#include "foundation/text/MNumberText.h"

#include <algorithm>

namespace {

// The character at i, or 0 at and beyond the end.
MChar At(const MString& s, int32_t i) { return i < s.GetLength() ? s.GetChar(i) : MChar(); }

// White space of the matching: a character below U+0021 other than the terminator.
bool IsSpace(MChar c) { return !c.IsNull() && c.IsWhiteSpace(); }

// Reads over a decimal number of at most `digits` characters at i.
int32_t ReadNumber(const MString& pattern, int32_t& i, int32_t digits)
{
    int32_t consumed = 0;
    const int32_t value = pattern.Mid(i, digits).ToInt(&consumed);
    i += consumed;
    return value;
}

} // namespace

MStringScanner::MStringScanner(const MString& pattern, const MString& text)
{
    CreateData();
    GetSharedData()->text = text;
    Match(pattern);
}

void MStringScanner::Match(const MString& pattern)
{
    MStringScannerData& data = *GetSharedData();
    const MString& text = data.text;
    int32_t i = 0, j = 0;
    for (;;) {
        MChar ch = At(pattern, i++);
        if (ch.IsNull() || At(text, j).IsNull())
            return;
        if (ch == u'{') {
            if (At(pattern, i) == u'{') {
                ++i;
                if (At(text, j) != u'{')
                    return;
                ++j;
                continue;
            }
            const int32_t index = ReadNumber(pattern, i, 3);
            // A placeholder whose index lies outside the records is matched over but not kept.
            MStringScannerField ignored;
            const bool inRange = index >= 0 && index < MStringScannerData::MaxFields;
            MStringScannerField& field = inRange ? data.fields[index] : ignored;
            if (inRange) {
                data.indexCount = std::max(data.indexCount, index + 1);
                ++data.fieldCount;
            }
            const int32_t start = j;
            for (bool open = true; open;) {
                ch = At(pattern, i++);
                switch (ch.Code() & 0xFF) {
                case '}':
                    open = false;
                    break;
                case 0:
                    throw MException("Formatting string ends in an argument specification.");
                case ' ':
                case '0':
                case '.':
                    ReadNumber(pattern, i, 2); // width and precision are not kept
                    break;
                case '+':
                    field.flags |= MStringScannerField::PlusSign;
                    break;
                case 'x':
                    field.flags |= MStringScannerField::Hexadecimal;
                    break;
                default:
                    break;
                }
            }
            // The field runs up to the character that follows the placeholder in the
            // pattern, or up to white space when white space (or the end) follows.
            const MChar stop = At(pattern, i);
            if (stop.IsWhiteSpace()) {
                while (!At(text, j).IsWhiteSpace())
                    ++j;
            } else {
                while (!At(text, j).IsNull() && At(text, j) != stop)
                    ++j;
            }
            field.text = text.Mid(start, j - start);
            continue;
        }
        if (ch == u'}') {
            // "}}" stands for "}"; a "}" alone is dropped, and one at the end ends the pattern.
            ch = At(pattern, i++);
            if (ch.IsNull())
                return;
        }
        if (IsSpace(ch)) {
            // One or more blanks in the pattern match one or more in the text.
            if (!IsSpace(At(text, j)))
                return;
            while (IsSpace(At(pattern, i)))
                ++i;
            do
                ++j;
            while (IsSpace(At(text, j)));
            if (At(text, j).IsNull())
                return;
            continue;
        }
        if (ch != At(text, j))
            return;
        ++j;
    }
}

const MStringScannerField* MStringScanner::NextField() const
{
    const MStringScannerData& data = *GetSharedData();
    // A pattern may reach more placeholders than there are records; those read nothing.
    if (data.next >= data.fieldCount || data.next >= MStringScannerData::MaxFields)
        return nullptr;
    return &data.fields[data.next];
}

MStringScanner& MStringScanner::Get(int64_t& value)
{
    if (const MStringScannerField* field = NextField()) {
        value = field->text.ParseInteger(field->flags & MStringScannerField::Hexadecimal ? 16 : 10);
        ++GetSharedData()->next;
    }
    return *this;
}

std::optional<int64_t> MStringScanner::GetInteger()
{
    const MStringScannerField* field = NextField();
    if (!field)
        return std::nullopt;
    MStringScannerData& data = *GetSharedData();
    int32_t consumed = 0;
    const int64_t value
        = field->text.ParseInteger(field->flags & MStringScannerField::Hexadecimal ? 16 : 10, &consumed);
    if (consumed == 0)
        data.fieldCount = data.next;
    else
        ++data.next;
    return value;
}

MStringScanner& MStringScanner::Get(int& value)
{
    if (const auto read = GetInteger())
        value = int(*read);
    return *this;
}

MStringScanner& MStringScanner::Get(short& value)
{
    if (const auto read = GetInteger())
        value = short(*read);
    return *this;
}

MStringScanner& MStringScanner::Get(char& value)
{
    if (const auto read = GetInteger())
        value = char(*read);
    return *this;
}

MStringScanner& MStringScanner::Get(double& value)
{
    if (const MStringScannerField* field = NextField()) {
        MFromString(field->text, value);
        ++GetSharedData()->next;
    }
    return *this;
}

MStringScanner& MStringScanner::Get(float& value)
{
    if (const MStringScannerField* field = NextField()) {
        MFromString(field->text, value);
        ++GetSharedData()->next;
    }
    return *this;
}
