#pragma once

#include "foundation/core/MException.h"
#include "foundation/xml/MXMLItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace test {

// A fixture file of tests/data/xml.
inline std::filesystem::path XmlFixture(const char* name)
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data" / "xml" / name;
}

inline std::string U8(const MString& s) { return s.ToUTF8(); }

// The message of the MException an operation throws; "" when it throws none.
inline std::string MessageOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const MException& e) {
        return e.GetMessage().ToUTF8();
    }
    return "";
}

// The attributes as "name=value" joined by blanks, in list order.
inline std::string Attributes(const MXMLItem& item)
{
    std::string out;
    for (int32_t i = 0; i < item.GetAttributeCount(); ++i) {
        if (!out.empty())
            out += " ";
        out += U8(item.GetAttributeAt(i).first) + "=" + U8(item.GetAttributeAt(i).second);
    }
    return out;
}

// The whole tree in one line: name(attributes)"text"{children}, checking
// each child's parent, level and sibling links on the way.
inline std::string Tree(const MXMLItem& item)
{
    std::string out = U8(item.GetName());
    if (item.GetAttributeCount() > 0)
        out += "(" + Attributes(item) + ")";
    if (!item.GetText().IsEmpty())
        out += "\"" + U8(item.GetText()) + "\"";
    if (item.GetChildCount() > 0) {
        out += "{";
        for (int32_t i = 0; i < item.GetChildCount(); ++i) {
            const MXMLItem* child = item.GetChild(i);
            EXPECT_EQ(child->GetParent(), &item) << out;
            EXPECT_EQ(child->GetLevel(), item.GetLevel() + 1) << out;
            EXPECT_EQ(child->GetPrevious(), i > 0 ? item.GetChild(i - 1) : nullptr) << out;
            EXPECT_EQ(child->GetNext(), i + 1 < item.GetChildCount() ? item.GetChild(i + 1) : nullptr) << out;
            out += (i > 0 ? " " : "") + Tree(*child);
        }
        out += "}";
    }
    return out;
}

} // namespace test
