#pragma once

#include "foundation/containers/MStringList.h"
#include "foundation/xml/MXMLItem.h"

#include <cstdint>
#include <memory>

class MMemoryStream;
class MSetupDialogs;
class MSetupProgress;
class MStream;

// Fetches the product from the maker's download mirrors when the install data
// is only a downloader definition (root "ID", "Mirror" children). The files
// of the index are downloaded in parts from the mirrors in turn, each part
// and each file checked against its MD5, into a folder beside the program;
// "downloader.dat" there keeps the progress, so a later run resumes.
class MDownloader {
public:
    // Downloads are held in memory: nothing larger is read.
    static constexpr int64_t MaxIndexSize = TARNWICK_MAX_DOWNLOAD_INDEX_SIZE;
    static constexpr int64_t MaxPartSize = TARNWICK_MAX_DOWNLOAD_PART_SIZE;
    static constexpr int32_t MaxAttempts = 10;

    MDownloader(const MString& programPath, MSetupDialogs& dialogs);
    ~MDownloader();

    // The whole mode: returns when the download is finished, cancelled or
    // failed (a failure is shown in the error box).
    void Run(MStream& definition);

    // The program's path without its extension (".download" appended when
    // it has none).
    static MString GetDownloadFolder(const MString& programPath);

private:
    void Download(MStream& definition);
    void LoadOrFetchState();
    void SaveState();
    // False when the user cancelled.
    bool DownloadFile(MXMLItem& file);
    // One attempt at a part: a 2xx reply within the cap whose digest matches.
    bool FetchPart(const MString& address, const MString& digest, MMemoryStream& bytes);
    void RecordSpeed(int64_t bytes, float seconds, int64_t downloaded);
    void OfferSetup();

    MString programPath_;
    MSetupDialogs& dialogs_;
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
