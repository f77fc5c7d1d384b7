// The packaging tool: writes large resource libraries, self-extracting
// programs, external payload files with their digest, and the built-in
// resource block of a program as C++ source.
//
//   tarnwick-pack library [--zlib] [--plain-items] [--compress-directory] DIRECTORY.xml OUTPUT
//       Every element with a "source" attribute (a file, relative to the
//       directory's folder) becomes an item: its bytes, compressed with bzip2
//       (or zlib, or stored plain), with "filestart" and "filesize" in place
//       of "source". A "file" element also gets "mode": the source's
//       permission bits in octal, which the installer applies.
//   tarnwick-pack sfx PROGRAM LIBRARY OUTPUT
//       The program, the library, "MSFXMSFX" and the library's size.
//   tarnwick-pack setupdat LIBRARY FOLDER
//       FOLDER/setup.dat and FOLDER/setup.dat.md5 (its digest, one line).
//   tarnwick-pack multi LIBRARY FOLDER PARTS
//       FOLDER/setup.multi describing PARTS part files FOLDER/setupN.cab.
//   tarnwick-pack resources INDEX.xml OUTPUT.cpp [BUILD_FOLDER]
//       A small resource library from the index (root "solution", element
//       "resources"; each "resource..." element with a "file" attribute gets
//       that file's bytes, deflated when "compressed" is non-zero), as C++
//       source that registers it as the program's built-in resources. The
//       "file" is relative to the index's folder, or to BUILD_FOLDER when the
//       element has "built" non-zero (a file the build writes).
//   tarnwick-pack style [--textured] DEFINITION.xml SOURCES OUTPUT
//       A style file from the style definition and the folder of its item
//       sources (see StyleWriter.h), checked by the base style's parse, or
//       with --textured by the textured style's (every element).
//   tarnwick-pack iconsheet ICONS.vec OUTPUT.png
//       A contact sheet of the vector icons for review: each icon at 10 and
//       at 21 pixels, dark on white, in source order, 16 to a row.
//   tarnwick-pack keygen NAME
//       An Ed25519 key pair: NAME.key (the secret key, readable by its owner
//       only) and NAME.pub (the public key), each as one line of hexadecimal
//       digits; the public one is what the installer's build setting
//       TARNWICK_UPDATE_PUBLIC_KEY takes.
//   tarnwick-pack sign FILE KEY
//       FILE.sig: the 64-byte detached signature of FILE made with the secret key KEY.
#include "foundation/core/MException.h"
#include "foundation/crypto/MSignature.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MMultiFileStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/streams/MZLibStream.h"
#include "foundation/system/MFile.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "tools/pack/BZip2Writer.h"
#include "tools/pack/IconRenderer.h"
#include "tools/pack/StyleWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

enum class Compression { None, ZLib, BZip2 };

struct LibraryOptions {
    Compression items = Compression::BZip2;
    bool compressDirectory = false;
    bool zlib = false; // zlib instead of bzip2, for items and directory alike
    bool textured = false; // style files: checked by the textured style's parse
};

// Compresses everything written between construction and Finish into the target.
class Compressor {
public:
    Compressor(MStream& target, Compression kind)
    {
        if (kind == Compression::ZLib)
            zlib_ = std::make_unique<MZLibStream>(&target, true);
        else if (kind == Compression::BZip2)
            bzip2_ = std::make_unique<BZip2Writer>(target);
        else
            plain_ = &target;
    }
    MStream& Input() { return zlib_ ? *zlib_ : bzip2_ ? static_cast<MStream&>(*bzip2_) : *plain_; }
    void Finish()
    {
        if (zlib_) {
            zlib_->Terminate();
            zlib_->Close();
        }
        if (bzip2_)
            bzip2_->Finish();
    }

private:
    std::unique_ptr<MZLibStream> zlib_;
    std::unique_ptr<BZip2Writer> bzip2_;
    MStream* plain_ = nullptr;
};

MMemoryStream ReadWholeFile(const MString& path)
{
    MStdFileStream file(path, MStdFileStream::ModeRead);
    MMemoryStream bytes;
    file.CopyToLargeBlocks(bytes);
    return bytes;
}

