/*
 * Downloads and installs updates for the installation a state element describes.
 * BuildServerAddress sets server_ and requestPath_, which every download joins with its query.
 * LoadUpdateIndex fetches the index, verified when a public key is set, and splits its offers into
 * full updates newer than the installed time and packages not yet recorded. ProcessUpdates passes
 * each chosen offer to DownloadUpdate, which checks size and digest against the index before
 * InstallUpdate grafts the file records into the state, installs them under the product lock and
 * saves the state. A stop, or an offer asking for a restart, ends the run early.
 */
#include "setup/update/MUpdateClient.h"

#include "foundation/core/MException.h"
#include "foundation/crypto/MSignature.h"
#include "foundation/net/MHTTPStream.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "platform/Directory.h"
#include "setup/install/MInstallDisplay.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/install/MRegistration.h"
#include "setup/script/MInstallScript.h"
#include "setup/update/MWebServer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace MInstallScript;

namespace {

constexpr int32_t ReadChunk = 1024;
constexpr int32_t MaxRedirects = 5;

MString Formatted(const char* pattern, const MString& argument)
{
    return MStringFormatter(TranslateText(pattern)).Arg(argument).ToString();
}

// True when path is root or lies below it, compared byte for byte by components.
bool IsAtOrBelow(const MString& path, const MString& root)
{
    // Example: the root "/opt/app/" trims to "/opt/app". "/opt/app" and "/opt/app/bin" pass, but
    // "/opt/app2" fails because the byte after the prefix is not a slash. A root of "/" survives
    // the trim and admits every path that starts with "/".
    std::string p = path.ToUTF8();
    std::string r = root.ToUTF8();
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    if (r.empty() || p.compare(0, r.size(), r) != 0)
        return false;
    return p.size() == r.size() || r == "/" || p[r.size()] == '/';
}

// A recorded path that ends in a file name is cut back to its folder. The cut
// is the server's to ask for, so a path inside the installation stays there.
void RemoveLastFileFromPath(MXMLItem& element, const MString& mainPath)
{
    const MString path = element.GetAttribute("currentpath", "");
    // A last component holding a dot counts as a file name: "/opt/app/bin/tool.exe" becomes
    // "/opt/app/bin", while "/opt/app/bin" is left alone.
    if (MFile::GetFileName(path).Find(u'.') < 0)
        return;
    const MString cut = MFile::GetDirectory(path);
    // Refused only when the cut crosses the main path: with the main path "/opt/app.d", the
    // recorded path "/opt/app.d" itself would become "/opt". An empty main path skips the check.
    if (!mainPath.IsEmpty() && IsAtOrBelow(path, mainPath) && !IsAtOrBelow(cut, mainPath))
        throw MException("The update moves a path out of the installation.");
    element.SetAttribute("currentpath", cut);
}

void RepairRecordedPaths(MXMLItem& files, const MString& mainPath)
{
    // The files element and each enabled copy child are cut independently; disabled copies keep
    // their paths.
    if (GetFlag(files, "enabled"))
        RemoveLastFileFromPath(files, mainPath);
    for (int32_t i = 0; i < files.GetChildCount(); ++i) {
        MXMLItem& copy = *files.GetChild(i);
        if (copy.GetName() == "copy" && GetFlag(copy, "enabled"))
            RemoveLastFileFromPath(copy, mainPath);
    }
}

// The records an installation kept from an earlier one pair with nothing.
std::vector<MXMLItem*> FilesElements(MXMLItem& root)
{
    // Keeps document order, which GraftFileTrees relies on to pair installed and package elements
    // by position.
    std::vector<MXMLItem*> list;
    for (int32_t i = 0; i < root.GetChildCount(); ++i)
        if (root.GetChild(i)->GetName() == "files" && !GetFlag(*root.GetChild(i), "earlier"))
            list.push_back(root.GetChild(i));
    return list;
}

[[noreturn]] void ThrowTooLarge()
{
    throw MException(TranslateText("The download is larger than the installer accepts."), 256);
}

[[noreturn]] void ThrowNotVerified()
{
    throw MException(TranslateText("The update could not be verified. Nothing was installed."));
}

} // namespace

MUpdateClient::MUpdateClient(MXMLItem& state) : state_(state)
{
    SetUpdatePublicKey(MWebServer::GetUpdatePublicKey());
    mainPath_ = state_.GetAttribute("mainpath");
    try {
        installedTime_.Parse(state_.GetAttribute("time"));
    } catch (const MException&) {
        // Without a build time every update is newer.
        installedTime_ = MDateTime();
    }
}

