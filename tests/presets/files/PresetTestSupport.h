/*
 * Helpers shared by the preset tests. They locate and load fixture files under the test data
 * folder, parse inline XML, and render a tree to sorted canonical text for comparison. They also
 * read or write raw file bytes, so tests can check that a preset file was not rewritten.
 */
#pragma once

#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/foundation/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test {

// A fixture file of tests/data/presets.
inline std::string PresetFixture(const std::string& name)
{
    // The data root comes from a compile-time definition, and preset fixtures sit in its "presets"
    // subfolder.
    return (std::filesystem::path(TARNWICK_TEST_DATA) / "presets" / name).string();
}

inline void LoadPresetFixture(MXMLItem& item, const std::string& name)
{
    item.LoadFromFile(MString::FromUTF8(PresetFixture(name)));
}

inline void ParseXml(MXMLItem& item, const char* text)
{
    // The length excludes the terminating zero, so only the document text is parsed.
    MMemoryStream stream(text, int32_t(std::strlen(text)));
    // As an ASSERT in a helper, a failed parse leaves only this helper, with the failing text in
    // the message; the calling test goes on.
    ASSERT_TRUE(item.LoadFromStream(stream)) << text;
}

// The compact document: attributes are kept sorted, so two trees with the
// same content give the same text.
inline std::string Canonical(MXMLItem& item)
{
    MMemoryStream stream;
    item.SaveToStream(stream, true, "utf-8");
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

inline std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary mode. A missing file yields an empty string rather than an
    // error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // Parent folders are created first, so a test may write into a folder that does not exist yet.
    // Opening the file truncates any earlier content.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace test
