#include "foundation/app/MModule.h"

#include "foundation/app/MDynamicLibrary.h"
#include "foundation/core/MException.h"
#include "foundation/core/MMemory.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileSystemError.h"
#include "foundation/text/MTranslation.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"

#include <cstring>
#include <iterator>

namespace {

MModule* globalModule = nullptr;
MModule* mainModule = nullptr;

// Set by the program's static initialisation, before any module exists.
struct {
    const void* bytes = nullptr;
    int32_t size = 0;
    int32_t registrations = 0;
    const char* documentation = nullptr;
} linkedData;

// Engines that live with the modules, and how many modules exist. Reached
// through a function: the registrations run during static initialisation.
struct ModuleEngines {
    struct Engine {
        void (*start)();
        void (*stop)();
    };
    Engine engines[8];
    int32_t count = 0;
    int32_t liveModules = 0;
};

ModuleEngines& GetModuleEngines()
{
    static ModuleEngines engines;
    return engines;
}

} // namespace

void MRegisterModuleEngine(void (*start)(), void (*stop)())
{
    ModuleEngines& registry = GetModuleEngines();
    if (registry.count == int32_t(std::size(registry.engines)))
        throw MException(MString("Too many module engines."), MErrorGeneral);
    registry.engines[registry.count++] = {start, stop};
    if (registry.liveModules > 0)
        start();
}

MModule* MGetGlobalModule() { return globalModule; }
void MSetGlobalModule(MModule* module) { globalModule = module; }
MModule* MGetMainModule() { return mainModule; }
void MSetMainModule(MModule* module) { mainModule = module; }

MLock& MGetModuleLock()
{
    static MLock lock;
    return lock;
}

void MRegisterGlobalResources(const void* bytes, int32_t size)
{
    linkedData.bytes = bytes;
    linkedData.size = size;
    ++linkedData.registrations;
}

void MRegisterDocumentation(const char* text) { linkedData.documentation = text; }

void MLoadGlobalResources(MModule& module)
{
    try {
        if (linkedData.bytes)
            module.GetResources().LoadMemory(linkedData.bytes, linkedData.size);
        if (linkedData.documentation)
            module.GetDocumentation().Write(linkedData.documentation,
                                            int32_t(std::strlen(linkedData.documentation)));
    } catch (const MException&) {
    } catch (...) {
        MSystemExceptionText("MLoadGlobalResources");
    }
}

// --- Module ---------------------------------------------------------------------

MModule::MModule()
{
    ModuleEngines& registry = GetModuleEngines();
    if (++registry.liveModules == 1)
        for (int32_t i = 0; i < registry.count; ++i)
            registry.engines[i].start();
}

MModule::~MModule()
{
    // The engines live while any module does; a plug-in's module shares the
    // process with the program's, so only the last one stops them, and only
    // the program's module releases what belongs to the whole process.
    ModuleEngines& registry = GetModuleEngines();
    if (--registry.liveModules == 0)
        for (int32_t i = registry.count - 1; i >= 0; --i)
            registry.engines[i].stop();
    if (MGetGlobalModule() == this)
        MSetTranslationDictionary(nullptr);
}

void MModule::Initialize()
{
    const std::string path = platform::ModuleFilePath(instance_);
    if (!path.empty())
        filePath_ = MFile::MakeAbsolutePath(MString::FromUTF8(path));
    MLoadGlobalResources(*this);
    if (name_.IsEmpty())
        name_ = MFile::GetFileNameWithoutExtension(filePath_);
    if (resources_.IsEmpty() && !filePath_.IsEmpty()) {
        const MString candidate = GetResourceFileCandidate(filePath_);
        try {
            if (MFile::IsFile(candidate))
                resources_.LoadFile(candidate);
        } catch (const MException&) {
            // A damaged resource file leaves the module without resources.
        }
    }
}

int32_t MModule::PerformMain_()
{
    try {
        return PerformMain();
    } catch (...) {
        // The run ends here, outside any window: its reason still goes to standard error.
        MWriteEndingException("MModule::PerformMain_");
        return -1;
    }
}

void MModule::DLLLoaded(MDynamicLibrary& library)
{
    try {
        MLibraryInitRecord record = {&MHostAllocatorTable, &MGetEventLock(), library.GetPath()};
        const auto initialize
            = reinterpret_cast<MLibraryInitializeFunction>(library.GetSymbol("MLibraryDLLInitialize"));
        if (initialize)
            library.SetLibraryModule(initialize(&record));
    } catch (const MException&) {
    } catch (...) {
        MSystemExceptionText("MModule::DLLLoaded");
    }
}

void MModule::AddService(const char* name, MServiceFunction function)
{
    if (serviceCount_ >= MaxServices)
        throw MException(TranslateText("The module cannot register more than 64 services."), MErrorGeneral);
    services_[serviceCount_++] = {name, function};
}

