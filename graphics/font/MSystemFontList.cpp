#include "graphics/font/MSystemFontList.h"

#include "foundation/app/MModule.h"
#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/system/MSynchronizer.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MFontEngine.h"
#include "platform/FileSystem.h"

#include <atomic>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr const char* cacheFileName = "SystemFonts.cache";

std::atomic<MSystemFontCacheWrites> cacheWrites {MSystemFontCacheWrites::Direct};

// The answers found while the writes are held, as attributes of the cache's
// root; lookups on several threads take the lock.
std::mutex keptLock;
MXMLItem& KeptAnswers()
{
    static MXMLItem kept("MSystemFontCache");
    return kept;
}

// Families of the other platform that no installed file has, with the
// installed families that stand in for each, tried in order for the style:
// the family of the same look first, then the other font package's family
// of the same kind, so that either package alone serves every style. A face
// whose style name is not regular, bold or italic forms a family of its own
// ("DejaVu Sans Book"), so every such family of a stand-in is listed.
struct FamilySubstitute {
    const char* family;
    const char* lookAlike; // families separated by ";"
    const char* sameKind;
};
constexpr const char* liberationSans = "Liberation Sans;Liberation Sans Bold Italic";
constexpr const char* liberationSerif = "Liberation Serif;Liberation Serif Bold Italic";
constexpr const char* liberationMono = "Liberation Mono;Liberation Mono Bold Italic";
constexpr const char* dejaVuSans
    = "DejaVu Sans Book;DejaVu Sans;DejaVu Sans Oblique;DejaVu Sans Bold Oblique";
constexpr const char* dejaVuSerif
    = "DejaVu Serif Book;DejaVu Serif;DejaVu Serif Italic;DejaVu Serif Bold Italic";
constexpr const char* dejaVuSansMono
    = "DejaVu Sans Mono Book;DejaVu Sans Mono;DejaVu Sans Mono Oblique;DejaVu Sans Mono Bold Oblique";
constexpr FamilySubstitute familySubstitutes[] = {
    {"Arial", liberationSans, dejaVuSans},
    {"Times New Roman", liberationSerif, dejaVuSerif},
    {"Courier New", liberationMono, dejaVuSansMono},
    {"Tahoma", dejaVuSans, liberationSans},
    {"Verdana", dejaVuSans, liberationSans},
    {"Segoe UI", dejaVuSans, liberationSans},
    {"MS Sans Serif", dejaVuSans, liberationSans},
    {"Microsoft Sans Serif", dejaVuSans, liberationSans},
};

// Each folder is listed whole; a folder that is not there adds nothing (the
// empty path would list the whole machine).
void ListFontFiles(MStringList& files)
{
    MFileFilter filter;
    filter.Add(MString(), "ttf;otf");
    const MStringList folders = MSystemFontFolders();
    for (int32_t i = 0; i < folders.GetCount(); ++i) {
        try {
            if (MFile::DirectoryExists(folders.GetItem(i)))
                MFile::GetFileList(false, true, MString(), folders.GetItem(i), true, files, &filter);
        } catch (const MException&) {
            // A folder that cannot be listed adds nothing; the others still count.
        }
    }
}

[[noreturn]] void ThrowFontNotFound(const char* message, const MString& family)
{
    throw MException(MStringFormatter(TranslateText(message)).Arg(family).ToString(), MErrorGeneral);
}

struct FamilyMatch {
    int32_t first = -1; // the family's first entry (fewest style flags)
    int32_t match = -1; // its entry of exactly the style
};

FamilyMatch FindStyle(const MString& family, bool bold, bool italic)
{
    const MSystemFontList& list = MGetSystemFontList();
    FamilyMatch result;
    int32_t i = list.FindFamily(family);
    if (i < 0)
        return result;
    // The search lands on any entry of the family: back to its first.
    const MString found = list.GetItem(i).GetFamily();
    while (i > 0 && list.GetItem(i - 1).CompareFamily(found) == 0)
        --i;
    result.first = i;
    for (; i < list.GetCount() && list.GetItem(i).CompareFamily(found) == 0; ++i) {
        if (list.GetItem(i).IsBold() == bold && list.GetItem(i).IsItalic() == italic) {
            result.match = i;
            break;
        }
    }
    return result;
}

