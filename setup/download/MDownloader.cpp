#include "setup/download/MDownloader.h"

#include "foundation/containers/MListSort.h"
#include "foundation/core/MException.h"
#include "foundation/net/MHTTPStream.h"
#include "foundation/streams/MAtomicFileStream.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileSystemError.h"
#include "foundation/system/MRandom.h"
#include "foundation/system/MStopwatch.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "platform/FileSystem.h"
#include "setup/modes/MSetupDialogs.h"
#include "setup/modes/MSetupModes.h"
#include "setup/update/MWebServer.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr int32_t IndexRedirects = 10;
constexpr int32_t ReadChunk = 65536;
// The signed index and its signature, as the mirror sent them, kept in the download folder.
constexpr const char* KeptIndex = "INDEX.ZIP";
constexpr const char* KeptSignature = "INDEX.ZIP.sig";

MString NoMirrorsText()
{
    return TranslateText("No mirrors are available. Please check your internet connection.");
}

// A file of the download folder that may be offered to run: an "exe" with "setup" in its name.
bool IsSetupProgramName(const MString& name)
{
    return MFile::GetExtension(name) == "exe" && name.FindNoCase("setup") >= 0;
}

MString DigestOf(const void* bytes, int64_t size)
{
    MMD5Stream digest;
    digest.Write(bytes, int32_t(size));
    digest.Finish();
    return digest.GetDigestHex();
}

MString FileDigest(MStdFileStream& file)
{
    file.Seek(0, 0);
    MMD5Stream digest;
    file.CopyTo(digest);
    digest.Finish();
    return digest.GetDigestHex();
}

// The digest of a file of the download folder, opened without following a link at its name.
MString FileDigest(const MString& path)
{
    MStdFileStream file(path, MStdFileStream::ModeRead | MStdFileStream::ModeNoFollow);
    return FileDigest(file);
}

void ReadKept(const MString& path, int64_t maxSize, MMemoryStream& bytes)
{
    MStdFileStream file(path, MStdFileStream::ModeRead | MStdFileStream::ModeNoFollow);
    if (file.GetSize() > maxSize)
        throw MException(TranslateText("The download is larger than the installer accepts."));
    file.CopyTo(bytes);
}

void WriteKept(const MString& path, MMemoryStream& bytes)
{
    MAtomicFileStream file(path);
    file.Write(bytes.GetData(), int32_t(bytes.GetSize()));
    file.Commit();
}

[[noreturn]] void ThrowDigestMismatch(MXMLItem& file)
{
    throw MException(MStringFormatter(TranslateText("The downloaded file {0} does not match its digest."))
                         .Arg(file.GetText())
                         .ToString());
}

// The progress that the resume file records for the files of the index,
// each paired with the saved file at its place that has its id and path.
void TakeProgress(MXMLItem& index, MXMLItem& saved)
{
    index.SetAttribute("DownloadedTotal", saved.GetAttribute("DownloadedTotal", int64_t(0)));
    for (int32_t i = 0, j = 0; i < index.GetChildCount(); ++i) {
        MXMLItem& file = *index.GetChild(i);
        if (file.GetName() != "File")
            continue;
        while (j < saved.GetChildCount() && saved.GetChild(j)->GetName() != "File")
            ++j;
        if (j == saved.GetChildCount())
            return;
        MXMLItem& record = *saved.GetChild(j++);
        if (record.GetAttribute("ID", "") != file.GetAttribute("ID", "")
            || record.GetText() != file.GetText())
            continue;
        for (const char* name : {"Finished", "NextPartIndex", "NextPartSize"})
            if (record.HasAttribute(name))
                file.SetAttribute(name, record.GetAttribute());
    }
}

} // namespace

MDownloader::MDownloader(const MString& programPath, MSetupDialogs& dialogs)
    : programPath_(programPath),
      dialogs_(dialogs),
      folder_(GetDownloadFolder(programPath)),
      statePath_(MFile::JoinPath(folder_, "downloader.dat"))
{
    SetPublicKey(MWebServer::GetUpdatePublicKey());
}

MDownloader::~MDownloader() = default;

void MDownloader::SetPublicKey(const MString& hex) { publicKey_ = MWebServer::ParsePublicKey(hex); }

void MDownloader::SetTimeLimits(Milliseconds index, Milliseconds partAllowance)
{
    indexTimeLimit_ = index;
    partAllowance_ = partAllowance;
}

MDownloader::Milliseconds MDownloader::PartTimeLimit(int64_t size, Milliseconds allowance)
{
    // The time follows the bytes accepted, not whatever size the index states.
    return allowance
        + MHTTPStream::TimeAtFloorRate(size >= 0 ? std::min(size, MaxPartSize) : DefaultPartSize);
}

