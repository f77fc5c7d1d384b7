/*
 * Opens, creates and deletes registry keys and reads and writes their values, each key named by a
 * handle's root and backslash path plus a name. Every operation checks and splits the names into
 * components, then reads the whole store or changes it through MRegistryStore::Update, with
 * Guarded turning store failures into the operation's message. Numbers are stored as little-endian
 * bytes and strings as UTF-16 with a terminator; GetValue turns each known type back into text.
 */
#include "foundation/system/MRegistryKey.h"

#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/system/MRegistryStore.h"

#include <cstring>

namespace {

// The components of a key name; false when one of them is refused.
bool SplitKeyName(const MString& name, MStringList& components)
{
    if (name.IsEmpty())
        return true;
    MString component;
    // The loop runs one past the end with a virtual "\" so the last component is flushed.
    // Components are appended, so a parent path and a name build one list; "A\B" gives A and B,
    // while "A\\B" or a leading or trailing "\" gives an empty part and is refused.
    for (int32_t i = 0; i <= name.GetLength(); ++i) {
        const MChar c = i < name.GetLength() ? name.GetChar(i) : MChar(u'\\');
        if (c != u'\\') {
            if (c == u'/' || c == u'\0')
                return false;
            component.AppendChar(c);
            continue;
        }
        const std::u16string units = component.ToUTF16();
        if (units.empty() || units == u"." || units == u"..")
            return false;
        components.Add(component);
        component.Clear();
    }
    return true;
}

MString JoinKeyPath(const MString& path, const MString& name)
{
    if (path.IsEmpty())
        return name;
    if (name.IsEmpty())
        return path;
    return path + "\\" + name;
}

[[noreturn]] void Fail(const char* operation, const MString& name)
{
    throw MException(MString::FromLiteral(operation) + name + ".");
}

// The key a handle names, checked and split; throws the operation's message
// when the handle holds nothing or the name is refused.
MStringList KeyComponents(const MRegistryHandle& parent, const MString& name, const char* operation)
{
    MStringList components;
    if (parent.IsNull() || !SplitKeyName(parent.GetPath(), components) || !SplitKeyName(name, components))
        Fail(operation, name);
    return components;
}

// Runs one store operation; a store that cannot be used ends in the
// operation's message followed by the store's reason, as a data failure
// (MErrorStream): the key may well be there, it cannot be told.
template <typename Action>
auto Guarded(const char* operation, const MString& name, Action action)
{
    try {
        // The return type follows the action's; exceptions other than MException pass through
        // unchanged.
        return action();
    } catch (const MException& error) {
        throw MException(MString::FromLiteral(operation) + name + ". " + error.GetMessage(), MErrorStream);
    }
}

std::string Number32Bytes(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char(value >> (8 * i));
    return bytes;
}

std::string StringBytes(const MString& value)
{
    std::string bytes;
    // Each UTF-16 unit goes low byte first, and a zero unit ends the data: "A" becomes 41 00 00
    // 00.
    for (const char16_t unit : value.ToUTF16() + u'\0') {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

// The little-endian number in the first size bytes; missing bytes count as zero.
uint64_t NumberFromBytes(const std::string& bytes, size_t size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size && i < bytes.size(); ++i)
        value |= uint64_t(uint8_t(bytes[i])) << (8 * i);
    return value;
}

// UTF-16 text up to its first zero. Two zero bytes follow the data, so text
// that lacks its terminator (or ends in half a unit) still ends.
MString TextFromBytes(const std::string& data)
{
    const std::string bytes = data + std::string(2, '\0');
    MString text;
    // Example: bytes 41 00 42 read as "AB", the padding completing the half unit.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        if (unit == 0)
            break;
        text.AppendChar(MChar(unit));
    }
    return text;
}

} // namespace

void MRegistryKey::Open(const MRegistryHandle& parent, const MString& name)
{
    const char* operation = "Cannot open registry key ";
    const MStringList components = KeyComponents(parent, name, operation);
    const bool found = Guarded(operation, name, [&] {
        MRegistryNode store = MRegistryStore::Read(parent.GetRoot());
        // The store is a copy local to the lambda, so only whether the path exists leaves it.
        return store.FindPath(components) != nullptr;
    });
    // A missing key throws without the store's reason, unlike a failed read.
    if (!found)
        Fail(operation, name);
    // The handle is set only after success, so a failed Open keeps the previous one.
    handle_ = MRegistryHandle(parent.GetRoot(), JoinKeyPath(parent.GetPath(), name));
}