// The cache names the files the engine opens: it is believed only where no
// other user could have written it. Anything else reads as no answers.
void LoadCache(const MString& path, MXMLItem& cache)
{
    try {
        MStdFileStream file(path, MStdFileStream::ModeRead | MStdFileStream::ModeNoFollow);
        if (!file.IsPrivateToRunner() || !cache.LoadFromStream(file))
            cache.Clear();
    } catch (const MException&) {
        cache.Clear();
    }
    cache.SetName("MSystemFontCache");
}

// A cached answer is taken without a look at the file, unless something
// other than a font file stands there now (a FIFO, a device, a folder): that
// counts as a miss, since opening it could block.
bool IsUsableAnswer(const MString& path)
{
    const std::string file = path.ToUTF8();
    return !platform::EntryExists(file) || platform::IsRegularFile(file);
}

void AddAnswers(MXMLItem& cache, const MXMLItem& answers)
{
    for (int32_t i = 0; i < answers.GetAttributeCount(); ++i)
        cache.SetAttribute(answers.GetAttributeAt(i).GetName(), answers.GetAttributeAt(i).GetValue());
}

// Writes the answers into the cache file in the per-user data folder (made
// as needed); a failure is ignored: the next run looks them up again.
void WriteAnswers(const MXMLItem& answers)
{
    try {
        const MString path = MModule::GetDataPath_File_User(MString(cacheFileName), false);
        MXMLItem cache("MSystemFontCache");
        LoadCache(path, cache); // a damaged cache is replaced
        AddAnswers(cache, answers);
        cache.SaveToFile(path, false, "utf-8");
    } catch (const MException&) {
    }
}

} // namespace

void MSetSystemFontCacheWrites(MSystemFontCacheWrites writes)
{
    const std::lock_guard<std::mutex> kept(keptLock);
    if (cacheWrites == MSystemFontCacheWrites::Never)
        return; // for the rest of the process
    cacheWrites = writes;
    if (writes == MSystemFontCacheWrites::Held)
        return;
    if (writes == MSystemFontCacheWrites::Direct && KeptAnswers().GetAttributeCount() > 0)
        WriteAnswers(KeptAnswers());
    KeptAnswers().Clear();
}

MStringList MSystemFontFolders()
{
    MStringList folders;
    const auto add = [&](MString (*folderOf)()) {
        try {
            const MString folder = folderOf();
            if (!folder.IsEmpty())
                folders.Add(folder);
        } catch (const MException&) {
            // A folder that cannot be found or made holds no font.
        }
    };
    add([] { return MString("/usr/share/fonts"); });
    add([] { return MFile::GetSystemPath(14); });
    add([] {
        return cacheWrites == MSystemFontCacheWrites::Direct ? MModule::GetDataPath_Global("Fonts")
                                                             : MModule::FindDataPath_Global("Fonts");
    });
    return folders;
}

MString MNoSystemFontsMessage()
{
    return MStringFormatter(
               TranslateText("No fonts are available on the system. No font file was found in {0}. "
                             "Install a font package, such as fonts-dejavu-core, and start the "
                             "program again."))
        .Arg(MSystemFontFolders().Join(", "))
        .ToString();
}

// --- The list ----------------------------------------------------------------

MSystemFontList& MGetSystemFontList()
{
    static MSystemFontList list;
    return list;
}

int MCompareSystemFonts(const MFontDescriptor& a, const MFontDescriptor& b)
{
    return MFontDescriptor::Compare(a, b);
}

void MSystemFontList::Sort() { entries_.Sort(MCompareSystemFonts); }

int32_t MSystemFontList::FindFamily(const MString& family) const
{
    return entries_.BinarySearch(
        family, [](const MFontDescriptor& entry, const MString& name) { return entry.CompareFamily(name); });
}

void MFont::ReScanSystemFonts()
{
    MStringList files;
    ListFontFiles(files);
    MLocker locker(&MFontEngineLock());
    MSystemFontList& list = MGetSystemFontList();
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        const MString& path = files.GetItem(i);
        FT_Face face = nullptr;
        if (MOpenFontFile(path, &face) != 0)
            continue;
        auto descriptor = std::make_unique<MFontDescriptor>();
        descriptor->SetPath(path);
        try {
            descriptor->SetFromFace(face);
        } catch (const MException&) {
            descriptor.reset(); // a face without a family is left out
        }
        FT_Done_Face(face);
        if (descriptor)
            list.Add(descriptor.release());
    }
    // The family lookup is a binary search: whatever was collected is sorted.
    list.Sort();
}

