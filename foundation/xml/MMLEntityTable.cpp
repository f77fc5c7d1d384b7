/*
 * Converts between characters and mark-up entities over a table of (character, name) pairs, by
 * default the six standard ones. Unescape scans for "&" and tries the table's names in order.
 * Escape either replaces each entry's character across the whole text, one entry after another,
 * or, once BuildLookup has filled a 256-slot table, rewrites the text in a single pass through a
 * fixed buffer.
 */
#include "foundation/xml/MMLEntityTable.h"

#include <algorithm>
#include <iterator>

const MMLEntity MMLStandardEntities[6] = {
    {'&', "amp"}, {'<', "lt"}, {'>', "gt"}, {'\'', "apos"}, {'"', "quot"}, {'\n', "#10"},
};

namespace {

MString EntityText(const MMLEntity& entity)
{
    MString text("&");
    text.Append(MString::FromLiteral(entity.name));
    text.AppendChar(u';');
    return text;
}

bool IsReplaced(const MMLEntityLookup& lookup, MChar c)
{
    // The lookup covers one byte, so codes of 256 and above never have an entity.
    return c.Code() < 256 && lookup.replaced[c.Code()];
}

} // namespace

MMLEntityTable::MMLEntityTable()
    : MMLEntityTable(MMLStandardEntities, int32_t(std::size(MMLStandardEntities)))
{
}

MMLEntityTable::MMLEntityTable(const MMLEntity* entries, int32_t count) : count_(count), entries_(entries) {}

MString MMLEntityTable::Unescape(const MString& text) const
{
    int32_t from = text.Find(u'&');
    if (from < 0)
        return text;
    // Text before the first "&" is copied as it is; the appender adds the rest.
    MString result = text.Mid(0, from);
    MStringAppender out(result);
    const int32_t length = text.GetLength();
    while (from < length) {
        const MChar c = text.GetChar(from++);
        if (c != u'&') {
            out.AppendChar(c);
            continue;
        }
        const MMLEntity* match = nullptr;
        // The first name in table order that matches wins, so with names sharing a prefix the
        // order of the table decides.
        for (int32_t k = 0; k < count_ && !match; ++k) {
            const MString name = MString::FromLiteral(entries_[k].name);
            if (name.CompareAt(text, from, name.GetLength()) == 0)
                match = &entries_[k];
        }
        if (!match) {
            out.AppendChar(c);
            continue;
        }
        // For "a&lt;b", from points at "l" after the "&"; "lt" matches, "<" is written, and from
        // then moves 2 + 1 to "b".
        out.AppendChar(MChar::FromSignedByte(match->character));
        // The name and the one character after it, which should be ";"; at the
        // end of the text there may be none.
        from = std::min(length, from + int32_t(std::char_traits<char>::length(match->name)) + 1);
    }
    out.Flush();
    return result;
}

MString MMLEntityTable::Escape(const MString& text) const
{
    if (lookup_)
        return EscapeWithLookup(text);
    MString result = text;
    // "&" comes first, so the ampersands of later entities stay as they are.
    for (int32_t k = 0; k < count_; ++k)
        result.Replace(MChar::FromSignedByte(entries_[k].character), EntityText(entries_[k]));
    return result;
}

MString MMLEntityTable::EscapeWithLookup(const MString& text) const
{
    const int32_t length = text.GetLength();
    int32_t first = 0;
    // Finds the first character that has an entity; with none, the input comes back unchanged.
    while (first < length && !IsReplaced(*lookup_, text.GetChar(first)))
        ++first;
    if (first == length)
        return text; // nothing to escape: the text is shared, not copied
    // Output goes through a 1024-unit stack buffer that is appended to the result each time it
    // fills and once at the end, rather than growing the string unit by unit.
    constexpr int32_t ChunkSize = 1024;
    MString result;
    char16_t chunk[ChunkSize];
    int32_t fill = 0;
    const auto flush = [&] {
        result.AppendUnits(chunk, fill);
        fill = 0;
    };
    for (int32_t i = 0; i < length; ++i) {
        const MChar c = text.GetChar(i);
        if (IsReplaced(*lookup_, c)) {
            const MString& replacement = lookup_->replacement[c.Code()];
            for (int32_t j = 0; j < replacement.GetLength(); ++j) {
                // A replacement may straddle a flush, so the check sits inside the loop over its
                // units.
                if (fill == ChunkSize)
                    flush();
                chunk[fill++] = replacement.GetChar(j).Code();
            }
            continue;
        }
        if (fill == ChunkSize)
            flush();
        chunk[fill++] = c.Code();
    }
    flush();
    return result;
}

void MMLEntityTable::BuildLookup()
{
    FreeLookup();
    lookup_ = std::make_unique<MMLEntityLookup>();
    for (int32_t k = 0; k < count_; ++k) {
        // The cast to uint8_t makes a char above 0x7F index slots 128..255 instead of a negative
        // one. Each call replaces the previous lookup.
        const uint8_t code = uint8_t(entries_[k].character);
        lookup_->replaced[code] = true;
        lookup_->replacement[code] = EntityText(entries_[k]);
    }
}
