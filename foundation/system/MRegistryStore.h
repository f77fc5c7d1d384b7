#pragma once

#include "foundation/system/MRegistryKey.h"

#include <functional>
#include <string>
#include <vector>

class MStringList;

struct MRegistryValue {
    MString name;
    uint32_t type = MRegistryKey::TypeNone;
    std::string data; // the value's bytes as the store keeps them
};

// One key of a registry store in memory, with its sub-keys and values. Names
// compare without regard to ASCII case; accents and other letters are kept apart.
// Half a character (an unpaired surrogate) in a name is U+FFFD, as the store's
// file keeps it, both where a name is compared and where it is stored.
struct MRegistryNode {
    MString name;
    std::vector<MRegistryNode> keys;
    std::vector<MRegistryValue> values;

    // The key at the end of the path below this one; null when it is missing.
    MRegistryNode* FindPath(const MStringList& path);
    const MRegistryNode* FindPath(const MStringList& path) const;
    // The key at the end of the path, made where missing.
    MRegistryNode& MakePath(const MStringList& path, bool& changed);
    // False when there is no such sub-key or it has sub-keys of its own.
    bool RemoveKeyWithoutSubKeys(const MString& name);
    const MRegistryValue* FindValue(const MString& name) const;
    // A value of that name keeps the name as first written.
    void SetValue(const MString& name, uint32_t type, const std::string& data);
};

// The files of the registry: one per root, read whole and replaced whole. A
// change takes the store's exclusive lock, reads the file again, changes it and
// writes it back atomically, so changes of other processes are never lost; a
// read takes the shared lock. A file that does not parse is never rewritten:
// every operation on its root throws. So does every operation on a store that
// another user could have written (its folder refused by the folder rule or
// one that another user may write, as the file: others, a group that is not
// the owner's alone, an access list; or a file that is another user's or that
// another user may write): its entries are not believed, and a change would
// pass them off as its own.
namespace MRegistryStore {

// Keys nested deeper than this are refused, so a store stays readable.
constexpr int32_t MaxKeyDepth = 200;

// How long an operation waits for the lock that another process holds before
// it fails with the store's error: 10 seconds unless set otherwise (tests).
void SetLockTimeout(int32_t milliseconds);

// The file that holds the root's store.
MString GetFile(MRegistryRoot root);

MRegistryNode Read(MRegistryRoot root);
// The change returns whether it changed anything; only then is the file written.
void Update(MRegistryRoot root, const std::function<bool(MRegistryNode&)>& change);

} // namespace MRegistryStore