MString MDownloader::GetDownloadFolder(const MString& programPath)
{
    const MString folder = MFile::RemoveExtension(programPath);
    return folder == programPath ? programPath + ".download" : folder;
}

bool MDownloader::Run(MStream& definition)
{
    try {
        Download(definition);
    } catch (const MException& error) {
        progress_.reset();
        dialogs_.ShowError(error.GetMessage());
        return false;
    }
    progress_.reset();
    return true;
}

void MDownloader::Download(MStream& definition)
{
    MXMLItem root;
    try {
        root.LoadCompressed(definition);
    } catch (const MException& error) {
        // The install data is neither a library nor a definition: it is damaged.
        throw MException(MCorruptInstallerText(error.GetMessage()));
    }
    id_ = root.GetAttribute("ID");
    for (int32_t i = 0; i < root.GetChildCount(); ++i) {
        MXMLItem& mirror = *root.GetChild(i);
        if (mirror.GetName() != "Mirror")
            continue;
        MString address = mirror.GetText();
        if (!address.IsEmpty() && address.GetChar(address.GetLength() - 1) != u'/')
            address.Append("/");
        mirrors_.Add(address + id_ + "/");
    }
    if (mirrors_.IsEmpty())
        throw MException(NoMirrorsText());

    progress_ = dialogs_.OpenProgress(id_ + TranslateText(" downloader"),
                                      TranslateText("Connecting the download server..."), true);
    OwnFolder();
    if (!LoadOrFetchState())
        return;
    for (int32_t i = 0; i < state_.GetChildCount(); ++i)
        if (state_.GetChild(i)->GetName() == "Directory")
            MFile::CreatePath(MFile::JoinPathContained(folder_, state_.GetChild(i)->GetText()));

    mirror_ = MRandomIndex(mirrors_.GetCount());
    // Finished files count again once their digests are checked.
    downloaded_ = 0;
    progress_->SetInfoText(TranslateText("Downloading files..."));
    progress_->SetRange(state_.GetAttribute("Size", int64_t(0)));
    progress_->SetPosition(state_.GetAttribute("DownloadedTotal", int64_t(0)));
    progress_->RestartStatistics();
    for (int32_t i = 0; i < state_.GetChildCount(); ++i)
        if (state_.GetChild(i)->GetName() == "File" && !DownloadFile(*state_.GetChild(i)))
            return;
    SaveState();
    progress_.reset();
    OfferSetup();
}

void MDownloader::OwnFolder()
{
    // Another user's folder, or one others may write, could hold their
    // program and a resume file that marks it finished.
    const std::string native = folder_.ToUTF8();
    if (!platform::CreateDirectory(native, 0700) && errno != EEXIST)
        MThrowFileSystemError("Could not create path \"{0}\".", folder_);
    MRefuseUntrustedFolder(folder_, true);
}

bool MDownloader::LoadOrFetchState()
{
    if (MFile::Exists(statePath_)) {
        try {
            if (Resume())
                return true;
        } catch (const MException&) {
            // Damaged, or without its index: the download starts over.
        }
        MFile::Delete(statePath_);
    }
    bool refused = false;
    for (int32_t i = 0; i < mirrors_.GetCount(); ++i) {
        try {
            const MString address = mirrors_.GetItem(i) + KeptIndex;
            // The index and its signature, each within its own time limit.
            MMemoryStream index, signature;
            if (!FetchBody(address, IndexRedirects, MaxIndexSize, MHTTPStream::DeadlineAfter(indexTimeLimit_),
                           index))
                continue;
            if ((publicKey_
                 && !FetchBody(address + ".sig", IndexRedirects, MSignature::SignatureSize,
                               MHTTPStream::DeadlineAfter(indexTimeLimit_), signature))
                || !IsGenuineIndex(index, signature)) {
                refused = true;
                continue;
            }
            WriteKept(MFile::JoinPath(folder_, KeptIndex), index);
            if (publicKey_)
                WriteKept(MFile::JoinPath(folder_, KeptSignature), signature);
            SaveState();
            return true;
        } catch (const MException&) {
            // The next mirror may answer.
        }
        if (progress_->IsCancelled())
            return false;
    }
    if (refused)
        throw MException(TranslateText("The download index could not be verified. Nothing was downloaded."));
    throw MException(
        TranslateText("Could not connect to any download server. Please check your internet connection."));
}