// Copies a file through the compressor into the output; the bytes read.
int64_t WriteItem(const MString& path, MStream& output, Compression kind)
{
    MStdFileStream file(path, MStdFileStream::ModeRead);
    Compressor compressor(output, kind);
    std::vector<uint8_t> chunk(1 << 20);
    int64_t total = 0;
    for (;;) {
        const int32_t n = file.Read(chunk.data(), int32_t(chunk.size()));
        if (n <= 0)
            break;
        compressor.Input().Write(chunk.data(), n);
        total += n;
    }
    compressor.Finish();
    return total;
}

void WriteLargeLibrary(const MString& directoryPath, const MString& outputPath, const LibraryOptions& options)
{
    MXMLItem directory;
    directory.LoadFromFile(directoryPath);
    const MString base = MFile::GetDirectory(MFile::MakeAbsolutePath(directoryPath));
    const Compression algorithm = options.zlib ? Compression::ZLib : Compression::BZip2;

    MStdFileStream output;
    output.OpenCreate(outputPath);
    MXMLItemTreeIterator it(&directory);
    while (MXMLItem* item = it.Next()) {
        if (!item->HasAttribute("source"))
            continue;
        const MString source = MFile::JoinPath(base, item->GetAttribute());
        const int64_t start = output.GetPosition();
        const int64_t size
            = WriteItem(source, output, options.items == Compression::None ? Compression::None : algorithm);
        item->RemoveAttribute("source");
        if (item->GetName() == "file") {
            const auto permissions = std::filesystem::status(source.ToUTF8()).permissions();
            item->SetAttribute("mode", MString::FromInt64(int64_t(permissions) & 07777, 8));
        }
        item->SetAttribute("filestart", start);
        item->SetAttribute("filesize", size);
    }

    MMemoryStream text;
    directory.SaveToStream(text, false, "utf-8");
    MMD5Stream md5;
    md5.Write(text.GetData(), int32_t(text.GetSize()));
    md5.Finish();

    MMemoryStream stored;
    Compressor compressor(stored, options.compressDirectory ? algorithm : Compression::None);
    compressor.Input().Write(text.GetData(), int32_t(text.GetSize()));
    compressor.Finish();
    if (stored.GetSize() > MLargeResourceLibrary::MaxDirectorySize)
        throw MException("The directory is larger than 2 MiB.");
    output.Write(stored.GetData(), int32_t(stored.GetSize()));

    uint32_t flags = 0;
    if (options.items != Compression::None)
        flags |= MLargeResourceLibrary::ItemsCompressed;
    if (options.compressDirectory)
        flags |= MLargeResourceLibrary::DirectoryCompressed;
    if (!options.zlib)
        flags |= MLargeResourceLibrary::UseBzip2;
    md5.WriteDigest(output);
    const uint64_t size = uint64_t(stored.GetSize());
    output.WriteU32(uint32_t(size));
    output.WriteU32(uint32_t(size >> 32));
    output.WriteU32(flags);
    output.Close();
}

void WriteSelfExtracting(const MString& programPath, const MString& libraryPath, const MString& outputPath)
{
    MStdFileStream output;
    output.OpenCreate(outputPath);
    {
        MStdFileStream program(programPath, MStdFileStream::ModeRead);
        program.CopyToLargeBlocks(output);
    }
    MStdFileStream library(libraryPath, MStdFileStream::ModeRead);
    library.CopyToLargeBlocks(output);
    const uint64_t size = uint64_t(library.GetSize());
    output.Write("MSFXMSFX", 8);
    output.WriteU32(uint32_t(size));
    output.WriteU32(uint32_t(size >> 32));
    output.Close();
    // The result runs like the program it was made from.
    std::filesystem::permissions(outputPath.ToUTF8(),
                                 std::filesystem::status(programPath.ToUTF8()).permissions());
}

void WriteSetupData(const MString& libraryPath, const MString& folder)
{
    const MString data = MFile::JoinPath(folder, "setup.dat");
    MFile::CopyFile(libraryPath, data);
    MStdFileStream file(data, MStdFileStream::ModeRead);
    MMD5Stream md5;
    file.CopyToLargeBlocks(md5);
    md5.Finish();
    MStdFileStream digest;
    digest.OpenCreate(data + ".md5");
    digest.WriteLine(md5.GetDigestHex());
    digest.Close();
}

