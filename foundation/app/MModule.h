#pragma once

#include "foundation/containers/MStringList.h"
#include "foundation/events/MEvent.h"
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/streams/MConsoleStream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStdFileStream.h"

#include <cstdint>

class MDynamicLibrary;
class MModule;

// A service takes the module and one word and returns one word.
using MServiceFunction = intptr_t (*)(MModule* module, intptr_t argument);

// The program's (or a plug-in library's) one application object: its file,
// name and arguments, the resources linked into it, a table of named services
// and the steps of a run: Initialize, then the main run.
class MModule : public MEventTarget {
public:
    static constexpr int32_t MaxServices = 64;

    MModule();
    ~MModule() override;
    MModule(const MModule&) = delete;
    MModule& operator=(const MModule&) = delete;

    // A plug-in library has been loaded: shakes hands with its "MLibraryDLLInitialize".
    virtual void DLLLoaded(MDynamicLibrary& library);
    // File path, built-in resources, name, then the resource file beside the program.
    virtual void Initialize();
    // The main run; returns the exit code.
    virtual int32_t PerformMain() { return 0; }
    virtual void RegisterAllPlugins(const char* /*text*/) {}

    // The main run with every exception turned into the result -1.
    int32_t PerformMain_();
    // Hardware faults of the main run are caught by the process's crash handler.
    int32_t PerformMainGuarded() { return PerformMain_(); }

    // A 65th service throws (code 0).
    void AddService(const char* name, MServiceFunction function);
    // "MRegisterAllPlugins" calls RegisterAllPlugins with the argument as the
    // address of 8-bit text and gives 0; otherwise the first service of the
    // name (exact bytes) gives its result; -1 when no service has it.
    intptr_t CallService(const char* name, intptr_t argument);

    const MString& GetFilePath() const { return filePath_; }
    const MString& GetName() const { return name_; }
    void SetName(const MString& name) { name_ = name; }
    MResourceLibrary& GetResources() { return resources_; }
    MMemoryStream& GetDocumentation() { return documentation_; }
    MStringList& GetArguments() { return arguments_; }
    MConsoleStream& GetConsole() { return console_; }
    const MString& GetDocumentationFolderName() const { return documentationFolder_; }
    // The loaded library the module belongs to; null for the program.
    void* GetInstance() const { return instance_; }
    void SetInstance(void* instance) { instance_ = instance; }

    // The all-users data folder joined with the sub-path, made absolute and created.
    static MString GetDataPath_Global(const MString& subPath);
    // The per-user data folder joined with the sub-path, made absolute; when it
    // does not exist, the global one with fallBack, otherwise it is created.
    // Either data folder, and the folder below it, is refused when another
    // user's link leads there, when it is another user's or when others may
    // write it (MRefuseUntrustedFolder), before anything is made there.
    static MString GetDataPath_User(const MString& subPath, bool fallBack);
    // The file in the per-user folder (below the global module's name when
    // useModuleName), first copied there from the global folder when only that
    // has it and no other user could have written it there.
    static MString GetDataPath_File_User(const MString& fileName, bool useModuleName = true);
    static MString GetDataPath_File_Global(const MString& fileName, bool useModuleName = true);
    // What those name, for a run that makes nothing: the per-user file where
    // it is one, else the global one where that is; empty when neither is.
    // The folders are checked alike; nothing is made or copied.
    static MString FindDataPath_File(const MString& fileName, bool useModuleName = true);
    // The global data folder joined with the sub-path, checked alike but not
    // made; empty when it is no folder.
    static MString FindDataPath_Global(const MString& subPath);
    // The same for the per-user data folder.
    static MString FindDataPath_User(const MString& subPath);
    // The text of "Data/<name>.txt" in the global data folder; empty when missing.
    static MString LoadDocumentation(const MString& name);

    // The running program's file.
    static MString GetProgramFilePath();
    // The resource file tried beside the program: the extension replaced by
    // "mrf", or ".mrf" appended to a name without one.
    static MString GetResourceFileCandidate(const MString& filePath);

private:
    struct Service {
        const char* name;
        MServiceFunction function;
    };

    MString filePath_;
    MString name_;
    MResourceLibrary resources_;
    MMemoryStream documentation_;
    int32_t reserved_ = 31;
    Service services_[MaxServices] = {};
    int32_t serviceCount_ = 0;
    MStringList arguments_;
    MConsoleStream console_;
    MString documentationFolder_ = "Doc";
    void* instance_ = nullptr;
};

// The process's one module and the main module (a copy taken right after creation).
MModule* MGetGlobalModule();
void MSetGlobalModule(MModule* module);
MModule* MGetMainModule();
void MSetMainModule(MModule* module);
// Held while the global module is destroyed.
MLock& MGetModuleLock();

// The resource block and documentation text linked into the program, registered
// by the program's static initialisation; the memory stays valid for the process.
void MRegisterGlobalResources(const void* bytes, int32_t size);
void MRegisterDocumentation(const char* text);
// Loads them into the module's resources and documentation; every
// exception is swallowed.
void MLoadGlobalResources(MModule& module);

// An engine of a library above the foundation (the font engine of graphics)
// that lives with the module: every module's constructor starts it, its
// destructor stops it. The library registers it during static initialisation;
// a registration while a module exists starts the engine at once.
void MRegisterModuleEngine(void (*start)(), void (*stop)());
