#pragma once

#include "foundation/containers/MList.h"
#include "foundation/crypto/MSignature.h"
#include "foundation/system/MDateTime.h"
#include "foundation/xml/MXMLItem.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class MInstallDisplay;
class MInstallProcessor;
class MMemoryStream;
class MStream;

// What the update processing hands to its window: texts for information
// boxes ("showinfo" and the restart notice, STML), shown before it goes on.
class MUpdateNotifier {
public:
    virtual void ShowInformation(const MString& text) = 0;
    // One more offer is installed and recorded.
    virtual void OfferInstalled() = 0;

protected:
    ~MUpdateNotifier() = default;
};

// The update side of an installation: the request to the maker's server,
// the index and its filter against the installed state, and the download
// and installation of one offer into the installed trees. Every download
// comes with its signature ("<address>.sig", made with the maker's key) and
// is checked before it is read; a package must also be the one its offer in
// the signed index names by "size" and "sha256". Each transfer ends within
// its time limit.
class MUpdateClient {
public:
    using ItemList = MList<MXMLItem*>;
    using Milliseconds = std::chrono::milliseconds;
    // The index and the signatures; a package may take this allowance plus
    // its announced size at the socket's floor rate.
    static constexpr Milliseconds IndexTimeLimit {60000};
    static constexpr Milliseconds PackageAllowance {30000};

    // The installed state (its "setup.state" lies in its "mainpath") is
    // borrowed; the processing changes and saves it there.
    explicit MUpdateClient(MXMLItem& state);

    // The server and request path from "updateaddress", else the maker's
    // server and the product id; throws when there is neither, or when the
    // address names a scheme other than http.
    void BuildServerAddress();
    // The key that downloads are checked with, in place of the built-in one
    // (64 hexadecimal digits; empty for none, which lets nothing be installed).
    void SetUpdatePublicKey(const MString& hex);
    // In place of IndexTimeLimit and PackageAllowance (tests shorten them).
    void SetTimeLimits(Milliseconds index, Milliseconds packageAllowance);
    // One GET of the request path followed by the query; the body goes to
    // output, at most maxSize bytes, within the time limit. Progress goes to
    // the item bar. When stopRequested answers true the transfer ends in an
    // exception.
    void DownloadFromUpdateServer(const MString& query, MStream& output, MInstallDisplay* progress,
                                  int64_t maxSize, Milliseconds timeLimit,
                                  const std::function<bool()>& stopRequested = {});
    // Downloads the index, checks its signature and that its root's "product"
    // names this installation ("id", else "name") when there is a key, and
    // lists the offers newer than the installation; false when there is none.
    bool LoadUpdateIndex(const std::function<bool()>& stopRequested = {});

    // Downloads the offer and its signature, checks both and that the package
    // has the offer's size and digest, and installs it; true when it asks for
    // a restart. Without a key nothing is downloaded.
    bool DownloadUpdate(MXMLItem& offer, MInstallProcessor& processor, MInstallDisplay* display,
                        MUpdateNotifier* notifier, const std::function<bool()>& stopRequested = {});
    // Installs the package in data (a large resource library) over the
    // installed trees, records it and saves the state. The data is trusted:
    // downloads reach it only through DownloadUpdate, a package that an update
    // program carries comes with the program. The restart notice is
    // shown only in normal mode (not for a package an update program carries).
    bool InstallUpdate(MXMLItem& offer, MStream& data, MInstallProcessor& processor, MInstallDisplay* display,
                       MUpdateNotifier* notifier, bool normalMode = true);

    // The listed updates, then the packages that isPackageChecked(index)
    // ticks, each after asking stopRequested, which also ends a download
    // under way (that offer is not installed); 1 after an offer that asked
    // for a restart, else 0. Throws at the first offer that fails.
    int32_t ProcessUpdates(MInstallProcessor& processor, MInstallDisplay* display, MUpdateNotifier* notifier,
                           const std::function<bool(int32_t)>& isPackageChecked,
                           const std::function<bool()>& stopRequested);

    // Pairs the installed files elements with the package's and puts the
    // package's trees in place of the installed ones. A recorded path that the
    // package cuts back may not leave the installed "mainpath".
    static void GraftFileTrees(MXMLItem& installed, MXMLItem& package);

    // The last transfer was ended by its stop request.
    bool WasStopped() const { return stopped_; }
    const MString& GetServer() const { return server_; }
    const MString& GetRequestPath() const { return requestPath_; }
    const MString& GetMainPath() const { return mainPath_; }
    const MDateTime& GetInstalledTime() const { return installedTime_; }
    MXMLItem& GetIndex() { return index_; }
    ItemList& GetUpdates() { return updates_; }
    ItemList& GetPackages() { return packages_; }

private:
    // The download of query followed by the check of its signature.
    void DownloadVerified(const MString& query, MMemoryStream& output, MInstallDisplay* progress,
                          int64_t maxSize, Milliseconds timeLimit,
                          const std::function<bool()>& stopRequested);

    MXMLItem& state_;
    MString mainPath_;
    MDateTime installedTime_;
    MXMLItem index_;
    MString server_; // "host" or "host:port"
    MString requestPath_;
    ItemList updates_;
    ItemList packages_;
    std::optional<MSignature::PublicKey> updateKey_;
    Milliseconds indexTimeLimit_ = IndexTimeLimit;
    Milliseconds packageAllowance_ = PackageAllowance;
    // Set when the last transfer was ended by its stop request.
    bool stopped_ = false;
};
