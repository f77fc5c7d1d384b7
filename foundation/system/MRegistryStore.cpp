#include "foundation/system/MRegistryStore.h"

#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileSystemError.h"
#include "foundation/system/MSystemError.h"
#include "foundation/text/MNumberText.h"
#include "foundation/text/MUTF8.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

std::atomic<int32_t> lockTimeout {10000};

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// A name as the store's file keeps it: half a character (an unpaired
// surrogate) is written there as U+FFFD, so it is U+FFFD here too, before any
// comparison, or the name given would never find the one read back.
MString StoredName(const MString& name)
{
    const std::u16string units = name.ToUTF16();
    const std::u16string stored = MReplaceHalfCharacters(units.data(), units.size());
    return stored == units ? name : MString::FromUnits(stored.data(), int32_t(stored.size()));
}

bool SameName(const MString& first, const MString& second)
{
    const MString a = StoredName(first);
    const MString b = StoredName(second);
    if (a.GetLength() != b.GetLength())
        return false;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (LowerAscii(a.GetChar(i).Code()) != LowerAscii(b.GetChar(i).Code()))
            return false;
    return true;
}

template <typename Node>
Node* FindKeyIn(Node& node, const MString& name)
{
    for (auto& key : node.keys)
        if (SameName(key.name, name))
            return &key;
    return nullptr;
}

template <typename Node>
Node* FindPathIn(Node& node, const MStringList& path)
{
    Node* key = &node;
    for (int32_t i = 0; key && i < path.GetCount(); ++i)
        key = FindKeyIn(*key, path.GetItem(i));
    return key;
}

MString HiveFile(MRegistryRoot root)
{
    const int kind = root == MRegistryRoot::LocalMachine ? 0 : 1;
    return MFile::JoinPath(MFile::GetSystemPath(kind), "Registry.xml");
}

[[noreturn]] void ThrowStoreError(const MString& file)
{
    throw MException(MString("Registry store ") + file + " is not usable: " + MGetLastErrorText());
}

// The hive's XML: a "Registry" element holding "Key" elements (attribute
// "Name") nested as the keys are, each holding its "Value" elements
// (attributes "Name", "Type" and "Data", the bytes as hexadecimal text).
const MString RootElement("Registry");
const MString KeyElement("Key");
const MString ValueElement("Value");
const MString NameAttribute("Name");
const MString TypeAttribute("Type");
const MString DataAttribute("Data");

[[noreturn]] void ThrowCorrupt(const MString& file)
{
    throw MException(MString("Registry store ") + file + " is damaged.");
}

// What the store says is believed only when no other user could have written
// it: its folder passes the folder rule, and the file is no link, belongs to
// the runner or root, and neither its group nor others may write it.
[[noreturn]] void ThrowUntrusted(const MString& file)
{
    throw MException(MString("Registry store ") + file + " could have been changed by another user. "
                     + MUntrustedFileAdvice());
}

// Whoever may write the store's folder chooses what stands at the store's
// name (and at its lock's), so the folder is judged as the file is: another
// user's link or folder, or others' write without the sticky bit, by the
// folder rule and its words; any other user's write (others, a group that
// is not the owner's alone, an access list) makes the store untrusted.
void RefuseUntrustedFolderOf(const MString& file)
{
    const MString folder = MFile::GetDirectory(file);
    MRefuseUntrustedFolder(folder);
    const platform::FolderRefusal reason
        = platform::CheckFolder(MFile::MakeAbsolutePath(folder).ToUTF8(), true);
    if (reason == platform::FolderRefusal::UnreadableAccessList)
        throw MException(MFolderRefusalText(reason, folder));
    // The folder is named: the store's file may not even exist yet.
    if (reason != platform::FolderRefusal::None)
        throw MException(MString("Registry store ") + file + " cannot be believed: its folder " + folder
                         + " may be written by other users. " + MUntrustedFileAdvice());
}

std::string BytesFromHex(const MString& hex)
{
    std::string bytes;
    for (int32_t i = 0; i + 1 < hex.GetLength(); i += 2)
        bytes += char(MHexByteValue(hex.GetChar(i), hex.GetChar(i + 1)));
    return bytes;
}

MString HexFromBytes(const std::string& bytes)
{
    MString hex;
    for (const char c : bytes) {
        hex.AppendChar(MHexDigitCharOfHighNibble(uint8_t(c)));
        hex.AppendChar(MHexDigitCharOfLowNibble(uint8_t(c)));
    }
    return hex;
}

// Builds the key from its element; anything the store never writes throws.
void ReadKey(const MString& file, MXMLItem& element, MRegistryNode& key)
{
    for (int32_t i = 0; i < element.GetChildCount(); ++i) {
        MXMLItem& child = *element.GetChild(i);
        if (child.GetName() == KeyElement) {
            key.keys.push_back(MRegistryNode {child.GetAttribute(NameAttribute), {}, {}});
            ReadKey(file, child, key.keys.back());
        } else if (child.GetName() == ValueElement) {
            int32_t consumed = 0;
            const MString type = child.GetAttribute(TypeAttribute);
            const int64_t number = type.ToInt64(&consumed);
            const MString data = child.GetAttribute(DataAttribute);
            if (consumed != type.GetLength() || consumed == 0 || number < 0 || number > UINT32_MAX
                || data.GetLength() % 2 != 0)
                ThrowCorrupt(file);
            key.values.push_back(
                MRegistryValue {child.GetAttribute(NameAttribute), uint32_t(number), BytesFromHex(data)});
        } else {
            ThrowCorrupt(file);
        }
    }
}

