/*
 * Builds a style file from a definition and a folder of item sources. WriteStyleFile walks the
 * folder's files in sorted order: ItemBytes turns each PNG into a TGA or MASK stream, while
 * AddIcons renders every icon of a .vec file at every size IconSizes finds. AddItem deflates each
 * result onto one shared data stream and records its offset and size under the definition's
 * resources element. The result (a three-word header, the compressed definition, then the data) is
 * parsed once by a style object between starting and stopping the font engine, and is written out
 * only if that parse returns.
 */
#include "tools/pack/StyleWriter.h"

#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/streams/MZLibStream.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/font/MFontEngine.h"
#include "tools/pack/IconRenderer.h"
#include "ui/style/MParseOnlyStyle.h"
#include "ui/style/MTexturedStyle.h"

#include <memory>
#include <vector>

namespace {

constexpr uint32_t maskMagic = 0x4B53414D; // "MASK"

MMemoryStream ReadFile(const MString& path)
{
    MStdFileStream file(path, MStdFileStream::ModeRead);
    MMemoryStream bytes;
    file.CopyToLargeBlocks(bytes);
    return bytes;
}

// Width and height go in low byte first; ItemBytes rejects sizes over 0xFFFF before calling, so
// they fit, e.g. width 300 gives bytes 44 and 1. Each row's width times 4 bytes is copied straight
// from bitmap memory, so the pixel byte order is the bitmap's own.
void WriteTGA(const MBitmap& image, MStream& out)
{
    uint8_t header[18] = {};
    header[2] = 2; // uncompressed true colour
    header[12] = uint8_t(image.GetWidth());
    header[13] = uint8_t(image.GetWidth() >> 8);
    header[14] = uint8_t(image.GetHeight());
    header[15] = uint8_t(image.GetHeight() >> 8);
    header[16] = 32;
    header[17] = 0x28; // eight alpha bits, rows from the top
    out.Write(header, sizeof header);
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        out.Write(image.GetPixelAddress(0, y), image.GetWidth() * 4);
}

// Five 32-bit words (magic, width, height and two zeros), then one alpha byte per pixel, row by
// row; a 10 x 10 icon gives 20 + 100 = 120 bytes.
void WriteMask(const MBitmap& image, MStream& out)
{
    out.WriteU32(maskMagic);
    out.WriteU32(uint32_t(image.GetWidth()));
    out.WriteU32(uint32_t(image.GetHeight()));
    out.WriteU32(0);
    out.WriteU32(0);
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        for (int32_t x = 0; x < image.GetWidth(); ++x)
            out.WriteU8(image.GetPixel(x, y).a);
}

// The comparison is case-sensitive, so callers lower the name first; a text shorter than the
// suffix gives false.
bool EndsWith(const MString& text, const char* suffix)
{
    const MString tail(suffix);
    return text.GetLength() >= tail.GetLength() && text.Mid(text.GetLength() - tail.GetLength()) == tail;
}

// The item's bytes as the style reads them.
MMemoryStream ItemBytes(const MString& path, const MString& fileName)
{
    const MString lower = fileName.ToLower();
    if (!EndsWith(lower, ".png"))
        return ReadFile(path);
    MBitmap image;
    image.LoadPNG(path);
    // Converted so that the pixels written below are true-colour pixels with their alpha, not
    // palette entries.
    if (image.IsPaletteMode())
        image.ConvertToTrueColor();
    if (image.GetWidth() > 0xFFFF || image.GetHeight() > 0xFFFF)
        throw MException(MStringFormatter(MString("The image {0} is too large.")).Arg(fileName).ToString());
    MMemoryStream bytes;
    if (EndsWith(lower, ".mask.png"))
        WriteMask(image, bytes);
    else
        WriteTGA(image, bytes);
    return bytes;
}

// The icon sizes the definition carries: its root attributes "IconSize" + k.
std::vector<int32_t> IconSizes(const MXMLItem& definition)
{
    const MString prefix("IconSize");
    std::vector<int32_t> sizes;
    for (int32_t i = 0; i < definition.GetAttributeCount(); ++i) {
        const MString& name = definition.GetAttributeAt(i).GetName();
        // The name must be longer than the prefix, so a bare "IconSize" is skipped; "IconSize16"
        // gives 16, and sizes outside 2 to 256 are dropped.
        if (name.GetLength() > prefix.GetLength() && name.Mid(0, prefix.GetLength()) == prefix) {
            const int64_t size = name.Mid(prefix.GetLength()).ToInt64();
            if (size >= 2 && size <= 256)
                sizes.push_back(int32_t(size));
        }
    }
    return sizes;
}

// Deflates the item into the data and lists it in the resource list.
void AddItem(MXMLItem& resources, MMemoryStream& data, const MString& id, MMemoryStream bytes)
{
    // The offset is taken before the deflate stream is made, and the braces close that stream
    // before the size is read, so the recorded size is the whole compressed length.
    const int64_t offset = data.GetSize();
    {
        MZLibStream zlib(&data, true);
        zlib.Write(bytes.GetData(), int32_t(bytes.GetSize()));
        zlib.Terminate();
        zlib.Close();
    }
    MXMLItem* item = resources.GetOrAddSubItem("resource" + id);
    // An offset already set means an earlier file gave the same id, e.g. "close.png" and
    // "close.mask.png" both give "close". Elements from the definition itself have no offset yet
    // and keep their other attributes.
    if (item->HasAttribute(MString("offset")))
        throw MException(MStringFormatter(MString("The style item {0} has two sources.")).Arg(id).ToString());
    item->SetAttribute(MString("id"), id);
    item->SetAttribute(MString("offset"), offset);
    item->SetAttribute(MString("size"), data.GetSize() - offset);
    item->SetAttribute(MString("compressed"), 1);
}

void AddIcons(MXMLItem& definition, MXMLItem& resources, MMemoryStream& data, const MString& path)
{
    const std::vector<IconSource> icons = IconSource::Load(path);
    // Sizes form the outer loop, so the items go in by size, then in source order, with ids such
    // as "icon16_" plus the icon's name.
    for (int32_t size : IconSizes(definition))
        for (const IconSource& icon : icons) {
            MMemoryStream bytes;
            WriteMask(icon.Render(size), bytes);
            AddItem(resources, data,
                    MStringFormatter(MString("icon{0}_")).Arg(size).ToString()
                        + MString::FromUTF8(icon.GetName()),
                    bytes);
        }
}

} // namespace