intptr_t MModule::CallService(const char* name, intptr_t argument)
{
    if (std::strcmp(name, "MRegisterAllPlugins") == 0) {
        RegisterAllPlugins(reinterpret_cast<const char*>(argument));
        return 0;
    }
    for (int32_t i = 0; i < serviceCount_; ++i)
        if (std::strcmp(services_[i].name, name) == 0)
            return services_[i].function(this, argument);
    return -1;
}

// --- Paths ------------------------------------------------------------------------

MString MModule::GetProgramFilePath() { return MString::FromUTF8(platform::ModuleFilePath(nullptr)); }

MString MModule::GetResourceFileCandidate(const MString& filePath)
{
    const MString name = MFile::GetFileName(filePath);
    const int32_t dot = name.FindReverse(u'.');
    if (dot < 0)
        return filePath + ".mrf";
    return filePath.Mid(0, filePath.GetLength() - name.GetLength() + dot + 1) + "mrf";
}

namespace {

// The data folder of the kind joined with the sub-path, made absolute. That
// folder and the data folder itself follow the rule of every folder the
// installer writes into (MRefuseUntrustedFolder) before anything is made or
// written there: no other user's link on the way, neither another user's
// folder nor one that others may write.
MString TrustedDataPath(int kind, const MString& subPath)
{
    const MString root = MFile::MakeAbsolutePath(MFile::GetSystemPath(kind));
    const MString path = MFile::MakeAbsolutePath(MFile::JoinPath(root, subPath));
    MRefuseUntrustedFolder(root);
    MRefuseUntrustedFolder(path);
    return path;
}

} // namespace

MString MModule::GetDataPath_Global(const MString& subPath)
{
    const MString path = TrustedDataPath(0, subPath);
    MFile::CreatePath(path);
    return path;
}

MString MModule::GetDataPath_User(const MString& subPath, bool fallBack)
{
    const MString path = TrustedDataPath(1, subPath);
    if (!MFile::DirectoryExists(path)) {
        if (fallBack)
            return GetDataPath_Global(subPath);
        MFile::CreatePath(path);
    }
    return path;
}

namespace {

MString ModuleSubPath(bool useModuleName)
{
    const MModule* module = MGetGlobalModule();
    return useModuleName && module ? module->GetName() : MString();
}

} // namespace

MString MModule::GetDataPath_File_User(const MString& fileName, bool useModuleName)
{
    const MString path = MFile::JoinPath(GetDataPath_User(ModuleSubPath(useModuleName), false), fileName);
    if (MFile::Exists(path))
        return path;
    MString global;
    try {
        global = GetDataPath_File_Global(fileName, useModuleName);
    } catch (const MException&) {
        // A global folder that cannot be made holds no file to copy.
        return path;
    }
    // The all-users file becomes the user's own, which later runs believe,
    // only where no other user could have written it: a link, even the
    // administrator's, or anything but a regular file is passed over.
    const std::string native = global.ToUTF8();
    if (!platform::IsSymbolicLink(native) && platform::IsRegularFile(native)) {
        MStdFileStream source(global, MStdFileStream::ModeRead | MStdFileStream::ModeNoFollow);
        if (source.IsPrivateToRunner()) {
            MStdFileStream target(path, MStdFileStream::ModeWrite | MStdFileStream::ModeCreate);
            source.CopyTo(target);
            target.Close();
        }
    }
    return path;
}

MString MModule::GetDataPath_File_Global(const MString& fileName, bool useModuleName)
{
    return MFile::JoinPath(GetDataPath_Global(ModuleSubPath(useModuleName)), fileName);
}

MString MModule::FindDataPath_File(const MString& fileName, bool useModuleName)
{
    for (const int kind : {1, 0}) {
        const MString path = MFile::JoinPath(TrustedDataPath(kind, ModuleSubPath(useModuleName)), fileName);
        if (MFile::IsFile(path))
            return path;
    }
    return MString();
}

namespace {

MString FindDataFolder(int kind, const MString& subPath)
{
    const MString path = TrustedDataPath(kind, subPath);
    return MFile::DirectoryExists(path) ? path : MString();
}

} // namespace

MString MModule::FindDataPath_Global(const MString& subPath) { return FindDataFolder(0, subPath); }

MString MModule::FindDataPath_User(const MString& subPath) { return FindDataFolder(1, subPath); }

MString MModule::LoadDocumentation(const MString& name)
{
    MString folder;
    try {
        folder = GetDataPath_Global(MString());
    } catch (const MException&) {
        return MString(); // no global folder, so no documentation
    }
    const MString path = MFile::JoinPath(MFile::JoinPath(folder, "Data"), name + ".txt");
    if (!MFile::IsFile(path))
        return MString();
    MStdFileStream file(path, MStdFileStream::ModeRead);
    return file.ReadAllText(true);
}
