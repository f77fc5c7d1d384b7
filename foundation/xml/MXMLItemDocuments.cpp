// Loading and saving whole documents into and out of the document element.
#include "foundation/core/MException.h"
#include "foundation/streams/MAtomicFileStream.h"
#include "foundation/streams/MDispatchStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/streams/MTextReader.h"
#include "foundation/streams/MTextWriter.h"
#include "foundation/streams/MZLibStream.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MMLEntityTable.h"
#include "foundation/xml/MMLTokenizer.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLParser.h"

#include <algorithm>

namespace {

// Indentation stops growing here, however deep the tree.
constexpr int32_t MaxIndent = 32;
// Indented text is broken at the first space this many characters into a line.
constexpr int32_t TextLineLength = 60;

void CheckName(const MString& name)
{
    // A tag without a name cannot be written, so saving stops here.
    if (name.IsEmpty())
        throw MException(TranslateText("XML entity cannot have empty name."), MErrorGeneral);
}

// "<" name and the attributes: a space, the name, "=" and the escaped value in double quotes.
void AppendStartTag(MString& out, const MXMLItem& item, const MMLEntityTable& entities)
{
    // Leaves the tag open; callers close it with "/>" or ">". Only values are escaped, not names.
    out.AppendChar(u'<');
    out.Append(item.GetName());
    for (int32_t i = 0; i < item.GetAttributeCount(); ++i) {
        const MAttribute& attribute = item.GetAttributeAt(i);
        out.AppendChar(u' ');
        out.Append(attribute.first);
        out.Append("=\"");
        out.Append(entities.Escape(attribute.second));
        out.AppendChar(u'"');
    }
}

// Answers "no more data" once the decompressing stream has delivered its last
// byte: after that it would read its inner stream again and, finding it at its
// end, throw, so a document whose last line has no line feed would fail.
class EndOfCompressedData : public MDispatchStream {
public:
    explicit EndOfCompressedData(MStream& inner) : MDispatchStream(inner) {}

    int32_t Read(void* buffer, int32_t count) override
    {
        // After the first short read the inner stream is never read again.
        if (ended_ || count <= 0)
            return 0;
        const int32_t n = inner_->Read(buffer, count);
        // A read returning fewer bytes than asked is taken as the end of the data.
        ended_ = n < count;
        return n;
    }

private:
    bool ended_ = false;
};

MString Tabs(int32_t count)
{
    MString tabs;
    tabs.AppendRepeated(u'\t', count);
    return tabs;
}

} // namespace

bool MXMLItem::LoadFromStream(MStream& stream)
{
    // The item is emptied before parsing, so a load that throws leaves it partly filled or empty.
    Clear();
    MTextReader reader;
    // Decoding starts as UTF-8 with a 1024-byte buffer.
    reader.Open(stream, "utf-8", 1024);
    MMLTokenizer tokenizer(reader);
    MLibraryInternals::MXMLParser parser(*this);
    const bool result = parser.Parse(tokenizer);
    // Input with a "<" but no element is an error, while input without any "<" returns false.
    if (result && !parser.HasRootElement())
        throw MException(TranslateText("The XML does not contain any elements."), MErrorGeneral);
    return result;
}

void MXMLItem::LoadFromFile(const MString& path)
{
    MStdFileStream file(path, MStdFileStream::ModeRead);
    LoadFromStream(file);
}

void MXMLItem::LoadCompressed(MStream& stream)
{
    // Kept so the plain-text fallback reads from the same start.
    const int64_t position = stream.GetPosition();
    try {
        MZLibStream zlib(&stream, false);
        EndOfCompressedData document(zlib);
        // A false result (no "<" in the inflated data) falls through to the plain reading as well.
        if (LoadFromStream(document))
            return;
    } catch (const MException&) {
        // Not compressed, damaged or no document in it: read the bytes as plain XML.
    }
    stream.Seek(position, MSeekBegin);
    LoadFromStream(stream);
}

