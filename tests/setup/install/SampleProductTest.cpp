#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/resources/MSfx.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MMultiFileStream.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace test;

std::string Md5Hex(const std::string& bytes)
{
    MMD5Stream md5;
    md5.Write(bytes.data(), int32_t(bytes.size()));
    md5.Finish();
    return md5.GetDigestHex().ToUTF8();
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The sources of the sample's items, in document order of the script.
std::vector<std::pair<std::string, fs::path>> Sources()
{
    MXMLItem script;
    script.LoadFromFile(MString(TARNWICK_SAMPLE_SOURCES) + "/install.xml");
    std::vector<std::pair<std::string, fs::path>> list;
    MXMLItemTreeIterator walk(&script);
    while (MXMLItem* item = walk.Next())
        if (item->HasAttribute("source"))
            list.emplace_back(item->GetName().ToUTF8() + " " + item->GetAttribute("name", "").ToUTF8(),
                              fs::path(TARNWICK_SAMPLE_SOURCES) / item->GetAttribute("source").ToUTF8());
    return list;
}

TEST(SampleProduct, EveryItemOfTheSelfExtractingProgramEqualsItsSource)
{
    const fs::path program = fs::path(TARNWICK_SAMPLE_BUILD) / "tarnwick-sample-setup";
    const auto sources = Sources();
    ASSERT_FALSE(sources.empty());

    // The oracle reads the items without the framework.
    std::string expected;
    for (const auto& [label, path] : sources)
        expected += label + " " + Lower(Md5Hex(ReadBytes(path))) + "\n";
    EXPECT_EQ(RunPythonScript("setup/install/payload_reader.py", {program.string()}), expected);

    // And the framework reads the same bytes.
    MSfx sfx(MString::FromUTF8(program.string()));
    ASSERT_TRUE(sfx.IsOpen());
    MLargeResourceLibrary library;
    library.Open(sfx);
    MXMLItemTreeIterator walk(&library);
    size_t index = 0;
    while (MXMLItem* item = walk.Next()) {
        if (!item->HasAttribute("filestart"))
            continue;
        ASSERT_LT(index, sources.size());
        std::unique_ptr<MLargeResourceLibraryStream> stream(library.OpenItem(*item));
        MMemoryStream bytes;
        stream->CopyTo(bytes);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize())),
                  ReadBytes(sources[index].second))
            << sources[index].first;
        ++index;
    }
    EXPECT_EQ(index, sources.size());
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

TEST(SampleProduct, ExternalDataAndTheThreePartSetHoldTheSamePayload)
{
    const fs::path build(TARNWICK_SAMPLE_BUILD);
    const std::string payload = ReadBytes(build / "payload.lib");
    EXPECT_EQ(ReadBytes(build / "external/setup.dat"), payload);
    EXPECT_EQ(ReadBytes(build / "external/setup.dat.md5"), Md5Hex(payload) + "\n");
    EXPECT_TRUE(fs::exists(build / "external/tarnwick-setup"));
    EXPECT_TRUE(fs::exists(build / "multi/tarnwick-setup"));

    MMultiFileStream set;
    set.Open(MString::FromUTF8((build / "multi/setup.multi").string()));
    ASSERT_EQ(set.GetPartCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(set.IsPartValid(i)) << i;
    MMemoryStream bytes;
    set.CopyTo(bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize())), payload);
}

TEST(SampleProduct, SourcesAreSmallAndTheLicenceUsesCarriageReturns)
{
    uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(TARNWICK_SAMPLE_SOURCES))
        if (entry.is_regular_file())
            total += entry.file_size();
    EXPECT_LT(total, 100u * 1024u);
    EXPECT_NE(ReadBytes(fs::path(TARNWICK_SAMPLE_SOURCES) / "licence.txt").find("\r\n"), std::string::npos);
}

} // namespace