void MFont::EnsureSystemFontsScanned()
{
    MLocker locker(&MFontEngineLock());
    // While the engine is down nothing can be scanned; the next call tries again.
    if (MGetSystemFontList().IsScanned() || !MGetFontLibrary())
        return;
    MGetSystemFontList().SetScanned();
    ReScanSystemFonts();
}

int32_t MFont::GetSystemFontCount()
{
    MLocker locker(&MFontEngineLock());
    return MGetSystemFontList().GetCount();
}

const MFontDescriptor& MFont::GetFirstSystemFont()
{
    MLocker locker(&MFontEngineLock());
    return MGetSystemFontList().GetItem(0);
}

// --- Lookup by family ----------------------------------------------------------

MString MSystemFontCacheKey(const MString& family, bool bold, bool italic)
{
    MString key = family;
    key.MakeIdentifier();
    key.Append(bold ? "B" : "0");
    key.Append(italic ? "I" : "0");
    return key;
}

MStringList MSubstituteFontFamilies(const MString& family)
{
    MStringList families;
    for (const FamilySubstitute& entry : familySubstitutes) {
        if (family == MString(entry.family)) {
            families = MString(entry.lookAlike).Split(u';');
            const MStringList sameKind = MString(entry.sameKind).Split(u';');
            for (int32_t i = 0; i < sameKind.GetCount(); ++i)
                families.Add(sameKind.GetItem(i));
        }
    }
    return families;
}

void GetSystemFontDescriptor(const MString& family, bool bold, bool italic, bool anyStyle,
                             MFontDescriptor& result)
{
    const MString key = MSystemFontCacheKey(family, bold, italic);
    const bool direct = cacheWrites == MSystemFontCacheWrites::Direct;
    MString cachePath;
    MXMLItem cache("MSystemFontCache");
    try {
        cachePath = direct ? MModule::GetDataPath_File_User(MString(cacheFileName), false)
                           : MModule::FindDataPath_File(MString(cacheFileName), false);
    } catch (const MException&) {
        // no cache to read: every lookup is a miss
    }
    if (!cachePath.IsEmpty())
        LoadCache(cachePath, cache); // an unreadable cache answers nothing
    {
        const std::lock_guard<std::mutex> kept(keptLock);
        AddAnswers(cache, KeptAnswers()); // none unless the writes are held
    }
    if (cache.HasAttribute(key)) {
        const MString answer = cache.GetAttribute();
        if (IsUsableAnswer(answer)) {
            result.SetFamily(family);
            result.SetStyleFlag(MFontDescriptor::BoldFlag, bold);
            result.SetStyleFlag(MFontDescriptor::ItalicFlag, italic);
            result.SetPath(answer);
            return;
        }
    }

    MLocker locker(&MFontEngineLock());
    MFont::EnsureSystemFontsScanned();
    MStringList families;
    families.Add(family);
    const bool substituted = MGetSystemFontList().FindFamily(family) < 0;
    if (substituted)
        families = MSubstituteFontFamilies(family);
    int32_t first = -1, match = -1;
    for (int32_t f = 0; f < families.GetCount() && match < 0; ++f) {
        const FamilyMatch found = FindStyle(families.GetItem(f), bold, italic);
        match = found.match;
        if (first < 0)
            first = found.first;
    }
    if (first < 0)
        ThrowFontNotFound("Font {0} was not found in the system.", family);
    // No file has the family asked for in any style: a stand-in's face
    // serves every style, which the font then emulates.
    if (match < 0 && (anyStyle || substituted))
        match = first;
    if (match < 0)
        ThrowFontNotFound("Font {0} was not found in the system with correct styles.", family);

    result = MGetSystemFontList().GetItem(match);
    locker.Unlock();
    {
        const std::lock_guard<std::mutex> kept(keptLock);
        if (cacheWrites == MSystemFontCacheWrites::Held)
            KeptAnswers().SetAttribute(key, result.GetPath());
    }
    if (!direct || cachePath.IsEmpty())
        return;
    cache.SetName("MSystemFontCache");
    cache.SetAttribute(key, result.GetPath());
    try {
        cache.SaveToFile(cachePath, false, "utf-8");
    } catch (const MException&) {
        // The answer stands; the next run looks it up again.
    }
}
