/*
 * Finds a self-extracting program's payload by reading the 16-byte trailer at the end of file_ and
 * makes the object a window over those payload bytes. OpenStub opens the file again, so the stub
 * is read independently of the payload window.
 */
#include "foundation/resources/MSfx.h"

#include "foundation/app/MModule.h"

#include <cstring>
#include <memory>

namespace {

constexpr char Marker[8] = {'M', 'S', 'F', 'X', 'M', 'S', 'F', 'X'};

} // namespace

MSfx::MSfx()
{
    const MModule* module = MGetGlobalModule();
    OpenFile(module && !module->GetFilePath().IsEmpty() ? module->GetFilePath()
                                                        : MModule::GetProgramFilePath());
}

MSfx::MSfx(const MString& path) { OpenFile(path); }

// Detaches before the member file_ is destroyed, which happens before the base window's destructor
// runs.
MSfx::~MSfx() { Attach(nullptr, 0, false, false); }

void MSfx::OpenFile(const MString& path)
{
    file_.Open(path, MStdFileStream::ModeRead);
    const int64_t size = file_.GetSize();
    // A file without a trailer or marker leaves the window closed and payloadStart_ at 0.
    if (size < TrailerSize)
        return;
    file_.Seek(size - TrailerSize, MSeekBegin);
    char marker[8];
    file_.ReadExact(marker, sizeof marker);
    if (std::memcmp(marker, Marker, sizeof marker) != 0)
        return;
    const uint64_t payloadSize = file_.ReadU64();
    // A size reaching before the file's start fails as the seek there would.
    if (payloadSize > uint64_t(size - TrailerSize))
        MThrowFileSeekFailed();
    // Example: a 1000-byte file with a 200-byte payload gives a start of 784.
    payloadStart_ = size - TrailerSize - int64_t(payloadSize);
    file_.Seek(payloadStart_, MSeekBegin);
    Attach(&file_, int64_t(payloadSize), true, false);
}

MStream* MSfx::OpenStub()
{
    auto file = std::make_unique<MStdFileStream>(file_.GetPath(), MStdFileStream::ModeRead);
    if (!IsOpen())
        return file.release();
    // The new file stream stands at 0, where the stub starts; the window owns it.
    auto* stub = new MSizeStream(file.get(), payloadStart_, true, true);
    file.release();
    return stub;
}
