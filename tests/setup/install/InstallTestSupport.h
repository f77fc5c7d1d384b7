#pragma once

#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/resources/MSfx.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "setup/install/MInstallDisplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The validator's complaints about one desktop entry; empty when it passes.
inline std::string ValidateDesktopEntry(const fs::path& entry)
{
    const std::string command = "desktop-file-validate '" + entry.string() + "' 2>&1";
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[256];
        while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
            output.append(chunk, n);
        if (pclose(pipe) != 0 && output.empty())
            output = "failed";
    }
    return output;
}

// The bytes of a payload library, or of a self-extracting program, with the
// bits of mask flipped in the item's byte at offset: the item of the first
// element of the kind whose "name" is the one given (the first of the kind
// when none is given).
inline std::string WithDamagedItem(const fs::path& file, const char* kind, const char* name = nullptr,
                                   int offset = 40, uint8_t mask = 0x10)
{
    const MString path = MString::FromUTF8(file.string());
    MSfx payload(path);
    MStdFileStream library(path, MStdFileStream::ModeRead);
    MLargeResourceLibrary directory;
    directory.Open(payload.IsOpen() ? static_cast<MStream&>(payload) : library);
    MXMLItem::ItemList list;
    directory.CollectSubItems(kind, list);
    int64_t start = -1;
    for (int32_t i = 0; i < list.GetCount() && start < 0; ++i)
        if (!name || list.GetItem(i)->GetAttribute("name", "") == MString(name))
            start = list.GetItem(i)->GetAttribute("filestart", int64_t(0));
    EXPECT_GE(start, 0) << kind << " " << (name ? name : "") << " is not in " << file;
    std::string bytes = ReadBytes(file);
    bytes.at(size_t(payload.GetPayloadStart() + start + offset)) ^= char(mask);
    return bytes;
}

inline fs::path SandboxRoot() { return fs::path(std::getenv("TARNWICK_SYSTEM_ROOT")); }
inline fs::path UserData() { return fs::path(MFile::GetSystemPath(1).ToUTF8()); }

// Remembers what the processor showed and answers the rewrite question as told.
class RecordingDisplay : public MInstallDisplay {
public:
    void SetStatusText(const MString& text) override { status.push_back(text.ToUTF8()); }
    void SetFileText(const MString& text) override { fileLines.push_back(text.ToUTF8()); }
    void SetItemProgress(int64_t, int64_t value) override { itemValue = value; }
    void SetTotalProgress(int64_t maximum, int64_t value) override
    {
        totalMaximum = maximum;
        totalValue = value;
    }
    void ProcessPendingMessages() override { ++pumps; }
    RewriteAnswer AskRewriteQuestion(const MString& text) override
    {
        questions.push_back(text.ToUTF8());
        return answer ? answer() : No;
    }

    std::vector<std::string> status;
    std::vector<std::string> fileLines;
    std::vector<std::string> questions;
    std::function<RewriteAnswer()> answer;
    int64_t itemValue = 0;
    int64_t totalMaximum = 0;
    int64_t totalValue = 0;
    int pumps = 0;
};

// A payload library packed at build time from tests/data/setup/<name>.
class FixturePayload {
public:
    explicit FixturePayload(const std::string& name, const fs::path& file = fs::path())
    {
        const fs::path path = file.empty() ? fs::path(TARNWICK_SETUP_FIXTURES) / name / "payload.lib" : file;
        stream.Open(MString::FromUTF8(path.string()), MStdFileStream::ModeRead);
        library.Open(stream);
    }
    static fs::path Source(const std::string& name, const std::string& relative)
    {
        return fs::path(TARNWICK_TEST_DATA) / "setup" / name / relative;
    }

    MStdFileStream stream;
    MLargeResourceLibrary library;
};

} // namespace test
