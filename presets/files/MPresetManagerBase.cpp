#include "presets/files/MPresetManagerBase.h"

#include "foundation/app/MModule.h"
#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MCompressedData.h"
#include "foundation/streams/MDispatchStream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MZLibStream.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "presets/files/MPresetMerge.h"

namespace {

constexpr int32_t MaxSharedAttributes = 100;

// The file name comes from the id, which may come from data: it must be one
// plain path component, so the file stays inside the per-user data folder.
void CheckPlainFileName(const MString& fileName)
{
    if (fileName.Find(u'/') >= 0 || fileName.Find(u'\\') >= 0)
        throw MException(
            MStringFormatter(TranslateText("Invalid relative path \"{0}\".")).Arg(fileName).ToString(),
            MErrorInvalidArgument);
    MFile::JoinPathContained(MString(), fileName); // refuses NUL, "." and ".."
}

// Reads an inflating stream up to the end of its data and no further than a
// limit: a small stored preset may inflate to any size, and past the limit
// the read fails as damaged compressed data does.
class BoundedInflation : public MDispatchStream {
public:
    BoundedInflation(MStream& inflating, int64_t limit) : MDispatchStream(inflating), limit_(limit) {}

    int32_t Read(void* buffer, int32_t count) override
    {
        // Once the data has ended the inflating stream would read its
        // exhausted inner stream again and throw.
        if (ended_ || count <= 0)
            return 0;
        const int32_t n = inner_->Read(buffer, count);
        ended_ = n < count;
        total_ += n;
        if (total_ > limit_) {
            exceeded_ = true;
            MThrowInvalidCompressedContent(MErrorStream);
        }
        return n;
    }

    bool Exceeded() const { return exceeded_; }

private:
    int64_t limit_;
    int64_t total_ = 0;
    bool ended_ = false;
    bool exceeded_ = false;
};

// Whether the bytes at the stream's position begin with a zlib header. No
// XML document starts that way, so such bytes are compressed data.
bool StartsLikeZlib(MStream& bytes)
{
    const int64_t start = bytes.GetPosition();
    uint8_t header[2] = {};
    const bool complete = bytes.Read(header, 2) == 2;
    bytes.Seek(start, MSeekBegin);
    const bool deflate = (header[0] & 0x0F) == 8 && (header[0] >> 4) <= 7;
    return complete && deflate && ((header[0] << 8) | header[1]) % 31 == 0;
}

void CollectPresetsBelow(MXMLItem& tree, MPresetManagerBase::ItemList& list, const MXMLItem* skipped1,
                         const MXMLItem* skipped2)
{
    for (int32_t i = 0; i < tree.GetChildCount(); ++i)
        if (tree.GetChild(i)->GetName() == "preset")
            list.Add(tree.GetChild(i));
    for (int32_t i = 0; i < tree.GetChildCount(); ++i) {
        MXMLItem* folder = tree.GetChild(i);
        if (folder->GetName() == "Directory" && folder != skipped1 && folder != skipped2)
            CollectPresetsBelow(*folder, list, nullptr, nullptr);
    }
}

} // namespace

MPresetManagerBase::~MPresetManagerBase() = default;

MString MPresetManagerBase::GetPresetFileName() const { return id_ + "presets.xml"; }

MString MPresetManagerBase::GetPresetFilePath() const
{
    const MString fileName = GetPresetFileName();
    CheckPlainFileName(fileName);
    const MString userPath = MModule::GetDataPath_File_User(fileName);
    const MString olderPath = MFile::JoinPath(MFile::GetDirectory(MFile::GetDirectory(userPath)), fileName);
    if (MFile::Exists(olderPath)) {
        try {
            MergePresetFile(userPath, olderPath, 0);
            MFile::Delete(olderPath);
        } catch (const MException&) {
            // The older copy stays and is tried again next time.
        }
    }
    return userPath;
}

int32_t MPresetManagerBase::MergePresetFile(const MString& targetPath, const MString& sourcePath,
                                            int32_t exchangeIndex)
{
    MXMLItem target;
    target.LoadFromFile(targetPath);
    MXMLItem source;
    source.LoadFromFile(sourcePath);
    const int32_t count = MergePresets(target, source, exchangeIndex, false);
    if (count > 0)
        target.SaveToFile(targetPath, false, "utf-8");
    return count;
}

