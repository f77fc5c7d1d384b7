/*
 * Parse reduces the format to its literal text and records, for each placeholder index, the
 * position where that argument's text will go, plus its flags, width, fill and precision. Each Arg
 * call renders one value with the settings of the placeholder that data.next points to, and Insert
 * places the text at that position and moves later positions along. Arguments must be given in
 * index order, because next advances by one on every Arg call, even when nothing is inserted.
 * ToString returns the result built so far.
 */
#include "foundation/text/MStringFormatter.h"

#include <algorithm>

namespace {

MString IntegerText(int64_t value, const MStringFormatterPlaceholder& p)
{
    return MString::FromInt64(value, p.flags & MStringPlaceholder::Hexadecimal ? 16 : 10, p.width,
                              MChar(char16_t(p.fill)));
}

MString IntegerText(uint64_t value, const MStringFormatterPlaceholder& p)
{
    return MString::FromUInt64(value, p.flags & MStringPlaceholder::Hexadecimal ? 16 : 10, p.width,
                               MChar(char16_t(p.fill)));
}

// The sign goes in front of the padded digits: the width counts digits only.
MString WithPlus(MString text, const MStringFormatterPlaceholder& p, bool positive)
{
    if ((p.flags & MStringPlaceholder::PlusSign) && positive)
        text.Insert(0, "+");
    return text;
}

} // namespace

MStringFormatter::MStringFormatter(const MString& format)
{
    CreateData();
    Parse(format);
}

void MStringFormatter::Parse(const MString& format)
{
    MStringFormatterData& data = *GetSharedData();
    // The appender's GetLength counts characters still pending, so positions taken while it
    // buffers already match the finished text. It flushes into data.result when Parse returns.
    MStringAppender literal(data.result);
    int32_t i = 0;
    for (;;) {
        MChar ch = MCharAtOrEnd(format, i++);
        if (ch.IsNull())
            break;
        if (ch == u'}') {
            // "}}" is one "}"; a lone "}" is dropped. A "}" that ends the format adds nothing.
            ch = MCharAtOrEnd(format, i++);
            if (ch.IsNull())
                break;
            literal.AppendChar(ch);
            continue;
        }
        if (ch != u'{') {
            literal.AppendChar(ch);
            continue;
        }
        // "{{" adds one "{".
        if (MCharAtOrEnd(format, i) == u'{') {
            ++i;
            literal.AppendChar(u'{');
            continue;
        }

        // Read leaves i just past the placeholder's "}" and throws if the format ends before it.
        const MStringPlaceholder read = MStringPlaceholder::Read(format, i);
        // An index outside the records is read over and produces nothing.
        if (read.index < 0 || read.index >= MStringFormatterData::MaxArguments)
            continue;
        MStringFormatterPlaceholder& placeholder = data.placeholders[read.index];
        // The count can skip indexes that the format never names; those keep position -1, and
        // NextPlaceholder rejects them.
        data.count = std::max(data.count, read.index + 1);
        // The argument goes where the placeholder stood in the literal text: for "a{0}b" the
        // position is 1 in "ab".
        placeholder.position = literal.GetLength();
        // Only placeholders already read have a position of 0 or more, so tie counts the earlier
        // ones at the same spot. In "{1}{0}", index 1 is read first with tie 0, then index 0 gets
        // tie 1.
        for (int32_t k = 0; k < data.count; ++k) {
            if (k != read.index && data.placeholders[k].position == placeholder.position)
                placeholder.tie = int8_t(placeholder.tie + 1);
        }
        // When an index appears more than once, the last position is kept, the flags of every
        // occurrence are combined, and only an occurrence that gives a width or precision replaces
        // the earlier one.
        placeholder.flags |= read.flags;
        if (read.hasWidth) {
            placeholder.fill = read.fill;
            placeholder.width = uint8_t(read.width);
        }
        if (read.hasPrecision)
            placeholder.precision = uint8_t(read.precision);
    }
}

const MStringFormatterPlaceholder* MStringFormatter::NextPlaceholder() const
{
    const MStringFormatterData& data = *GetSharedData();
    // An argument beyond the last placeholder, or one whose index the format never names, has
    // nowhere to go.
    if (data.next >= data.count || data.placeholders[data.next].position < 0)
        return nullptr;
    return &data.placeholders[data.next];
}

void MStringFormatter::Insert(const MString& text)
{
    MStringFormatterData& data = *GetSharedData();
    if (const MStringFormatterPlaceholder* p = NextPlaceholder()) {
        data.result.Insert(p->position, text);
        for (int32_t k = data.next + 1; k < data.count; ++k) {
            MStringFormatterPlaceholder& later = data.placeholders[k];
            // A placeholder at the same position but later in the format has the higher tie, so it
            // moves past the new text. In "{0}{1}", inserting "ab" for index 0 moves index 1 from
            // 0 to 2.
            if (later.position > p->position || (later.position == p->position && later.tie > p->tie))
                later.position += text.GetLength();
        }
    }
    // next moves on even when there is no placeholder, so each argument uses up one index.
    ++data.next;
}

MStringFormatter& MStringFormatter::Arg(const MString& value)
{
    Insert(value);
    return *this;
}

MStringFormatter& MStringFormatter::Arg(int64_t value)
{
    const MStringFormatterPlaceholder* p = NextPlaceholder();
    // With no placeholder, an empty string still goes through Arg so that next advances. Zero gets
    // no "+".
    return Arg(p ? WithPlus(IntegerText(value, *p), *p, value > 0) : MString());
}

MStringFormatter& MStringFormatter::Arg(uint64_t value)
{
    const MStringFormatterPlaceholder* p = NextPlaceholder();
    return Arg(p ? WithPlus(IntegerText(value, *p), *p, value != 0) : MString());
}

MStringFormatter& MStringFormatter::Arg(double value)
{
    const MStringFormatterPlaceholder* p = NextPlaceholder();
    if (!p)
        return Arg(MString());
    // The precision reaches the conversion as a signed byte.
    return Arg(WithPlus(MString::FromDouble(value, int8_t(p->precision)), *p, 0 < value - 1e-20));
}

void MStringFormatter::ToString(MString& out) const { out = GetSharedData()->result; }

MString MStringFormatter::ToString() const { return GetSharedData()->result; }
