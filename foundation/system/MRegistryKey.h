#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

// The two stores of the registry: the machine's (in the shared data folder) and
// the user's (in the user's data folder).
enum class MRegistryRoot : uint8_t { None, LocalMachine, CurrentUser };

// A registry key as the store finds it: its root and its path below the root
// ("\"-separated). It is only an address, so changes by other processes are
// seen by every later operation.
class MRegistryHandle {
public:
    MRegistryHandle() = default;
    explicit MRegistryHandle(MRegistryRoot root, const MString& path = MString()) : root_(root), path_(path)
    {
    }

    MRegistryRoot GetRoot() const { return root_; }
    const MString& GetPath() const { return path_; }
    bool IsNull() const { return root_ == MRegistryRoot::None; }

private:
    MRegistryRoot root_ = MRegistryRoot::None;
    MString path_;
};

inline const MRegistryHandle HKEY_LOCAL_MACHINE(MRegistryRoot::LocalMachine);
inline const MRegistryHandle HKEY_CURRENT_USER(MRegistryRoot::CurrentUser);

// The holder of one open registry key. Key names are paths of "\"-separated
// components; a component that is empty, "." or "..", or that holds "/" or
// NUL, is refused. Names compare without regard to ASCII case and keep the case
// they were first written in. Every failure throws MException with the
// operation's message, which is not translated; a store that cannot be used
// (MRegistryStore) adds its reason and the code MErrorStream.
class MRegistryKey {
public:
    // The value types the store keeps.
    static constexpr uint32_t TypeNone = 0;
    static constexpr uint32_t TypeString = 1;
    static constexpr uint32_t TypeExpandString = 2;
    static constexpr uint32_t TypeBinary = 3;
    static constexpr uint32_t TypeNumber32 = 4;
    static constexpr uint32_t TypeMultiString = 7;
    static constexpr uint32_t TypeNumber64 = 11;

    MRegistryKey() = default;
    ~MRegistryKey() { Close(); }
    MRegistryKey(const MRegistryKey&) = delete;
    MRegistryKey& operator=(const MRegistryKey&) = delete;

    // Holds an existing key; on failure the held key stays.
    void Open(const MRegistryHandle& parent, const MString& name);
    // Holds the key, creating it and every missing key above it.
    void Create(const MRegistryHandle& parent, const MString& name);
    // A key that still has sub-keys is not deleted.
    static void DeleteKey(const MRegistryHandle& parent, const MString& name);

    void SetValue(const MString& name, uint32_t value);
    // Stored as UTF-16 with its terminating zero.
    void SetValue(const MString& name, const MString& value);
    // Any value as text: strings up to their first zero, the first string of a
    // list, numbers in signed decimal, other types empty.
    MString GetValue(const MString& name) const;

    void Close() { handle_ = MRegistryHandle(); }
    // The held key, to open the next one relative to it.
    const MRegistryHandle& GetHandle() const { return handle_; }

private:
    void SetRawValue(const MString& name, uint32_t type, const std::string& bytes);

    MRegistryHandle handle_;
};
