#pragma once

// The downloader's fixture: a mirror server on the loopback serving a signed index
// and its parts, a program beside its download folder, and the recorded boxes.
#include "setup/download/MDownloader.h"

#include "foundation/crypto/MSignature.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MRandom.h"
#include "tests/setup/download/MirrorServer.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/setup/modes/RecordingDialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace test::download {

inline std::string Md5(const std::string& bytes)
{
    MMD5Stream digest;
    digest.Write(bytes.data(), int32_t(bytes.size()));
    digest.Finish();
    return digest.GetDigestHex().ToUTF8();
}

inline std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

inline std::string Bytes(size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + size_t(seed) * 101) >> 2);
    return bytes;
}

struct RemoteFile {
    std::string path; // below the download folder
    std::string id;
    std::vector<std::string> parts;
    std::string Whole() const
    {
        std::string whole;
        for (const std::string& part : parts)
            whole += part;
        return whole;
    }
};

constexpr const char* ProductId = "PROD";

inline MString TestKey(const char* extension)
{
    MString text
        = MString::FromUTF8(ReadBytes(fs::path(TARNWICK_TEST_DATA).string() + "/keys/update" + extension));
    text.Trim();
    return text;
}

// The detached signature of the bytes with the test key, or with a secret key given.
inline std::string Signature(const std::string& bytes, const MSignature::SecretKey* other = nullptr)
{
    MSignature::SecretKey key;
    EXPECT_TRUE(MSignature::ParseHex(TestKey(".key"), key.data(), key.size()));
    const MSignature::Signature signature
        = MSignature::Sign(bytes.data(), bytes.size(), other ? *other : key);
    return std::string(signature.begin(), signature.end());
}

// The reply to a request for the index or its signature, else nothing.
inline std::string SignedIndex(const std::string& path, const std::string& index)
{
    if (path.ends_with("INDEX.ZIP"))
        return MirrorServer::Ok(index);
    if (path.ends_with("INDEX.ZIP.sig"))
        return MirrorServer::Ok(Signature(index));
    return std::string();
}

// Records as RecordingDialogs does, and runs onQuestion while a question waits for its answer.
class Dialogs : public RecordingDialogs {
public:
    bool AskQuestion(const MString& text) override
    {
        if (onQuestion)
            onQuestion();
        return RecordingDialogs::AskQuestion(text);
    }
    std::function<void()> onQuestion;
};

// The text a started test program writes to its marker file, once it is there (empty after 10 s).
inline std::string MarkerOnceWritten(const fs::path& marker)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadBytes(marker).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ReadBytes(marker);
}

// A shell script that writes text to the marker file.
inline std::string Script(const fs::path& marker, const std::string& text)
{
    return "#!/bin/sh\necho " + text + " > '" + marker.string() + "'\n";
}

// Three mirrors ("m1" to "m3") of one product on one loopback server. Each
// request is answered by the test's handler, else from the product.
class Downloader : public testing::Test {
protected:
    Downloader() : server([this](const std::string& path) { return Answer(path); })
    {
        files = {{"bin/app.exe.part", "F1", {Bytes(3000, 1), Bytes(2500, 2), Bytes(10, 3)}},
                 {"Setup Product.exe", "F2", {Bytes(4000, 4), Bytes(1, 5)}}};
        work = SandboxRoot() / "download" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
        program = work / "product-downloader.exe";
        folder = work / "product-downloader";
    }

    // The index of the files for the product; an older one gives no part sizes.
    std::string Index(bool lower = false, bool partSizes = true, const std::string& product = ProductId) const
    {
        int64_t size = 0;
        std::string xml = "<Index Product=\"" + product
            + "\" Size=\"SIZE\"><Directory>bin</Directory><Directory>bin/empty</Directory>";
        for (const RemoteFile& file : files) {
            size += int64_t(file.Whole().size());
            const std::string digest = lower ? Lower(Md5(file.Whole())) : Md5(file.Whole());
            xml += "<File ID=\"" + file.id + "\" md5=\"" + digest + "\">" + file.path;
            for (size_t i = 0; i < file.parts.size(); ++i) {
                const std::string part = lower ? Lower(Md5(file.parts[i])) : Md5(file.parts[i]);
                const std::string partSize
                    = partSizes ? " Size=\"" + std::to_string(file.parts[i].size()) + "\"" : "";
                xml += "<Part md5=\"" + part + "\"" + partSize + ">p" + std::to_string(i) + "</Part>";
            }
            xml += "</File>";
        }
        xml += "</Index>";
        xml.replace(xml.find("SIZE"), 4, std::to_string(size));
        return xml;
    }

