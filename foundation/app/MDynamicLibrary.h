#pragma once

#include "foundation/core/MMemory.h"
#include "foundation/system/MSynchronizer.h"
#include "foundation/text/MString.h"

#include <cstdint>

class MModule;

// What the host hands to a library's "MLibraryDLLInitialize".
struct MLibraryInitRecord {
    const MHostAllocator* allocator;
    MLock* eventLock;
    MString path;
};

// A library's "MLibraryDLLInitialize": takes the record, returns the library's own module.
using MLibraryInitializeFunction = MModule* (*)(MLibraryInitRecord* record);

// One plug-in library: its path, its handle and, once the host module has
// shaken hands with it, the library's own module.
class MDynamicLibrary {
public:
    MDynamicLibrary() = default;
    ~MDynamicLibrary() { Unload(); }
    MDynamicLibrary(const MDynamicLibrary&) = delete;
    MDynamicLibrary& operator=(const MDynamicLibrary&) = delete;

    // Unloads what is loaded, loads the library and lets the global module
    // shake hands with it. A library that cannot be loaded throws (code 257).
    void Load(const MString& path);
    void Unload();
    // Without a handle: "Dynamic link library has not been loaded." (code 0).
    void EnsureLoaded() const;
    // Null when the library has no such symbol.
    void* GetSymbol(const MString& name) const;
    // The library module's service; without a module: "The library does not
    // support Tarnwick service access." (code 0).
    intptr_t CallService(const char* name, intptr_t argument) const;

    const MString& GetPath() const { return path_; }
    void* GetHandle() const { return handle_; }
    MModule* GetLibraryModule() const { return libraryModule_; }
    void SetLibraryModule(MModule* module) { libraryModule_ = module; }

private:
    MString path_;
    void* handle_ = nullptr;
    MModule* libraryModule_ = nullptr;
};