void MRegistryKey::Create(const MRegistryHandle& parent, const MString& name)
{
    const char* operation = "Cannot create registry key ";
    const MStringList components = KeyComponents(parent, name, operation);
    Guarded(operation, name, [&] {
        MRegistryStore::Update(parent.GetRoot(), [&](MRegistryNode& store) {
            bool changed = false;
            // The lambda returns whether MakePath changed anything; an existing key is kept and
            // still becomes the handle.
            store.MakePath(components, changed);
            return changed;
        });
    });
    handle_ = MRegistryHandle(parent.GetRoot(), JoinKeyPath(parent.GetPath(), name));
}

void MRegistryKey::DeleteKey(const MRegistryHandle& parent, const MString& name)
{
    const char* operation = "Cannot delete registry key ";
    MStringList components = KeyComponents(parent, name, operation);
    // Both the handle's path and the name are empty here.
    if (components.IsEmpty())
        Fail(operation, name); // a root is no key to delete
    const MString last = components.GetLastItem();
    components.RemoveAt(components.GetCount() - 1);
    bool deleted = false;
    Guarded(operation, name, [&] {
        MRegistryStore::Update(parent.GetRoot(), [&](MRegistryNode& store) {
            MRegistryNode* above = store.FindPath(components);
            // False when the key above is gone or RemoveKeyWithoutSubKeys returns false; the same
            // result goes back to Update.
            deleted = above && above->RemoveKeyWithoutSubKeys(last);
            return deleted;
        });
    });
    if (!deleted)
        Fail(operation, name);
}

void MRegistryKey::SetValue(const MString& name, uint32_t value)
{
    SetRawValue(name, TypeNumber32, Number32Bytes(value));
}

void MRegistryKey::SetValue(const MString& name, const MString& value)
{
    SetRawValue(name, TypeString, StringBytes(value));
}

void MRegistryKey::SetRawValue(const MString& name, uint32_t type, const std::string& bytes)
{
    const char* operation = "Cannot set registry value ";
    MStringList components;
    // The value name is not split, so it may hold "\"; only a zero character is refused.
    if (handle_.IsNull() || name.Find(MChar(u'\0')) >= 0 || !SplitKeyName(handle_.GetPath(), components))
        Fail(operation, name);
    bool stored = false;
    Guarded(operation, name, [&] {
        MRegistryStore::Update(handle_.GetRoot(), [&](MRegistryNode& store) {
            MRegistryNode* key = store.FindPath(components);
            // The key may have been deleted since this handle was made; then nothing is stored and
            // the call fails.
            stored = key != nullptr;
            if (key)
                key->SetValue(name, type, bytes);
            return stored;
        });
    });
    if (!stored)
        Fail(operation, name);
}

MString MRegistryKey::GetValue(const MString& name) const
{
    const char* operation = "Cannot get registry value ";
    MStringList components;
    if (handle_.IsNull() || !SplitKeyName(handle_.GetPath(), components))
        Fail(operation, name);
    MRegistryValue value;
    const bool found = Guarded(operation, name, [&] {
        const MRegistryNode store = MRegistryStore::Read(handle_.GetRoot());
        const MRegistryNode* key = store.FindPath(components);
        const MRegistryValue* stored = key ? key->FindValue(name) : nullptr;
        if (stored)
            value = *stored;
        return stored != nullptr;
    });
    if (!found)
        Fail(operation, name);
    switch (value.type) {
    case TypeString:
    case TypeExpandString:
    case TypeMultiString:
        // Stops at the first zero, so a multi-string gives only its first string.
        return TextFromBytes(value.data);
    case TypeNumber32:
        // Read as signed: a stored 0xFFFFFFFF shows as "-1".
        return MString::FromInt64(int32_t(uint32_t(NumberFromBytes(value.data, 4))));
    case TypeNumber64:
        return MString::FromInt64(int64_t(NumberFromBytes(value.data, 8)));
    default:
        // Any other type reads as empty text rather than failing.
        return MString();
    }
}