void MUpdateClient::BuildServerAddress()
{
    if (state_.HasAttribute("updateaddress")) {
        MString address = state_.GetAttribute();
        // An address written with its scheme names the same server; another
        // scheme than http is never spoken in clear text in its place.
        MHTTPStream::CheckScheme(address);
        const int32_t scheme = address.FindNoCase("://");
        if (scheme >= 0)
            address = address.Mid(scheme + 3);
        const int32_t slash = address.Find(u'/');
        server_ = slash < 0 ? address : address.Mid(0, slash);
        requestPath_ = slash < 0 ? MString() : address.Mid(slash);
        if (requestPath_.IsEmpty() || requestPath_.GetChar(requestPath_.GetLength() - 1) != u'/')
            requestPath_.Append("/");
        requestPath_.Append("?");
    } else {
        // Without an address the product's id goes into the default host's path, which ends in "&"
        // so the query can follow.
        const MString id = state_.GetAttribute("id");
        server_ = MWebServer::GetHost();
        requestPath_ = MStringFormatter("/downloadupdate/?name={0}&").Arg(id).ToString();
    }
}

void MUpdateClient::SetUpdatePublicKey(const MString& hex) { updateKey_ = MWebServer::ParsePublicKey(hex); }

void MUpdateClient::SetTimeLimits(Milliseconds index, Milliseconds packageAllowance)
{
    indexTimeLimit_ = index;
    packageAllowance_ = packageAllowance;
}

void MUpdateClient::DownloadFromUpdateServer(const MString& query, MStream& output, MInstallDisplay* progress,
                                             int64_t maxSize, Milliseconds timeLimit,
                                             const std::function<bool()>& stopRequested)
{
    if (progress)
        progress->SetItemProgress(100, 0);
    MString host, unusedPath;
    uint16_t port = 80;
    MHTTPStream::SplitURL(server_, host, unusedPath, port);
    MHTTPStream http;
    // However slowly the server sends, the transfer ends in the time-out message.
    http.SetDeadline(MHTTPStream::DeadlineAfter(timeLimit));
    // stopped_ lets callers that catch a failure tell whether the cancel check asked for it. The
    // lambda holds stopRequested by reference, which outlives http, since both end with this call.
    stopped_ = false;
    if (stopRequested)
        http.SetCancelCheck([this, &stopRequested] { return stopped_ = stopRequested(); });
    try {
        // The request line escapes blanks, controls and non-ASCII bytes of the path.
        http.Get(host, requestPath_ + query, nullptr, port);
    } catch (const MException&) {
        // Every failure of the request, a cancel included, is reported with this one message;
        // stopped_ still tells a stop apart.
        throw MException(
            TranslateText("Could not connect to the update server. The computer probably does not "
                          "have internet access. Please check ")
            + MWebServer::GetWebAddress() + TranslateText(" for potential updates."));
    }
    if (!http.SendRequest(MaxRedirects))
        throw MException(TranslateText("Could not download a file from the update server."));
    // The declared size is refused up front, and the received count is checked again below,
    // because the bytes sent can exceed what was declared.
    const int64_t size = http.GetSize();
    if (size > maxSize)
        ThrowTooLarge();
    uint8_t buffer[ReadChunk];
    int64_t received = 0;
    for (;;) {
        const int32_t count = http.Read(buffer, ReadChunk);
        if (count <= 0)
            break;
        received += count;
        // The check comes before Write, so output never holds more than maxSize bytes.
        if (received > maxSize)
            ThrowTooLarge();
        output.Write(buffer, count);
        if (progress)
            progress->SetItemProgress(size, received);
    }
}

void MUpdateClient::DownloadVerified(const MString& query, MMemoryStream& output, MInstallDisplay* progress,
                                     int64_t maxSize, Milliseconds timeLimit,
                                     const std::function<bool()>& stopRequested)
{
    // Without a key nothing is downloaded at all.
    if (!updateKey_)
        ThrowNotVerified();
    DownloadFromUpdateServer(query, output, progress, maxSize, timeLimit, stopRequested);
    MMemoryStream signature;
    try {
        // The signature is fetched from the same query plus ".sig", may be no larger than
        // SignatureSize, and gets only the index time limit.
        DownloadFromUpdateServer(query + ".sig", signature, nullptr, MSignature::SignatureSize,
                                 indexTimeLimit_, stopRequested);
    } catch (const MException&) {
        // A stop rethrows the download's own exception, so ProcessUpdates, seeing stopped_, ends
        // quietly; every other failure reads as unverified.
        if (stopped_)
            throw;
        ThrowNotVerified(); // none, or not one
    }
    if (!MSignature::Verify(output.GetData(), size_t(output.GetSize()), signature.GetData(),
                            size_t(signature.GetSize()), *updateKey_))
        ThrowNotVerified();
}