void WriteStyleFile(const MString& definitionPath, const MString& sourceFolder, const MString& outputPath,
                    bool textured)
{
    MXMLItem definition;
    definition.LoadFromFile(definitionPath);
    if (definition.GetName() != MString("mstyle"))
        throw MException(MString("The style definition's root must be \"mstyle\"."));
    MXMLItem* resources = definition.GetOrAddSubItem(MString("resources"));

    MStringList files;
    MFile::GetFileList(false, true, sourceFolder, sourceFolder, false, files);
    // The sorted order fixes where each item lands in the data, and which of two files sharing an
    // id raises the error.
    files.Sort();
    MMemoryStream data;
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        const MString& fileName = files.GetItem(i);
        // The id is everything before the first dot: "close.mask.png" gives "close", and a name
        // such as ".hidden" gives an empty id and is skipped.
        const int32_t dot = fileName.Find(MChar(u'.'));
        const MString id = dot < 0 ? fileName : fileName.Mid(0, dot);
        if (id.IsEmpty())
            continue;
        const MString path = MFile::JoinPath(sourceFolder, fileName);
        if (EndsWith(fileName.ToLower(), ".vec"))
            AddIcons(definition, *resources, data, path);
        else
            AddItem(*resources, data, id, ItemBytes(path, fileName));
    }
    // A resource element from the definition that no file filled still lacks an offset and fails
    // here, named by its element name, e.g. "resourceclose".
    for (int32_t i = 0; i < resources->GetChildCount(); ++i)
        if (!resources->GetChild(i)->HasAttribute(MString("offset")))
            throw MException(MStringFormatter(MString("No source for the style item {0}."))
                                 .Arg(resources->GetChild(i)->GetName())
                                 .ToString());
    // The header stores the sizes as 32-bit words and Write takes an int32 count, so larger data
    // cannot be stored.
    if (data.GetSize() > INT32_MAX)
        throw MException(MString("The style items are larger than 2 GiB."));

    MMemoryStream directory;
    definition.SaveCompressed(directory, MString("utf-8"));
    MMemoryStream style;
    // The leading word is zero, followed by the sizes of the compressed definition and of the item
    // data.
    style.WriteU32(0);
    style.WriteU32(uint32_t(directory.GetSize()));
    style.WriteU32(uint32_t(data.GetSize()));
    style.Write(directory.GetData(), int32_t(directory.GetSize()));
    style.Write(data.GetData(), int32_t(data.GetSize()));

    // The tool has no application module, which would start the font engine.
    MInitFontEngine();
    {
        std::unique_ptr<MBaseStyle> check;
        if (textured)
            check = std::make_unique<MTexturedStyle>();
        else
            check = std::make_unique<MParseOnlyStyle>();
        // Writing left the position at the end, so the stream is rewound before the style reads
        // it.
        style.Seek(0, MSeekBegin);
        check->LoadResources(style);
        check->ParseStyle(nullptr);
    }
    MDoneFontEngine();

    // Reached only when the parse above returned without throwing.
    MStdFileStream output;
    output.OpenCreate(outputPath);
    output.Write(style.GetData(), int32_t(style.GetSize()));
    output.Close();
}
