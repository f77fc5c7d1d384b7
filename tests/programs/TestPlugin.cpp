// A plug-in library for the hand-shake tests. Its module serves "Twice" (the
// argument doubled) and "MWindowsConfiguration" (keeps the record's four
// words); what the host handed over is kept for TestPluginRecord and
// TestPluginWindowsRecord.
// The framework's symbols are the host program's own.
#include "foundation/app/MDynamicLibrary.h"
#include "foundation/app/MModule.h"

#include <algorithm>
#include <memory>

namespace {

struct Seen {
    const MHostAllocator* allocator = nullptr;
    MLock* eventLock = nullptr;
    MString path;
    int calls = 0;
    intptr_t windowsWords[4] = {};
    int windowsCalls = 0;
} seen;

intptr_t Twice(MModule*, intptr_t argument) { return argument * 2; }

intptr_t WindowsConfiguration(MModule*, intptr_t argument)
{
    const auto* words = reinterpret_cast<const intptr_t*>(argument);
    std::copy(words, words + 4, seen.windowsWords);
    ++seen.windowsCalls;
    return 0;
}

class PluginModule : public MModule {
public:
    PluginModule()
    {
        AddService("Twice", Twice);
        AddService("MWindowsConfiguration", WindowsConfiguration);
    }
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

extern "C" __attribute__((visibility("default"))) void TestPluginWindowsRecord(intptr_t* words, int* calls)
{
    std::copy(seen.windowsWords, seen.windowsWords + 4, words);
    *calls = seen.windowsCalls;
}
