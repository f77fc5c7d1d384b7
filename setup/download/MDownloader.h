#pragma once

#include "foundation/containers/MStringList.h"
#include "foundation/crypto/MSignature.h"
#include "foundation/xml/MXMLItem.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class MMemoryStream;
class MSetupDialogs;
class MSetupProgress;
class MStream;

// Fetches the product from the maker's download mirrors when the install data
// is only a downloader definition (root "ID", "Mirror" children). The index
// ("INDEX.ZIP") must carry the maker's signature ("INDEX.ZIP.sig"), checked
// with the program's update key, and name the product ("Product", the
// definition's "ID"); its files are downloaded in parts from the mirrors in
// turn, each part and each file checked against the index's MD5, into a
// folder beside the program that is the runner's own. The signed index is
// kept there with its signature, and "downloader.dat" keeps the progress, so
// a later run resumes after checking the kept index again. Only a program
// that the index names is offered, and its digest is checked once more before
// it starts. Without a key the index is taken as the mirror sends it, and the
// downloaded program is not offered to run.
class MDownloader {
public:
    using Milliseconds = std::chrono::milliseconds;
    // Downloads are held in memory: nothing larger is read.
    static constexpr int64_t MaxIndexSize = TARNWICK_MAX_DOWNLOAD_INDEX_SIZE;
    static constexpr int64_t MaxPartSize = TARNWICK_MAX_DOWNLOAD_PART_SIZE;
    static constexpr int32_t MaxAttempts = 10;
    // The index and its signature each; a part may take this allowance plus
    // its size in the index (else DefaultPartSize) at the socket's floor rate,
    // and all attempts at one part together twice that.
    static constexpr Milliseconds IndexTimeLimit {60000};
    static constexpr Milliseconds PartAllowance {30000};
    // The size assumed for a part that an index gives without "Size".
    static constexpr int64_t DefaultPartSize = int64_t(4) << 20;

    MDownloader(const MString& programPath, MSetupDialogs& dialogs);
    ~MDownloader();

    // The key the index is checked with, in place of the program's (64
    // hexadecimal digits; empty for none).
    void SetPublicKey(const MString& hex);
    // In place of IndexTimeLimit and PartAllowance (tests shorten them).
    void SetTimeLimits(Milliseconds index, Milliseconds partAllowance);

    // The time of one attempt at a part whose "Size" in the signed index is
    // size (negative: none given): the allowance plus the bytes accepted at
    // the socket's floor rate, that is a size above MaxPartSize counts as
    // MaxPartSize, and a part without one as DefaultPartSize.
    static Milliseconds PartTimeLimit(int64_t size, Milliseconds allowance = PartAllowance);

    // The whole mode: returns when the download is finished, cancelled or
    // failed; false when it failed (the failure shown in the error box).
    bool Run(MStream& definition);

    // The program's path without its extension (".download" appended when
    // it has none).
    static MString GetDownloadFolder(const MString& programPath);

private:
    using Clock = std::chrono::steady_clock;

    void Download(MStream& definition);
    // The download folder made private, or refused when another user may have made or filled it.
    void OwnFolder();
    // False when the user cancelled.
    bool LoadOrFetchState();
    // The kept index, when it still verifies, with the progress of the resume file.
    bool Resume();
    // The index verifies with the maker's key (when there is one) and names this product.
    bool IsGenuineIndex(MMemoryStream& index, MMemoryStream& signature);
    void SaveState();
    // False when the user cancelled.
    bool DownloadFile(MXMLItem& file);
    // The body of a 2xx reply, at most maxSize bytes, before the deadline;
    // false for any other reply. Cancel ends the wait in an exception.
    bool FetchBody(const MString& address, int32_t redirects, int64_t maxSize, Clock::time_point deadline,
                   MMemoryStream& body);
    // One attempt at a part: a 2xx reply within the cap whose digest matches.
    bool FetchPart(const MString& address, const MString& digest, int64_t maxSize, Clock::time_point deadline,
                   MMemoryStream& bytes);
    void RecordSpeed(int64_t bytes, float seconds, int64_t downloaded);
    // The first program by name among the index's files directly in the folder; null when none.
    MXMLItem* FindSetupProgram();
    void OfferSetup();

    MString programPath_;
    MSetupDialogs& dialogs_;
    std::optional<MSignature::PublicKey> publicKey_;
    Milliseconds indexTimeLimit_ = IndexTimeLimit;
    Milliseconds partAllowance_ = PartAllowance;
    MString id_;
    MString folder_;
    MString statePath_;
    MXMLItem state_;
    MStringList mirrors_; // download addresses, each ending with "/"
    int32_t mirror_ = 0;
    std::unique_ptr<MSetupProgress> progress_;
    int64_t downloaded_ = 0; // bytes of finished files
    double speedSum_ = 0;
    int32_t speedCount_ = 0;
};
