#include "foundation/text/MStringScanner.h"

#include "foundation/text/MNumberText.h"

#include <algorithm>

namespace {

// White space of the matching: a character below U+0021 other than the terminator.
bool IsSpace(MChar c) { return !c.IsNull() && c.IsWhiteSpace(); }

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
        MChar ch = MCharAtOrEnd(pattern, i++);
        if (ch.IsNull() || MCharAtOrEnd(text, j).IsNull())
            return;
        if (ch == u'{') {
            if (MCharAtOrEnd(pattern, i) == u'{') {
                ++i;
                if (MCharAtOrEnd(text, j) != u'{')
                    return;
                ++j;
                continue;
            }
            const MStringPlaceholder read = MStringPlaceholder::Read(pattern, i);
            // A placeholder whose index lies outside the records is matched over but not kept.
            MStringScannerField ignored;
            const bool inRange = read.index >= 0 && read.index < MStringScannerData::MaxFields;
            MStringScannerField& field = inRange ? data.fields[read.index] : ignored;
            if (inRange) {
                data.indexCount = std::max(data.indexCount, read.index + 1);
                ++data.fieldCount;
            }
            field.flags |= read.flags; // width and precision are not kept
            const int32_t start = j;
            // The field runs up to the character that follows the placeholder in the
            // pattern, or up to white space when white space (or the end) follows.
            const MChar stop = MCharAtOrEnd(pattern, i);
            if (stop.IsWhiteSpace()) {
                while (!MCharAtOrEnd(text, j).IsWhiteSpace())
                    ++j;
            } else {
                while (!MCharAtOrEnd(text, j).IsNull() && MCharAtOrEnd(text, j) != stop)
                    ++j;
            }
            field.text = text.Mid(start, j - start);
            continue;
        }
        if (ch == u'}') {
            // "}}" stands for "}"; a "}" alone is dropped, and one at the end ends the pattern.
            ch = MCharAtOrEnd(pattern, i++);
            if (ch.IsNull())
                return;
        }
        if (IsSpace(ch)) {
            // One or more blanks in the pattern match one or more in the text.
            if (!IsSpace(MCharAtOrEnd(text, j)))
                return;
            while (IsSpace(MCharAtOrEnd(pattern, i)))
                ++i;
            do
                ++j;
            while (IsSpace(MCharAtOrEnd(text, j)));
            if (MCharAtOrEnd(text, j).IsNull())
                return;
            continue;
        }
        if (ch != MCharAtOrEnd(text, j))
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
        value = field->text.ParseInteger(field->flags & MStringPlaceholder::Hexadecimal ? 16 : 10);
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
        = field->text.ParseInteger(field->flags & MStringPlaceholder::Hexadecimal ? 16 : 10, &consumed);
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