    std::string Answer(const std::string& path)
    {
        if (handler)
            if (std::string reply = handler(path); !reply.empty())
                return reply;
        const std::string prefix = "/PROD/";
        const size_t at = path.find(prefix);
        if (at == std::string::npos)
            return MirrorServer::NotFound();
        const std::string name = path.substr(at + prefix.size());
        if (std::string reply = SignedIndex(name, Index(lowerIndex, partSizes)); !reply.empty())
            return reply;
        for (const RemoteFile& file : files)
            for (size_t i = 0; i < file.parts.size(); ++i)
                if (name == file.id + ".p" + std::to_string(i) + ".zip")
                    return MirrorServer::Ok(file.parts[i]);
        return MirrorServer::NotFound();
    }

    std::string Definition(const std::vector<std::string>& mirrors) const
    {
        std::string xml = std::string("<Downloader ID=\"") + ProductId + "\">";
        for (const std::string& mirror : mirrors)
            xml += "<Mirror>" + server.Address(mirror) + "</Mirror>";
        return xml + "</Downloader>";
    }
    std::string Definition() const { return Definition({"m1", "m2/", "m3"}); }

    // False when the download failed.
    bool Run(const std::string& definition)
    {
        MMemoryStream stream;
        stream.Write(definition.data(), int32_t(definition.size()));
        stream.Rewind();
        MDownloader downloader(MString::FromUTF8(program.string()), dialogs);
        downloader.SetPublicKey(publicKey);
        downloader.SetTimeLimits(std::chrono::seconds(10), partAllowance);
        return downloader.Run(stream);
    }

    // The mirror and the name of each part request, in order.
    std::vector<std::string> PartRequests()
    {
        std::vector<std::string> parts;
        for (const std::string& path : server.Paths())
            if (path.find("INDEX.ZIP") == std::string::npos)
                parts.push_back(path.substr(1, 2) + " " + path.substr(path.rfind('/') + 1));
        return parts;
    }

    // The names of the part requests, in order.
    std::vector<std::string> PartNames()
    {
        std::vector<std::string> names;
        for (const std::string& request : PartRequests())
            names.push_back(request.substr(3));
        return names;
    }

    // The download folder as the downloader makes it, with a folder below.
    void MakeFolder(const fs::path& below = {})
    {
        fs::create_directories(folder / below);
        fs::permissions(folder, fs::perms::owner_all);
    }

    // A saved state of the index in which the first file records its next
    // part, beside the signed index it was made from.
    void SaveStateWithFirstFileAt(int32_t partIndex, int64_t partSize)
    {
        MakeFolder("bin");
        MXMLItem index;
        const std::string xml = Index();
        WriteBytes(folder / "INDEX.ZIP", xml);
        WriteBytes(folder / "INDEX.ZIP.sig", Signature(xml));
        MMemoryStream bytes;
        bytes.Write(xml.data(), int32_t(xml.size()));
        bytes.Rewind();
        index.LoadFromStream(bytes);
        index.FindSubItem("File")->SetAttribute("NextPartIndex", partIndex);
        index.FindSubItem("File")->SetAttribute("NextPartSize", partSize);
        index.SaveCompressedToFile(MString::FromUTF8((folder / "downloader.dat").string()), "utf-8");
    }

    // The mirror the run starts with: the next draw of the program's generator.
    static int32_t StartMirror()
    {
        MRandom copy(MRandom::GetGlobal().GetState());
        return copy.Index(3);
    }

    void ExpectDownloaded()
    {
        for (const RemoteFile& file : files)
            EXPECT_EQ(Md5(ReadBytes(folder / file.path)), Md5(file.Whole())) << file.path;
        EXPECT_TRUE(fs::is_directory(folder / "bin" / "empty"));
    }

    // No download folder, no requests, no boxes; the offer to run is answered No.
    void StartAfresh()
    {
        fs::remove_all(folder);
        server.ClearPaths();
        dialogs.log.clear();
        dialogs.answers = {false};
    }

    MXMLItem State()
    {
        MXMLItem state;
        state.LoadCompressedFromFile(MString::FromUTF8((folder / "downloader.dat").string()));
        return state;
    }

    std::vector<RemoteFile> files;
    std::function<std::string(const std::string&)> handler;
    bool lowerIndex = false;
    bool partSizes = true;
    // The key the downloader checks the index with, and the time a part may take beyond its bytes.
    MString publicKey = TestKey(".pub");
    std::chrono::milliseconds partAllowance = std::chrono::seconds(10);
    MirrorServer server;
    fs::path work, program, folder;
    Dialogs dialogs;
};

inline const char* const OfferText
    = "question: The software has successfully been downloaded. Do you want to run the "
      "installer now?";

} // namespace test::download
