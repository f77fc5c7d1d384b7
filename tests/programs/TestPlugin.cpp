// A plug-in library for the hand-shake tests. Its module serves "Twice" (the
// argument doubled); what the host handed over is kept for TestPluginRecord.
// The framework's symbols are the host program's own.
#include "foundation/app/MDynamicLibrary.h"
#include "foundation/app/MModule.h"

#include <memory>

namespace {

struct Seen {
    const MHostAllocator* allocator = nullptr;
    MLock* eventLock = nullptr;
    MString path;
    int calls = 0;
} seen;

intptr_t Twice(MModule*, intptr_t argument) { return argument * 2; }

class PluginModule : public MModule {
public:
    PluginModule() { AddService("Twice", Twice); }
};

std::unique_ptr<PluginModule> pluginModule;

} // namespace

extern "C" __attribute__((visibility("default"))) MModule* MLibraryDLLInitialize(MLibraryInitRecord* record)
{
    seen.allocator = record->allocator;
    seen.eventLock = record->eventLock;
    seen.path = record->path;
    ++seen.calls;
    if (!pluginModule)
        pluginModule = std::make_unique<PluginModule>();
    return pluginModule.get();
}

extern "C" __attribute__((visibility("default"))) void
TestPluginRecord(const MHostAllocator** allocator, MLock** eventLock, MString* path, int* calls)
{
    *allocator = seen.allocator;
    *eventLock = seen.eventLock;
    *path = seen.path;
    *calls = seen.calls;
}
