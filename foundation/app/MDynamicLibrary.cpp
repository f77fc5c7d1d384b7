/*
 * Holds one platform library handle together with its path and, once the global module has shaken
 * hands with it, the library's own module. Load replaces any library already held, throws with the
 * platform's error text when opening fails, and on success hands itself to the global module,
 * which may set the library module. Symbol lookup and service calls both require a loaded library;
 * service calls also need the library module.
 */
#include "foundation/app/MDynamicLibrary.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "platform/DynamicLibrary.h"

void MDynamicLibrary::Load(const MString& path)
{
    // Clearing first means a failed load leaves nothing loaded rather than the old library.
    Unload();
    void* handle = platform::OpenLibrary(path.ToUTF8());
    if (!handle) {
        MString message = MStringFormatter(TranslateText("Dynamic link library \"{0}\" could not be loaded."))
                              .Arg(path)
                              .ToString();
        message.AppendChar(u' ');
        message.Append(MString::FromUTF8(platform::LibraryErrorText()));
        throw MException(message, MErrorOpen);
    }
    // The path and handle are stored before the handshake because DLLLoaded looks up the
    // initialise symbol, which needs the handle.
    path_ = path;
    handle_ = handle;
    if (MModule* host = MGetGlobalModule())
        host->DLLLoaded(*this);
}

void MDynamicLibrary::Unload()
{
    if (!handle_)
        return;
    platform::CloseLibrary(handle_);
    handle_ = nullptr;
    // The library module goes with the handle; the path is kept.
    libraryModule_ = nullptr;
}

void MDynamicLibrary::EnsureLoaded() const
{
    if (!handle_)
        throw MException(TranslateText("Dynamic link library has not been loaded."), MErrorGeneral);
}

void* MDynamicLibrary::GetSymbol(const MString& name) const
{
    EnsureLoaded();
    return platform::FindLibrarySymbol(handle_, name.ToUTF8());
}

intptr_t MDynamicLibrary::CallService(const char* name, intptr_t argument) const
{
    EnsureLoaded();
    if (!libraryModule_)
        throw MException(TranslateText("The library does not support Tarnwick service access."),
                         MErrorGeneral);
    return libraryModule_->CallService(name, argument);
}