bool MUpdateClient::LoadUpdateIndex(const std::function<bool()>& stopRequested)
{
    MMemoryStream data;
    // Without a key the index only lists offers: none of them can be installed.
    if (updateKey_)
        DownloadVerified("op=getindex", data, nullptr, MWebServer::MaxIndexSize, indexTimeLimit_,
                         stopRequested);
    else
        DownloadFromUpdateServer("op=getindex", data, nullptr, MWebServer::MaxIndexSize, indexTimeLimit_,
                                 stopRequested);
    // Parsing starts from the first downloaded byte.
    data.Rewind();
    bool parsed = false;
    try {
        parsed = index_.LoadFromStream(data);
    } catch (const MException&) {
    }
    if (!parsed)
        throw MException(TranslateText("Could not connect the server. Please try again later."));
    // One product's signed index, and the packages it binds, are no offer to
    // another: its root names the installation's product ("id", else "name").
    const MString product = state_.GetAttribute("id", state_.GetAttribute("name", ""));
    // Only a client with a key checks the product, and an installation with neither "id" nor
    // "name" then accepts no index.
    if (updateKey_ && (product.IsEmpty() || index_.GetAttribute("product", "") != product))
        ThrowNotVerified();

    updates_.DeleteAll();
    packages_.DeleteAll();
    for (int32_t i = 0; i < index_.GetChildCount(); ++i) {
        MXMLItem& offer = *index_.GetChild(i);
        if (offer.GetName() != "update")
            continue;
        const MString timeText = offer.GetAttribute("time");
        // Packages are matched to installed "package" records by their exact time text, while full
        // updates compare parsed times: an offer at the installed time itself is not newer and is
        // skipped.
        if (offer.GetAttribute("package", 0) != 0) {
            // Installed packages are known by the text of their time.
            if (!state_.FindSubItem("package", "time", timeText))
                packages_.Add(&offer);
            continue;
        }
        MDateTime time;
        time.Parse(timeText);
        if (time.IsLaterThan(installedTime_))
            updates_.Add(&offer);
    }
    return updates_.GetCount() > 0 || packages_.GetCount() > 0;
}

int32_t MUpdateClient::ProcessUpdates(MInstallProcessor& processor, MInstallDisplay* display,
                                      MUpdateNotifier* notifier,
                                      const std::function<bool(int32_t)>& isPackageChecked,
                                      const std::function<bool()>& stopRequested)
{
    // Example: two updates and three packages of which only the second is checked give a total of
    // three; without isPackageChecked every package counts.
    int32_t count = updates_.GetCount();
    for (int32_t i = 0; i < packages_.GetCount(); ++i)
        count += !isPackageChecked || isPackageChecked(i) ? 1 : 0;
    if (display)
        display->SetTotalProgress(count, 0);
    // 1 for a restart, 0 to go on, -1 when a stop ended its download.
    const auto process = [&](MXMLItem& offer) {
        try {
            return DownloadUpdate(offer, processor, display, notifier, stopRequested) ? 1 : 0;
        } catch (const MException&) {
            // A stop becomes -1 instead of an exception, and the loops below turn it into a return
            // of 0.
            if (stopped_)
                return -1;
            throw;
        }
    };
    for (int32_t i = 0; i < updates_.GetCount(); ++i) {
        if (stopRequested && stopRequested())
            return 0;
        // Any nonzero result ends the run before the later offers: a restart answers 1 and a stop
        // answers 0.
        if (const int result = process(*updates_.GetItem(i)); result != 0)
            return std::max(result, 0);
    }
    for (int32_t i = 0; i < packages_.GetCount(); ++i) {
        if (stopRequested && stopRequested())
            return 0;
        // The index given to isPackageChecked is the package's position in packages_, the same
        // order the count above used.
        if (isPackageChecked && !isPackageChecked(i))
            continue;
        if (const int result = process(*packages_.GetItem(i)); result != 0)
            return std::max(result, 0);
    }
    return 0;
}

bool MUpdateClient::DownloadUpdate(MXMLItem& offer, MInstallProcessor& processor, MInstallDisplay* display,
                                   MUpdateNotifier* notifier, const std::function<bool()>& stopRequested)
{
    const MString name = offer.GetAttribute("name");
    if (display) {
        display->SetStatusText(Formatted("<b>Installing {0}...", name));
        display->SetFileText(Formatted("Downloading {0}...", name));
    }
    const MString query
        = "op=getupdate&updatename=" + MFile::GetFileNameWithoutExtension(offer.GetAttribute("filename"));
    // The signed index names the package by its size and digest: whoever
    // answers the request cannot hand over another package the maker signed.
    const int64_t size = MString(offer.GetAttribute("size")).ToInt64();
    const MString digest = offer.GetAttribute("sha256", "");
    // A declared size above the limit is refused before anything is fetched; the download itself
    // is capped at MaxPackageSize, not at size.
    if (size > MWebServer::MaxPackageSize)
        ThrowTooLarge();
    MMemoryStream data;
    // The time limit grows with the declared size: the fixed allowance plus TimeAtFloorRate(size).
    DownloadVerified(query, data, display, MWebServer::MaxPackageSize,
                     packageAllowance_ + MHTTPStream::TimeAtFloorRate(size), stopRequested);
    // Both the exact byte count and the SHA-256 text must equal what the signed index states.
    if (data.GetSize() != size || MSignature::Sha256Hex(data.GetData(), size_t(data.GetSize())) != digest)
        ThrowNotVerified();
    return InstallUpdate(offer, data, processor, display, notifier);
}

