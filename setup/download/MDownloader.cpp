#include "setup/download/MDownloader.h"

#include "foundation/core/MException.h"
#include "foundation/net/MHTTPStream.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MRandom.h"
#include "foundation/system/MStopwatch.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "setup/modes/MSetupDialogs.h"
#include "setup/update/MWebServer.h"

#include <algorithm>

namespace {

constexpr int32_t IndexRedirects = 10;
constexpr int32_t ReadChunk = 65536;

MString NoMirrorsText()
{
    return TranslateText("No mirrors are available. Please check your internet connection.");
}

// The one file of the download folder that is offered to run: an "exe" with "setup" in its name.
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

MString MDownloader::GetDownloadFolder(const MString& programPath)
{
    const MString folder = MFile::RemoveExtension(programPath);
    return folder == programPath ? programPath + ".download" : folder;
}

void MDownloader::Run(MStream& definition)
{
    try {
        Download(definition);
    } catch (const MException& error) {
        progress_.reset();
        dialogs_.ShowError(error.GetMessage());
    }
    progress_.reset();
}

void MDownloader::Download(MStream& definition)
{
    MXMLItem root;
    root.LoadCompressed(definition);
    const MString id = root.GetAttribute("ID");
    for (int32_t i = 0; i < root.GetChildCount(); ++i) {
        MXMLItem& mirror = *root.GetChild(i);
        if (mirror.GetName() != "Mirror")
            continue;
        MString address = mirror.GetText();
        if (!address.IsEmpty() && address.GetChar(address.GetLength() - 1) != u'/')
            address.Append("/");
        mirrors_.Add(address + id + "/");
    }
    if (mirrors_.IsEmpty())
        throw MException(NoMirrorsText());

    progress_ = dialogs_.OpenProgress(id + TranslateText(" downloader"),
                                      TranslateText("Connecting the download server..."), true);
    MFile::CreatePath(folder_);
    if (!LoadOrFetchState())
        return;
    for (int32_t i = 0; i < state_.GetChildCount(); ++i)
        if (state_.GetChild(i)->GetName() == "Directory")
            MFile::CreatePath(MFile::JoinPathContained(folder_, state_.GetChild(i)->GetText()));

    mirror_ = MRandomIndex(mirrors_.GetCount());
    downloaded_ = state_.GetAttribute("Downloaded", int64_t(0));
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

bool MDownloader::LoadOrFetchState()
{
    if (MFile::Exists(statePath_)) {
        try {
            state_.LoadCompressedFromFile(statePath_);
            return true;
        } catch (const MException&) {
            MFile::Delete(statePath_);
        }
    }
    bool refused = false;
    for (int32_t i = 0; i < mirrors_.GetCount(); ++i) {
        try {
            const MString address = mirrors_.GetItem(i) + "INDEX.ZIP";
            MMemoryStream index;
            if (!FetchBody(address, IndexRedirects, MaxIndexSize, false, index))
                continue;
            if (!IsSignedByTheMaker(address, index)) {
                refused = true;
                continue;
            }
            index.Rewind();
            state_.LoadCompressed(index);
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

bool MDownloader::FetchBody(const MString& address, int32_t redirects, int64_t maxSize, bool paced,
                            MMemoryStream& body)
{
    MHTTPStream http;
    // However slowly a mirror sends, the transfer ends in the time-out message;
    // Cancel is read while it waits.
    const auto start = MHTTPStream::Clock::now();
    http.SetDeadline(start + (paced ? partAllowance_ : indexTimeLimit_));
    http.SetCancelCheck([this] { return progress_->IsCancelled(); });
    http.GetURL(address);
    if (!http.SendRequest(redirects) || http.GetSize() > maxSize)
        return false;
    if (paced)
        http.SetDeadline(start + partAllowance_
                         + MHTTPStream::TimeAtFloorRate(http.GetSize() > 0 ? http.GetSize() : maxSize));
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

bool MDownloader::IsSignedByTheMaker(const MString& address, MMemoryStream& bytes)
{
    if (!publicKey_)
        return true;
    MMemoryStream signature;
    return FetchBody(address + ".sig", IndexRedirects, MSignature::SignatureSize, false, signature)
        && MSignature::Verify(bytes.GetData(), size_t(bytes.GetSize()), signature.GetData(),
                              size_t(signature.GetSize()), *publicKey_);
}

void MDownloader::SaveState() { state_.SaveCompressedToFile(statePath_, "utf-8"); }

bool MDownloader::DownloadFile(MXMLItem& file)
{
    const MString path = MFile::JoinPathContained(folder_, file.GetText());
    if (MFile::Exists(path) && file.GetAttribute("Finished", "") == "1")
        return true;
    const MString fileDigest = file.GetAttribute("md5");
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
            const MStopwatch clock;
            MMemoryStream bytes;
            int32_t attempt = 0;
            for (;;) {
                const MString address
                    = mirrors_.GetItem(mirror_) + file.GetAttribute("ID") + "." + part.GetText() + ".zip";
                if (FetchPart(address, digest, bytes))
                    break;
                // Cancel during a transfer ends it: the part is dropped, the parts before it stay.
                if (progress_->IsCancelled()) {
                    record();
                    return false;
                }
                mirror_ = (mirror_ + 1) % mirrors_.GetCount();
                if (++attempt >= MaxAttempts) {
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
            throw MException(
                MStringFormatter(TranslateText("The downloaded file {0} does not match its digest."))
                    .Arg(file.GetText())
                    .ToString());
        }
        progress_->SetInfoText(TranslateText("Download failed, retrying..."));
        file.SetAttribute("NextPartIndex", 0);
        file.SetAttribute("NextPartSize", int64_t(0));
    }
}

bool MDownloader::FetchPart(const MString& address, const MString& digest, MMemoryStream& bytes)
{
    try {
        bytes.Clear();
        return FetchBody(address, 0, MaxPartSize, true, bytes)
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

void MDownloader::OfferSetup()
{
    // Without the maker's key nothing vouches for the program but the mirror: it is not offered.
    MStringList entries;
    if (publicKey_)
        MFile::GetFileList(false, true, folder_, folder_, false, entries);
    for (int32_t i = 0; i < entries.GetCount(); ++i) {
        const MString name = MFile::GetFileName(entries.GetItem(i));
        if (!IsSetupProgramName(name))
            continue;
        if (dialogs_.AskQuestion(TranslateText(
                "The software has successfully been downloaded. Do you want to run the installer now?")))
            MFile::Execute(MFile::JoinPath(folder_, name), nullptr, folder_, false);
        return;
    }
    dialogs_.ShowInformation(TranslateText("The software has successfully been downloaded."));
}