int32_t MPresetManagerBase::CompressPresets(MXMLItem& root)
{
    int32_t count = 0;
    // One buffer for all presets. Kept alive, it also stops the allocator
    // from giving each preset's deflate state back to the system only to
    // fault it in again for the next one.
    MMemoryStream bytes;
    MXMLItemTreeIterator walk(&root);
    for (MXMLItem* preset = walk.Next(); preset; preset = walk.Next()) {
        if (preset->GetName() != "preset")
            continue;
        if (!preset->HasAttribute("name"))
            return 0;
        if (preset->HasAttribute("compressed"))
            continue;
        const MString name = preset->GetAttribute("name");
        const MString info = preset->GetAttribute("info", "");
        bytes.SetCapacity(0); // empty, keeping the buffer
        preset->SaveCompressed(bytes, "utf-8");
        preset->Clear();
        preset->SetAttribute("name", name);
        if (!info.IsEmpty())
            preset->SetAttribute("info", info);
        preset->SetAttribute("compressed", "1");
        preset->SetHexData(bytes);
        ++count;
    }
    return count;
}

void MPresetManagerBase::CollectPresets(MXMLItem& tree, ItemList& list, bool dropRandomizers)
{
    const MXMLItem* randomizer
        = dropRandomizers ? tree.FindSubItem("Directory", "Name", "Randomizer") : nullptr;
    const MXMLItem* randomizerMulti
        = dropRandomizers ? tree.FindSubItem("Directory", "Name", "Randomizer Multi") : nullptr;
    CollectPresetsBelow(tree, list, randomizer, randomizerMulti);
}

int32_t MPresetManagerBase::FindPresetIndex(MXMLItem& root, const ItemList& list, const MString& id)
{
    if (id.IsEmpty())
        return -1;
    if (id.GetChar(0) == u'~') {
        const int32_t position = id.Mid(1).ToInt();
        return position >= 0 && position < list.GetCount() ? position : -1;
    }
    const MStringList parts = id.Split(u'~');
    MXMLItem* folder = &root;
    for (int32_t i = 0; i + 1 < parts.GetCount(); ++i) {
        folder = folder->FindSubItem("Directory", "Name", parts.GetItem(i));
        if (!folder)
            return -1;
    }
    MXMLItem* preset = folder->FindSubItem("preset", "name", parts.GetItem(parts.GetCount() - 1));
    return preset ? list.IndexOf(preset) : -1;
}

MString MPresetManagerBase::BuildPresetId(MXMLItem& preset, const ItemList& list)
{
    if (!preset.HasAttribute("name"))
        return "~" + MString::FromInt64(list.IndexOf(&preset));
    MString id = preset.GetAttribute();
    for (MXMLItem* folder = preset.GetParent(); folder && folder->GetParent(); folder = folder->GetParent())
        id = folder->GetAttribute("Name", "") + "~" + id;
    return id;
}

void MPresetManagerBase::DecodeStoredPreset(MXMLItem& stored, MXMLItem& decoded)
{
    if (!stored.HasAttribute("compressed")) {
        decoded.Assign(stored);
        return;
    }
    MMemoryStream bytes;
    stored.GetHexData(bytes);
    DecodeCompressedDocument(bytes, decoded);
}

void MPresetManagerBase::DecodeCompressedDocument(MStream& bytes, MXMLItem& decoded)
{
    const int64_t start = bytes.GetPosition();
    const bool compressed = StartsLikeZlib(bytes);
    {
        MZLibStream zlib(&bytes, false);
        BoundedInflation document(zlib, MaxDecodedPresetSize);
        try {
            if (decoded.LoadFromStream(document))
                return;
        } catch (const MException&) {
            // Damaged compressed data is reported as such; only bytes that
            // are no zlib data at all are read as plain XML.
            if (compressed || document.Exceeded())
                throw;
        }
    }
    bytes.Seek(start, MSeekBegin);
    decoded.LoadFromStream(bytes);
}

void MPresetManagerBase::CopySharedAttributeValues(MXMLItem& stored, MXMLItem& decoded)
{
    MXMLItem* folder = stored.GetParent();
    for (int32_t n = 0; n < MaxSharedAttributes; ++n) {
        const MString name = "SharedAttribute" + MString::FromInt64(n);
        MString value;
        if (stored.HasAttribute(name))
            value = stored.GetAttribute();
        else if (folder && folder->HasAttribute(name))
            value = folder->GetAttribute();
        else
            break;
        decoded.SetAttribute(name, value);
    }
}
