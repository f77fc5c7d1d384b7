#include "foundation/app/MDynamicLibrary.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/events/MEvent.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string NotLoaded = "Dynamic link library has not been loaded.";
const std::string NoServices = "The library does not support Tarnwick service access.";

struct HostModuleScope {
    HostModuleScope() { MSetGlobalModule(&host); }
    ~HostModuleScope() { MSetGlobalModule(nullptr); }
    MModule host;
};

using RecordProbe = void (*)(const MHostAllocator**, MLock**, MString*, int*);

TEST(MDynamicLibraryTest, EveryOperationNeedsALoadedLibrary)
{
    MDynamicLibrary library;
    uint32_t code = 99;
    EXPECT_EQ(test::ExceptionMessage([&] { library.EnsureLoaded(); }, &code), NotLoaded);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(test::ExceptionMessage([&] { library.GetSymbol("MLibraryDLLInitialize"); }), NotLoaded);
    EXPECT_EQ(test::ExceptionMessage([&] { library.CallService("Twice", 1); }), NotLoaded);
    library.Unload(); // nothing loaded: nothing happens
}

TEST(MDynamicLibraryTest, HandShakeGivesTheLibraryItsRecordAndTheHostItsModule)
{
    HostModuleScope scope;
    MDynamicLibrary library;
    library.Load(TARNWICK_TEST_PLUGIN);
    ASSERT_NE(library.GetHandle(), nullptr);
    ASSERT_NE(library.GetLibraryModule(), nullptr) << "MLibraryDLLInitialize was called";

    const auto probe = reinterpret_cast<RecordProbe>(library.GetSymbol("TestPluginRecord"));
    ASSERT_NE(probe, nullptr);
    const MHostAllocator* allocator = nullptr;
    MLock* eventLock = nullptr;
    MString path;
    int calls = 0;
    probe(&allocator, &eventLock, &path, &calls);
    EXPECT_EQ(allocator, &MHostAllocatorTable);
    EXPECT_EQ(eventLock, &MGetEventLock());
    EXPECT_EQ(path.ToUTF8(), TARNWICK_TEST_PLUGIN);
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(library.CallService("Twice", 21), 42) << "through the library's own module";
    EXPECT_EQ(library.CallService("Thrice", 21), -1);
    EXPECT_EQ(library.GetSymbol("NoSuchSymbol"), nullptr);

    library.Unload();
    EXPECT_EQ(library.GetHandle(), nullptr);
    EXPECT_EQ(library.GetLibraryModule(), nullptr);
    EXPECT_EQ(test::ExceptionMessage([&] { library.CallService("Twice", 1); }), NotLoaded);
}

TEST(MDynamicLibraryTest, LibraryWithoutHandShakeOffersNoServices)
{
    // Without a host module nobody shakes hands with the library.
    MDynamicLibrary library;
    library.Load(TARNWICK_TEST_PLUGIN);
    EXPECT_EQ(library.GetLibraryModule(), nullptr);
    uint32_t code = 99;
    EXPECT_EQ(test::ExceptionMessage([&] { library.CallService("Twice", 1); }, &code), NoServices);
    EXPECT_EQ(code, 0u);
}

TEST(MDynamicLibraryTest, MissingLibraryCannotBeLoaded)
{
    MDynamicLibrary library;
    uint32_t code = 0;
    const std::string message
        = test::ExceptionMessage([&] { library.Load("/nonexistent/plugin.so"); }, &code);
    EXPECT_EQ(code, uint32_t(MErrorOpen)) << message;
    EXPECT_EQ(library.GetHandle(), nullptr);
}

} // namespace