bool MDownloader::Resume()
{
    MXMLItem saved;
    saved.LoadCompressedFromFile(statePath_);
    MMemoryStream index, signature;
    ReadKept(MFile::JoinPath(folder_, KeptIndex), MaxIndexSize, index);
    if (publicKey_)
        ReadKept(MFile::JoinPath(folder_, KeptSignature), MSignature::SignatureSize, signature);
    if (!IsGenuineIndex(index, signature))
        return false;
    TakeProgress(state_, saved);
    return true;
}

bool MDownloader::IsGenuineIndex(MMemoryStream& index, MMemoryStream& signature)
{
    // Without the maker's key the index is taken as it comes: nothing it names is offered to run.
    if (publicKey_
        && !MSignature::Verify(index.GetData(), size_t(index.GetSize()), signature.GetData(),
                               size_t(signature.GetSize()), *publicKey_))
        return false;
    index.Rewind();
    state_.LoadCompressed(index);
    // One product's signed index is no index of another's.
    return !publicKey_ || state_.GetAttribute("Product", "") == id_;
}

bool MDownloader::FetchBody(const MString& address, int32_t redirects, int64_t maxSize,
                            Clock::time_point deadline, MMemoryStream& body)
{
    MHTTPStream http;
    // However slowly a mirror sends, the transfer ends in the time-out message;
    // Cancel is read while it waits.
    http.SetDeadline(deadline);
    http.SetCancelCheck([this] { return progress_->IsCancelled(); });
    http.GetURL(address);
    if (!http.SendRequest(redirects) || http.GetSize() > maxSize)
        return false;
    uint8_t buffer[ReadChunk];
    for (;;) {
        const int32_t count = http.Read(buffer, ReadChunk);
        if (count <= 0)
            return true;
        if (body.GetSize() + count > maxSize)
            return false;
        body.Write(buffer, count);
    }
}

void MDownloader::SaveState() { state_.SaveCompressedToFile(statePath_, "utf-8"); }

bool MDownloader::DownloadFile(MXMLItem& file)
{
    const MString path = MFile::JoinPathContained(folder_, file.GetText());
    const MString fileDigest = file.GetAttribute("md5");
    if (file.GetAttribute("Finished", "") == "1") {
        // A finished file counts while it keeps its digest; otherwise it starts again.
        if (MFile::Exists(path)) {
            MStdFileStream local(path, MStdFileStream::ModeRead | MStdFileStream::ModeNoFollow);
            if (FileDigest(local) == fileDigest) {
                downloaded_ += local.GetSize();
                return true;
            }
        }
        file.SetAttribute("NextPartIndex", 0);
        file.SetAttribute("NextPartSize", int64_t(0));
    }
    file.RemoveAttribute("Finished");
    // Parts that each match their digest but never make the file's are an
    // index fault that no new download mends: the passes are bounded.
    for (int32_t pass = 1;; ++pass) {
        int32_t partIndex = file.GetAttribute("NextPartIndex", 0);
        int64_t partSize = file.GetAttribute("NextPartSize", int64_t(0));
        MStdFileStream local;
        // Never through a link planted at the file's name.
        local.OpenAppend(path, MStdFileStream::ModeNoFollow);
        // Bytes of a part that was not recorded are cut off; a file shorter
        // than recorded starts again from its first part.
        if (local.GetSize() < partSize || partIndex < 0 || partSize < 0)
            partIndex = 0, partSize = 0;
        local.Seek(partSize, 0);
        local.Truncate();

        auto record = [&] {
            file.SetAttribute("NextPartIndex", partIndex);
            file.SetAttribute("NextPartSize", partSize);
            state_.SetAttribute("DownloadedTotal", downloaded_ + partSize);
            SaveState();
        };
        int32_t index = 0;
        for (int32_t i = 0; i < file.GetChildCount(); ++i) {
            MXMLItem& part = *file.GetChild(i);
            if (part.GetName() != "Part" || index++ < partIndex)
                continue;
            const MString digest = part.GetAttribute("md5");
            // The signed index bounds the part: its bytes, the time of one
            // attempt, and twice that for all attempts together.
            const int64_t size = part.HasAttribute("Size") ? part.GetAttribute("Size", int64_t(-1)) : -1;
            const int64_t maxSize = size >= 0 ? std::min(size, MaxPartSize) : MaxPartSize;
            const Milliseconds limit = PartTimeLimit(size, partAllowance_);
            const Clock::time_point bound = MHTTPStream::DeadlineAfter(2 * limit);
            const MStopwatch clock;
            MMemoryStream bytes;
            int32_t attempt = 0;
            for (;;) {
                const MString address
                    = mirrors_.GetItem(mirror_) + file.GetAttribute("ID") + "." + part.GetText() + ".zip";
                if (FetchPart(address, digest, maxSize, std::min(MHTTPStream::DeadlineAfter(limit), bound),
                              bytes))
                    break;
                // Cancel during a transfer ends it: the part is dropped, the parts before it stay.
                if (progress_->IsCancelled()) {
                    record();
                    return false;
                }
                mirror_ = (mirror_ + 1) % mirrors_.GetCount();
                if (++attempt >= MaxAttempts || Clock::now() >= bound) {
                    record();
                    throw MException(NoMirrorsText());
                }
            }
            local.Write(bytes.GetData(), int32_t(bytes.GetSize()));
            local.Flush();
            ++partIndex;
            partSize += bytes.GetSize();
            progress_->SetPosition(downloaded_ + partSize);
            RecordSpeed(bytes.GetSize(), clock.GetSeconds(), downloaded_ + partSize);
            if (progress_->IsCancelled()) {
                record();
                return false;
            }
        }

        progress_->SetInfoText(TranslateText("Checking file integrity..."));
        if (FileDigest(local) == fileDigest) {
            // The program that may be offered gets its mode through the descriptor it was written with.
            if (publicKey_ && IsSetupProgramName(MFile::GetFileName(path))
                && MFile::GetDirectory(path) == folder_)
                local.SetFileMode(0755);
            local.Close();
            progress_->SetInfoText(TranslateText("Downloading..."));
            file.SetAttribute("Finished", "1");
            downloaded_ += partSize;
            state_.SetAttribute("Downloaded", downloaded_);
            state_.SetAttribute("DownloadedTotal", downloaded_);
            SaveState();
            return true;
        }
        if (pass >= MaxAttempts) {
            file.SetAttribute("NextPartIndex", 0);
            file.SetAttribute("NextPartSize", int64_t(0));
            SaveState();
            ThrowDigestMismatch(file);
        }
        progress_->SetInfoText(TranslateText("Download failed, retrying..."));
        file.SetAttribute("NextPartIndex", 0);
        file.SetAttribute("NextPartSize", int64_t(0));
    }
}

