/*
 * Checks the built sample product end to end. Sources walks the sample's install.xml and lists
 * each element that has a source attribute, labelled by its element name and name attribute, in
 * document order. The first test expects the self-extracting program's data items to match those
 * sources in that order, read once by a Python script and once through MLargeResourceLibrary. The
 * second test installs from the program into a sandbox folder, runs the installed program, makes
 * and removes shortcuts, then uninstalls. The last two compare the external and three-part builds
 * with payload.lib and bound the size of the sources.
 */
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/resources/MSfx.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MMultiFileStream.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/install/MShortcuts.h"
#include "setup/script/MPathMacros.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace test;

std::string Md5Hex(const std::string& bytes)
{
    // All bytes are written and Finish is called before the digest is read as hex text.
    MMD5Stream md5;
    md5.Write(bytes.data(), int32_t(bytes.size()));
    md5.Finish();
    return md5.GetDigestHex().ToUTF8();
}

std::string Lower(std::string text)
{
    // Passing the byte through unsigned char keeps values above 127 valid for std::tolower; the
    // expected lines use lowercase hex.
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
    // The tree iterator visits elements in document order, and that order is what the first test
    // compares index by index. For example, a file element named a with a source attribute gets
    // the label "file a".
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
    // Each expected line is the label, a space and the lowercase MD5 of the source's bytes, then a
    // newline, as the Python reader must print it.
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
        // Only items with a filestart attribute carry data, and they must come in the same order
        // as the script's source elements.
        if (!item->HasAttribute("filestart"))
            continue;
        // Stops the test rather than index past the list if the program holds more data items than
        // the script has sources.
        ASSERT_LT(index, sources.size());
        std::unique_ptr<MLargeResourceLibraryStream> stream(library.OpenItem(*item));
        MMemoryStream bytes;
        stream->CopyTo(bytes);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize())),
                  ReadBytes(sources[index].second))
            << sources[index].first;
        ++index;
    }
    // Equal counts show that no source was left out of the program.
    EXPECT_EQ(index, sources.size());
    // The built program must be executable by its owner.
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

TEST(SampleProduct, InstallsRunsAndUninstallsWithoutAWindow)
{
    const fs::path work = SandboxRoot() / "sample";
    fs::remove_all(work);
    fs::create_directories(UserData());
    MSfx sfx(MString::FromUTF8((fs::path(TARNWICK_SAMPLE_BUILD) / "tarnwick-sample-setup").string()));
    MLargeResourceLibrary library;
    library.Open(sfx);

    MPathMacros macros;
    macros.Create(false);
    macros.Add("destination", MString::FromUTF8((work / "Tarnwick Sample").string()));
    macros.Add("shared", MString::FromUTF8((work / "shared").string()));
    MXMLItemTreeIterator walk(&library);
    // Every files and copy element is enabled, and its currentpath is its destination attribute
    // expanded with the macros above, so the install lands under work.
    while (MXMLItem* item = walk.Next()) {
        if (item->GetName() != "files" && item->GetName() != "copy")
            continue;
        item->SetAttribute("enabled", MString("1"));
        item->SetAttribute("currentpath", macros.Expand(item->GetAttribute("destination")));
    }
    RecordingDisplay display;
    MInstallProcessor processor;
    processor.PerformInstallation(library, &library, &display, false);

    const fs::path program = work / "Tarnwick Sample/bin/tarnwick-sample";
    const fs::path sources(TARNWICK_SAMPLE_SOURCES);
    EXPECT_EQ(ReadBytes(program), ReadBytes(sources / "program/tarnwick-sample"));
    EXPECT_EQ(ReadBytes(work / "Tarnwick Sample/doc/guide/advanced/options.md"),
              ReadBytes(sources / "doc/guide/advanced/options.md"));
    EXPECT_EQ(ReadBytes(work / "shared/text/guide/start.txt"), ReadBytes(sources / "doc/guide/start.md"));
    EXPECT_EQ(ReadBytes(UserData() / "MSamplepresets.xml"),
              ReadBytes(sources / "presets/MSamplepresets.xml"));
    // The quotes keep the space in "Tarnwick Sample" from splitting the command; 0 means the shell
    // ran it and the program exited with 0.
    EXPECT_EQ(std::system(("'" + program.string() + "' > /dev/null").c_str()), 0) << "the program runs";

    const fs::path menu = work / "menu";
    const fs::path desktop = work / "desktop";
    // Only the desktop folder is made beforehand; the menu folder must be made by CreateShortcuts,
    // as the checks below require.
    fs::create_directories(desktop);
    MShortcuts::CreateShortcuts(MString::FromUTF8(menu.string()), MString::FromUTF8(desktop.string()),
                                library, macros, MString::FromUTF8(program.parent_path().string()));
    EXPECT_TRUE(fs::exists(menu / "Tarnwick Sample/Tarnwick Sample.desktop"));
    EXPECT_TRUE(fs::exists(menu / "Tarnwick Sample/Tarnwick Sample on the web.desktop"));
    EXPECT_TRUE(fs::exists(desktop / "Tarnwick Sample.desktop"));

    // Uninstall passes null as the second library and reuses the same processor, so its error
    // count covers both runs.
    processor.PerformInstallation(library, nullptr, &display, true);
    MShortcuts::RemoveShortcuts(MString::FromUTF8(menu.string()), MString::FromUTF8(desktop.string()),
                                library, macros, MString::FromUTF8(program.parent_path().string()), false);
    EXPECT_FALSE(fs::exists(work / "Tarnwick Sample"));
    EXPECT_FALSE(fs::exists(menu / "Tarnwick Sample"));
    EXPECT_TRUE(fs::exists(UserData() / "MSamplepresets.xml")) << "the user's presets stay";
    EXPECT_EQ(processor.GetErrorCount(), 0) << "the user data folder stays on purpose: no failure";
}

TEST(SampleProduct, ExternalDataAndTheThreePartSetHoldTheSamePayload)
{
    const fs::path build(TARNWICK_SAMPLE_BUILD);
    const std::string payload = ReadBytes(build / "payload.lib");
    EXPECT_EQ(ReadBytes(build / "external/setup.dat"), payload);
    // The checksum file holds the payload's MD5 hex as Md5Hex returns it, followed by one newline.
    EXPECT_EQ(ReadBytes(build / "external/setup.dat.md5"), Md5Hex(payload) + "\n");
    EXPECT_TRUE(fs::exists(build / "external/tarnwick-setup"));
    EXPECT_TRUE(fs::exists(build / "multi/tarnwick-setup"));

    MMultiFileStream set;
    set.Open(MString::FromUTF8((build / "multi/setup.multi").string()));
    // ASSERT ends the test if the set does not have three parts, before IsPartValid is asked about
    // indices 0 to 2.
    ASSERT_EQ(set.GetPartCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(set.IsPartValid(i)) << i;
    MMemoryStream bytes;
    // Reading the whole set through MMultiFileStream must give back exactly the bytes of
    // payload.lib.
    set.CopyTo(bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize())), payload);
}

TEST(SampleProduct, SourcesAreSmallAndTheLicenceUsesCarriageReturns)
{
    uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(TARNWICK_SAMPLE_SOURCES))
        if (entry.is_regular_file())
            total += entry.file_size();
    // Regular files under the sources must total less than 100 KiB, that is 102400 bytes.
    EXPECT_LT(total, 100u * 1024u);
    // The licence must contain at least one CR LF pair.
    EXPECT_NE(ReadBytes(fs::path(TARNWICK_SAMPLE_SOURCES) / "licence.txt").find("\r\n"), std::string::npos);
}

} // namespace