void WriteMultiPart(const MString& libraryPath, const MString& folder, const MString& partsText)
{
    const int64_t parts = partsText.ToInt64();
    if (parts < 1)
        throw MException("The number of parts must be at least 1.");
    MStdFileStream library(libraryPath, MStdFileStream::ModeRead);
    const int64_t size = library.GetSize();
    MMultiFileStream set;
    set.Create(MFile::JoinPath(folder, "setup.multi"), MFile::JoinPath(folder, "setup"),
               std::max<int64_t>(1, (size + parts - 1) / parts));
    library.CopyToLargeBlocks(set);
    set.Close();
}

void WriteResourceBlock(const MString& indexPath, const MString& outputPath, const MString& buildFolder)
{
    MXMLItem index;
    index.LoadFromFile(indexPath);
    const MString base = MFile::GetDirectory(MFile::MakeAbsolutePath(indexPath));
    MMemoryStream data;
    if (MXMLItem* resources = index.FindSubItem("resources")) {
        MXMLItemPrefixIterator it(resources, "resource");
        while (MXMLItem* item = it.Next()) {
            if (!item->HasAttribute("file"))
                continue;
            const MString file = item->GetAttribute();
            const bool built = item->GetAttribute("built", 0) != 0;
            if (built && buildFolder.IsEmpty())
                throw MException("The resource " + file + " is built: name the build folder.");
            MMemoryStream bytes = ReadWholeFile(MFile::JoinPath(built ? buildFolder : base, file));
            const int64_t offset = data.GetSize();
            Compressor compressor(
                data, item->GetAttribute("compressed", 0) ? Compression::ZLib : Compression::None);
            compressor.Input().Write(bytes.GetData(), int32_t(bytes.GetSize()));
            compressor.Finish();
            item->RemoveAttribute("file");
            item->RemoveAttribute("built");
            item->SetAttribute("offset", offset);
            item->SetAttribute("size", data.GetSize() - offset);
        }
    }
    MMemoryStream block;
    MResourceLibrary::Write(block, index, data.GetData(), int32_t(data.GetSize()));

    std::string source = "// Generated by tarnwick-pack from the resource index; do not edit.\n"
                         "#include \"foundation/app/MModule.h\"\n\nnamespace {\n\n"
                         "alignas(8) const unsigned char builtInResources[] = {";
    const uint8_t* bytes = block.GetData();
    for (int64_t i = 0; i < block.GetSize(); ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%s%u,", i % 20 == 0 ? "\n    " : "", bytes[i]);
        source += number;
    }
    source
        += "\n};\n\n"
           "// Registered before main, for the module's Initialize.\n"
           "[[maybe_unused]] const bool registered\n"
           "    = (MRegisterGlobalResources(builtInResources, int32_t(sizeof builtInResources)), true);\n\n"
           "} // namespace\n";
    MStdFileStream output;
    output.OpenCreate(outputPath);
    output.Write(source.data(), int32_t(source.size()));
    output.Close();
}