bool MUpdateClient::InstallUpdate(MXMLItem& offer, MStream& data, MInstallProcessor& processor,
                                  MInstallDisplay* display, MUpdateNotifier* notifier, bool normalMode)
{
    const bool package = offer.GetAttribute("package", 0) != 0;
    const MString name = offer.GetAttribute("name");
    // The name comes over the network: it must stay below the main path, and
    // it is refused before anything is installed.
    const MString program = offer.HasAttribute("execute")
        ? MFile::JoinPathContained(mainPath_, offer.GetAttribute())
        : MString();
    if (display)
        display->SetStatusText(Formatted("<b>Installing <i>{0}</i>...", name));
    // Reading starts from the first byte, whatever position the caller left.
    data.Rewind();
    MLargeResourceLibrary library;
    try {
        library.Open(data);
    } catch (const MException&) {
        // A library that fails to open is reported as a bad download, before the product is locked
        // or anything is installed.
        throw MException(TranslateText("The update has not been downloaded correctly. Please try again."));
    }
    // An installer or uninstaller of the same product must not run beside the update.
    platform::RunLock lock;
    MRegistration::LockProduct(lock, state_, state_.GetAttribute("adminrights", 0));
    if (display)
        display->SetFileText(Formatted("Installing {0}...", name));
    // Grafting comes first because PerformInstallation works from state_, which then holds the
    // package's file and dir records.
    GraftFileTrees(state_, library);
    processor.PerformInstallation(state_, &library, display, false);
    if (display)
        display->SetFileText(TranslateText("Updating installation state..."));

    if (package) {
        // The record is added under state_; SetName after Assign keeps it named "package", the
        // name LoadUpdateIndex searches for.
        MXMLItem* record = new MXMLItem(state_, "package");
        record->Assign(offer);
        record->SetName("package");
    } else {
        // Once the saved state is read again, installedTime_ is parsed from this time, so an offer
        // with the same time is no longer newer.
        state_.SetAttribute("time", offer.GetAttribute("time"));
    }
    // By its full path: the process's current directory belongs to no one part of it.
    state_.SaveToFile(MFile::JoinPath(mainPath_, MRegistration::StateFileName), false, "utf-8");
    if (notifier)
        notifier->OfferInstalled();

    if (notifier && offer.HasAttribute("showinfo"))
        notifier->ShowInformation(offer.GetAttribute());
    const bool restart = offer.GetAttribute("restart", 0) != 0;
    if (notifier && normalMode && restart)
        notifier->ShowInformation(TranslateText(
            "The update requires the installer to exit. Please run the update installer again later."));
    // Started as a program, never through a shell.
    if (!program.IsEmpty())
        MFile::Execute(program, nullptr, mainPath_, !restart);
    // ProcessUpdates turns a true answer into 1 and stops there.
    return restart;
}

void MUpdateClient::GraftFileTrees(MXMLItem& installed, MXMLItem& package)
{
    const std::vector<MXMLItem*> installedFiles = FilesElements(installed);
    const std::vector<MXMLItem*> packageFiles = FilesElements(package);
    // Pairs by position; when one side has more files elements, the extras are left alone.
    for (size_t i = 0; i < installedFiles.size() && i < packageFiles.size(); ++i) {
        MXMLItem& target = *installedFiles[i];
        MXMLItem& source = *packageFiles[i];
        if (GetFlag(source, "removelastfilefrompath")) {
            try {
                RepairRecordedPaths(target, installed.GetAttribute("mainpath", ""));
            } catch (const MException&) {
                // Any failure of the path repair, a cut out of the installation included, is
                // replaced by this message, and no further pair is grafted.
                throw MException("Installation log is not complete. Please download and use the newest "
                                 "installer. There is no need to remove current installation.");
            }
        }
        // The installed element loses its file and dir records but keeps its copy children. The
        // package loses its copy children before all of its remaining children are copied in.
        target.RemoveSubItems("file");
        target.RemoveSubItems("dir");
        source.RemoveSubItems("copy");
        target.CopySubItems(source);
    }
}
