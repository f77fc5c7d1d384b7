// A small program with a module of its own, run by the start-up, module and
// payload tests. PROBE_MODE chooses what it does:
//   (unset)      reports its arguments, name, file and resources (id and text); the
//                main run gives 0
//   throw        Initialize throws "X."
//   fault        the main run touches an unmapped address
//   raise:N      the main run raises signal N
//   nomodule     no module is created
//   payload      reports the items of the payload behind its own file
//   removed      removes its own file before the start-up, then reports as unset
//   replaced     puts another file in its own file's place, then reports as unset
//   marked       removes its own file and puts another at "<its path> (deleted)", the
//                name the system then gives, then reports as unset
// Every line goes to standard output; the destructor reports "destroyed".
#include "foundation/app/MMain.h"
#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/resources/MSfx.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/xml/MXMLItemIterator.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string Mode()
{
    const char* mode = std::getenv("PROBE_MODE");
    return mode ? mode : "";
}

void Say(const MString& line)
{
    std::printf("%s\n", line.ToUTF8().c_str());
    std::fflush(stdout);
}

// The stream's bytes up to its first short read: an inflating stream throws
// when asked again after its end.
MString Text(MStream& stream)
{
    std::string bytes;
    char chunk[256];
    for (int32_t n = int32_t(sizeof chunk); n == int32_t(sizeof chunk);) {
        n = stream.Read(chunk, sizeof chunk);
        bytes.append(chunk, size_t(n));
    }
    return MString::FromUTF8(bytes);
}

// One line per item: its name and the MD5 of its bytes.
void ReportPayload()
{
    MSfx payload;
    Say(payload.IsOpen() ? "payload:open" : "payload:none");
    if (!payload.IsOpen())
        return;
    MLargeResourceLibrary library;
    library.Open(payload);
    MXMLItemIterator it(&library, "file");
    while (MXMLItem* element = it.Next()) {
        std::unique_ptr<MLargeResourceLibraryStream> item(library.OpenItem(*element));
        MMD5Stream md5;
        item->CopyToLargeBlocks(md5);
        md5.Finish();
        Say("item:" + element->GetAttribute("name") + ":" + md5.GetDigestHex());
    }
}

class ProbeModule : public MModule {
public:
    ~ProbeModule() override { Say("destroyed"); }

    void Initialize() override
    {
        if (Mode() == "throw")
            throw MException("X.");
        MModule::Initialize();
    }

    int32_t PerformMain() override
    {
        const std::string mode = Mode();
        if (mode == "fault") {
            Say("faulting");
            *reinterpret_cast<volatile int*>(uintptr_t(64)) = 1;
        } else if (mode.rfind("raise:", 0) == 0) {
            std::raise(std::atoi(mode.c_str() + 6));
        } else if (mode == "payload") {
            ReportPayload();
            return 0;
        }
        for (int32_t i = 0; i < GetArguments().GetCount(); ++i)
            Say("arg:" + GetArguments().GetItem(i));
        Say("name:" + GetName());
        Say("path:" + GetFilePath());
        MResourceLibrary& resources = GetResources();
        Say("resources:" + MString(resources.GetResourceCount()));
        if (!resources.IsEmpty())
            Say("root:" + resources.GetName());
        for (int32_t i = 0; i < resources.GetResourceCount(); ++i)
            Say("resource:" + resources.GetResource(i)->GetName() + ":"
                + Text(*resources.GetResource(i)->GetStream()));
        return 0;
    }
};

} // namespace

void MCreateModuleInstance()
{
    if (Mode() == "nomodule")
        return;
    try {
        MSetGlobalModule(new ProbeModule);
    } catch (...) {
    }
}

int main(int argc, char** argv)
{
    const std::string mode = Mode();
    if (mode == "removed" || mode == "replaced" || mode == "marked") {
        std::remove(argv[0]);
        const std::string other = mode == "marked" ? std::string(argv[0]) + " (deleted)" : argv[0];
        if (std::FILE* file = mode != "removed" ? std::fopen(other.c_str(), "w") : nullptr) {
            std::fputs("another file\n", file);
            std::fclose(file);
        }
    }
    return MMain(argc, argv);
}