void WriteTextFile(const MString& path, const MString& line, bool ownerOnly)
{
    MStdFileStream file;
    file.OpenCreate(path);
    // Restricted before the key goes in.
    if (ownerOnly)
        std::filesystem::permissions(
            path.ToUTF8(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    file.WriteLine(line);
    file.Close();
}

void WriteKeyPair(const MString& name)
{
    MSignature::PublicKey publicKey;
    MSignature::SecretKey secretKey;
    MSignature::GenerateKeyPair(publicKey, secretKey);
    WriteTextFile(name + ".key", MSignature::ToHex(secretKey.data(), secretKey.size()), true);
    WriteTextFile(name + ".pub", MSignature::ToHex(publicKey.data(), publicKey.size()), false);
}

void WriteSignature(const MString& path, const MString& keyPath)
{
    MMemoryStream keyBytes = ReadWholeFile(keyPath);
    MString keyText = MString::FromUTF8(
        std::string(reinterpret_cast<const char*>(keyBytes.GetData()), size_t(keyBytes.GetSize())));
    keyText.Trim();
    MSignature::SecretKey key;
    if (!MSignature::ParseHex(keyText, key.data(), key.size()))
        throw MException("The key file does not hold a secret key of tarnwick-pack keygen.");
    MMemoryStream bytes = ReadWholeFile(path);
    const MSignature::Signature signature = MSignature::Sign(bytes.GetData(), size_t(bytes.GetSize()), key);
    MStdFileStream output;
    output.OpenCreate(path + ".sig");
    output.Write(signature.data(), int32_t(signature.size()));
    output.Close();
}

void WriteIconSheet(const MString& iconsPath, const MString& outputPath)
{
    const std::vector<IconSource> icons = IconSource::Load(iconsPath);
    constexpr int32_t perRow = 16, cell = 40;
    const int32_t rows = (int32_t(icons.size()) + perRow - 1) / perRow;
    MBitmap sheet(perRow * cell, std::max(rows, 1) * cell);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&sheet);
    drawer.FillRectangle(sheet.GetRect(), MColor(255, 255, 255, 255), MColorOp::Copy);
    for (size_t i = 0; i < icons.size(); ++i) {
        const int32_t x = int32_t(i % perRow) * cell, y = int32_t(i / perRow) * cell;
        const int32_t sizes[] = {10, 21};
        int32_t left = x + 3;
        for (int32_t size : sizes) {
            const MBitmap icon = icons[i].Render(size);
            for (int32_t v = 0; v < size; ++v)
                for (int32_t u = 0; u < size; ++u) {
                    const uint8_t a = icon.GetPixel(u, v).a;
                    const uint8_t c = uint8_t(255 - a * 235 / 255);
                    *sheet.GetPixelAddress(left + u, y + 10 + v) = MColor(c, c, c, 255);
                }
            left += size + 4;
        }
    }
    sheet.SavePNG(outputPath);
}

int Usage()
{
    std::fprintf(
        stderr,
        "usage: tarnwick-pack library [--zlib] [--plain-items] [--compress-directory] DIRECTORY.xml OUTPUT\n"
        "       tarnwick-pack sfx PROGRAM LIBRARY OUTPUT\n"
        "       tarnwick-pack setupdat LIBRARY FOLDER\n"
        "       tarnwick-pack multi LIBRARY FOLDER PARTS\n"
        "       tarnwick-pack resources INDEX.xml OUTPUT.cpp [BUILD_FOLDER]\n"
        "       tarnwick-pack style [--textured] DEFINITION.xml SOURCES OUTPUT\n"
        "       tarnwick-pack iconsheet ICONS.vec OUTPUT.png\n"
        "       tarnwick-pack keygen NAME\n"
        "       tarnwick-pack sign FILE KEY\n");
    return 2;
}

int Run(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return Usage();
    const std::string& command = arguments[0];
    std::vector<MString> operands;
    LibraryOptions options;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--zlib")
            options.zlib = true;
        else if (a == "--plain-items")
            options.items = Compression::None;
        else if (a == "--compress-directory")
            options.compressDirectory = true;
        else if (a == "--textured")
            options.textured = true;
        else if (a.rfind("--", 0) == 0)
            return Usage();
        else
            operands.push_back(MString::FromUTF8(a));
    }
    if (command == "library" && operands.size() == 2)
        WriteLargeLibrary(operands[0], operands[1], options);
    else if (command == "sfx" && operands.size() == 3)
        WriteSelfExtracting(operands[0], operands[1], operands[2]);
    else if (command == "setupdat" && operands.size() == 2)
        WriteSetupData(operands[0], operands[1]);
    else if (command == "multi" && operands.size() == 3)
        WriteMultiPart(operands[0], operands[1], operands[2]);
    else if (command == "resources" && (operands.size() == 2 || operands.size() == 3))
        WriteResourceBlock(operands[0], operands[1], operands.size() == 3 ? operands[2] : MString());
    else if (command == "style" && operands.size() == 3)
        WriteStyleFile(operands[0], operands[1], operands[2], options.textured);
    else if (command == "iconsheet" && operands.size() == 2)
        WriteIconSheet(operands[0], operands[1]);
    else if (command == "keygen" && operands.size() == 1)
        WriteKeyPair(operands[0]);
    else if (command == "sign" && operands.size() == 2)
        WriteSignature(operands[0], operands[1]);
    else
        return Usage();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const MException& exception) {
        std::fprintf(stderr, "tarnwick-pack: %s\n", exception.GetMessage().ToUTF8().c_str());
        return 1;
    }
}