void WriteKey(const MRegistryNode& key, MXMLItem& element)
{
    for (const MRegistryNode& subKey : key.keys) {
        auto* child = new MXMLItem(&element, KeyElement);
        child->SetAttribute(NameAttribute, subKey.name);
        WriteKey(subKey, *child);
    }
    for (const MRegistryValue& value : key.values) {
        auto* child = new MXMLItem(&element, ValueElement);
        child->SetAttribute(NameAttribute, value.name);
        child->SetAttribute(TypeAttribute, int64_t(value.type));
        child->SetAttribute(DataAttribute, HexFromBytes(value.data));
    }
}

// A store nobody has written yet is empty. A file is read whole, and it must
// end with the closing tag: the parser would take a cut-off file for a
// shorter store, and the next write would make the loss permanent.
MRegistryNode ReadHiveFile(const MString& file)
{
    MRegistryNode store;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> opened(platform::OpenFileNoFollow(file.ToUTF8()),
                                                                 &std::fclose);
    if (!opened) {
        if (errno == ENOENT)
            return store;
        ThrowStoreError(file);
    }
    // Judged through the descriptor: the file believed is the one read,
    // whatever is put at its name meanwhile.
    if (!platform::IsPrivateToRunner(opened.get()))
        ThrowUntrusted(file);
    std::string bytes;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, opened.get())) > 0;)
        bytes.append(chunk, n);
    if (std::ferror(opened.get()))
        ThrowStoreError(file);
    const size_t end = bytes.find_last_not_of(" \t\r\n");
    const std::string_view content(bytes.data(), end == std::string::npos ? 0 : end + 1);
    if (!content.ends_with("</Registry>") && !content.ends_with("<Registry/>"))
        ThrowCorrupt(file);
    if (bytes.size() > size_t(INT32_MAX))
        ThrowCorrupt(file);
    MMemoryStream memory(bytes.data(), int32_t(bytes.size()));
    MXMLItem root;
    if (!root.LoadFromStream(memory) || root.GetName() != RootElement)
        ThrowCorrupt(file);
    try {
        ReadKey(file, root, store);
    } catch (const MException&) {
        ThrowCorrupt(file); // a value's data that is no hexadecimal text, say
    }
    return store;
}

void WriteHiveFile(const MString& file, const MRegistryNode& store)
{
    MXMLItem root(RootElement);
    WriteKey(store, root);
    root.SaveToFile(file, false, "utf-8");
}

} // namespace

MRegistryNode* MRegistryNode::FindPath(const MStringList& path) { return FindPathIn(*this, path); }

const MRegistryNode* MRegistryNode::FindPath(const MStringList& path) const
{
    return FindPathIn(*this, path);
}

MRegistryNode& MRegistryNode::MakePath(const MStringList& path, bool& changed)
{
    if (path.GetCount() > MRegistryStore::MaxKeyDepth)
        throw MException(MString("Registry keys nest too deeply."));
    MRegistryNode* key = this;
    for (int32_t i = 0; i < path.GetCount(); ++i) {
        MRegistryNode* next = FindKeyIn(*key, path.GetItem(i));
        if (!next) {
            key->keys.push_back(MRegistryNode {StoredName(path.GetItem(i)), {}, {}});
            next = &key->keys.back();
            changed = true;
        }
        key = next;
    }
    return *key;
}

bool MRegistryNode::RemoveKeyWithoutSubKeys(const MString& keyName)
{
    const auto found = std::find_if(keys.begin(), keys.end(),
                                    [&](const MRegistryNode& key) { return SameName(key.name, keyName); });
    if (found == keys.end() || !found->keys.empty())
        return false;
    keys.erase(found);
    return true;
}

const MRegistryValue* MRegistryNode::FindValue(const MString& valueName) const
{
    for (const MRegistryValue& value : values)
        if (SameName(value.name, valueName))
            return &value;
    return nullptr;
}

void MRegistryNode::SetValue(const MString& valueName, uint32_t type, const std::string& data)
{
    for (MRegistryValue& value : values)
        if (SameName(value.name, valueName)) {
            value.type = type;
            value.data = data;
            return;
        }
    values.push_back(MRegistryValue {StoredName(valueName), type, data});
}

void MRegistryStore::SetLockTimeout(int32_t milliseconds) { lockTimeout = milliseconds; }

MString MRegistryStore::GetFile(MRegistryRoot root) { return HiveFile(root); }

MRegistryNode MRegistryStore::Read(MRegistryRoot root)
{
    const MString file = HiveFile(root);
    RefuseUntrustedFolderOf(file);
    // The file is only ever replaced whole, so a reader without the lock (a
    // store nobody has written yet, or a lock file it may not open) still sees
    // a complete file. A lock held for too long ends the read, as it ends a change.
    platform::FileLock lock;
    if (!lock.Lock((file + ".lock").ToUTF8(), false, false, lockTimeout) && errno == EWOULDBLOCK)
        ThrowStoreError(file);
    return ReadHiveFile(file);
}

void MRegistryStore::Update(MRegistryRoot root, const std::function<bool(MRegistryNode&)>& change)
{
    const MString file = HiveFile(root);
    // Nothing is made or written in a folder that the store's rule refuses.
    RefuseUntrustedFolderOf(file);
    MFile::CreatePath(MFile::GetDirectory(file));
    platform::FileLock lock;
    if (!lock.Lock((file + ".lock").ToUTF8(), true, true, lockTimeout))
        ThrowStoreError(file);
    // Every writer holds this lock, so the temporaries of writers that were killed are safe to remove.
    platform::RemoveStaleTemporaryFiles(file.ToUTF8());
    MRegistryNode store = ReadHiveFile(file);
    if (change(store))
        WriteHiveFile(file, store);
}