void MXMLItem::LoadCompressedFromFile(const MString& path)
{
    MStdFileStream file(path, MStdFileStream::ModeRead);
    LoadCompressed(file);
}

void MXMLItem::SaveToStream(MStream& stream, bool compact, const MString& encoding)
{
    MTextWriter writer(stream, encoding);
    // The declaration names the same encoding the writer is given.
    MString declaration("<?xml version=\"1.0\" encoding=\"");
    declaration.Append(encoding);
    declaration.Append("\"?>");
    writer.WriteLine(declaration);
    MMLEntityTable entities;
    // The lookup is built once for the whole tree and freed after writing.
    entities.BuildLookup();
    if (compact)
        WriteCompact(writer, entities, 0);
    else
        WriteIndented(writer, entities, 0);
    entities.FreeLookup();
    writer.Close();
}

void MXMLItem::SaveToFile(const MString& path, bool compact, const MString& encoding)
{
    MAtomicFileStream file(path);
    SaveToStream(file, compact, encoding);
    // Only a save that returned reaches Commit; an exception skips it.
    file.Commit();
}

void MXMLItem::SaveCompressed(MStream& stream, const MString& encoding)
{
    MZLibStream zlib(&stream, true);
    // Compressed documents are always written in the compact form.
    SaveToStream(zlib, true, encoding);
    zlib.Terminate();
    zlib.Close();
}

void MXMLItem::SaveCompressedToFile(const MString& path, const MString& encoding)
{
    MAtomicFileStream file(path);
    SaveCompressed(file, encoding);
    file.Commit();
}

void MXMLItem::WriteIndented(MTextWriter& writer, const MMLEntityTable& entities, int32_t depth) const
{
    CheckName(name_);
    const MString outer = Tabs(depth);
    MString line = outer;
    AppendStartTag(line, *this, entities);
    // With neither text nor sub-items the tag closes itself.
    if (GetChildCount() == 0 && text_.IsEmpty()) {
        line.Append("/>");
        writer.WriteLine(line);
        return;
    }
    line.AppendChar(u'>');
    writer.WriteLine(line);
    const MString text = entities.Escape(text_);
    if (!text.IsEmpty()) {
        const MString inner = Tabs(depth + 1);
        for (int32_t start = 0;;) {
            // The search for a break starts 60 characters in: with spaces at 65 and 130 in a
            // 150-character text, lines hold characters 0-64 and 66-129, then the rest from 131;
            // the spaces at the breaks are dropped.
            const int32_t space = text.Find(u' ', start + TextLineLength);
            if (space < 0) {
                writer.WriteLine(inner + text.Mid(start));
                break;
            }
            writer.WriteLine(inner + text.Mid(start, space - start));
            start = space + 1;
        }
    }
    for (int32_t i = 0; i < GetChildCount(); ++i)
        GetChild(i)->WriteIndented(writer, entities, std::min(depth + 1, MaxIndent));
    line = outer;
    line.Append("</");
    line.Append(name_);
    line.AppendChar(u'>');
    writer.WriteLine(line);
}

void MXMLItem::WriteCompact(MTextWriter& writer, const MMLEntityTable& entities, int32_t depth) const
{
    CheckName(name_);
    MString out;
    AppendStartTag(out, *this, entities);
    if (GetChildCount() == 0 && text_.IsEmpty()) {
        out.Append("/>");
    } else {
        out.AppendChar(u'>');
        out.Append(entities.Escape(text_));
        // The start tag and text go out before the sub-items, so the sub-items follow on the same
        // line.
        writer.WriteString(out);
        out.Clear();
        for (int32_t i = 0; i < GetChildCount(); ++i)
            GetChild(i)->WriteCompact(writer, entities, depth + 1);
        out.Append("</");
        out.Append(name_);
        out.AppendChar(u'>');
    }
    // Only the root and its direct sub-items end with a line break: a root a holding b (holding c)
    // and an empty b gives "<a><b><c/></b>", then "<b/>", then "</a>", one per line.
    if (depth <= 1)
        writer.WriteLine(out);
    else
        writer.WriteString(out);
}