bool MDownloader::FetchPart(const MString& address, const MString& digest, int64_t maxSize,
                            Clock::time_point deadline, MMemoryStream& bytes)
{
    try {
        bytes.Clear();
        return FetchBody(address, 0, maxSize, deadline, bytes)
            && DigestOf(bytes.GetData(), bytes.GetSize()) == digest;
    } catch (const MException&) {
        return false;
    }
}

void MDownloader::RecordSpeed(int64_t bytes, float seconds, int64_t downloaded)
{
    // The statistics show the mean speed of the parts since the last refresh.
    speedSum_ += double(bytes) / std::max(double(seconds), 0.0001);
    if (++speedCount_ < 4)
        return;
    progress_->SetCustomStatistics(MStringFormatter("Speed: {0}/s\nDownloaded: {1}\nTotal size: {2}")
                                       .Arg(MFile::FormatSize(int64_t(speedSum_ / speedCount_)))
                                       .Arg(MFile::FormatSize(downloaded))
                                       .Arg(MFile::FormatSize(state_.GetAttribute("Size", int64_t(0))))
                                       .ToString());
    speedSum_ = 0;
    speedCount_ = 0;
}

MXMLItem* MDownloader::FindSetupProgram()
{
    MXMLItem* found = nullptr;
    MString foundName;
    for (int32_t i = 0; i < state_.GetChildCount(); ++i) {
        MXMLItem& file = *state_.GetChild(i);
        if (file.GetName() != "File")
            continue;
        const MString path = MFile::JoinPathContained(folder_, file.GetText());
        const MString name = MFile::GetFileName(path);
        if (MFile::GetDirectory(path) == folder_ && IsSetupProgramName(name)
            && (!found || MCompareStrings(name, foundName) < 0))
            found = &file, foundName = name;
    }
    return found;
}

void MDownloader::OfferSetup()
{
    // Only a program that the signed index names is offered, never whatever
    // else lies in the folder; without the maker's key nothing vouches for it.
    MXMLItem* program = publicKey_ ? FindSetupProgram() : nullptr;
    if (!program) {
        dialogs_.ShowInformation(TranslateText("The software has successfully been downloaded."));
        return;
    }
    if (!dialogs_.AskQuestion(TranslateText(
            "The software has successfully been downloaded. Do you want to run the installer now?")))
        return;
    // Checked once more as it starts: what runs is what the index names.
    const MString path = MFile::JoinPathContained(folder_, program->GetText());
    if (FileDigest(path) != program->GetAttribute("md5"))
        ThrowDigestMismatch(*program);
    MFile::Execute(path, nullptr, folder_, false);
}
