/*
 * Exercises MRegistryKey against its file-backed stores. Each root (HKEY_CURRENT_USER,
 * HKEY_LOCAL_MACHINE) maps to its own XML file below the directory named in TARNWICK_SYSTEM_ROOT,
 * and every key operation goes to that file rather than to state held in the object. The fixture
 * deletes both files before and after each test. Failures are checked by their exact message text,
 * which pins both the operation's own sentence and the store's reason. Beyond values and names,
 * the tests cover corrupt and unwritable stores, two writer processes at once, the store's lock
 * file, and the ownership and mode checks that decide whether a store is believed.
 */
#include "foundation/system/MRegistryKey.h"
#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MRegistryStore.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/AccessList.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScopedGroups.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WithoutProc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using test::MakeFile;
using test::MessageOf;
using test::ReadFile;

namespace {

// Both store paths below hang off this directory, with one file per root.
std::string Root() { return std::getenv("TARNWICK_SYSTEM_ROOT"); }
fs::path MachineHive() { return Root() + "/var/lib/Tarnwick/Registry.xml"; }
fs::path UserHive() { return Root() + "/home/.local/share/Tarnwick/Registry.xml"; }

// The message of an operation on a store that cannot be used: the
// operation's own, then the store's reason, as a data failure.
template <typename Call>
std::string StoreFailureOf(Call call)
{
    // Passes MErrorStream to MessageOf. The expected strings built against it join the operation's
    // message and the store's reason with a single space.
    return MessageOf(call, MErrorStream);
}

// Every test starts with empty stores and leaves none behind.
class MRegistryKeyTest : public ::testing::Test {
protected:
    // Clearing on both sides keeps a store left by a failed test from feeding the next one. Only
    // the two store files are removed, so tests that make other files delete those themselves.
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        fs::remove(MachineHive());
        fs::remove(UserHive());
    }
};

// The committed store that holds values of every type, also those the
// framework never writes itself.
fs::path TypesFixture()
{
    // Under TARNWICK_TEST_DATA. EveryTypeReadsAsTheTableSays copies this file over the machine
    // store.
    return fs::path(TARNWICK_TEST_DATA) / "registry" / "Types.xml";
}

} // namespace

TEST_F(MRegistryKeyTest, ValuesRoundTrip)
{
    MRegistryKey key;
    key.Create(HKEY_CURRENT_USER, "Software\\Tarnwick\\Test");
    // 4294967295 is 0xFFFFFFFF, which reads back as -1 below because 32-bit values come back
    // signed.
    key.SetValue("Count", 4294967295u);
    key.SetValue("Small", 7u);
    key.SetValue("Text", MString::FromUTF8("H\xC3\xA4llo \xE2\x98\x83 <&\"'>"));
    key.SetValue("Empty", MString());
    key.SetValue("", MString("default"));

    EXPECT_EQ(key.GetValue("Count").ToUTF8(), "-1") << "32-bit values read back signed";
    EXPECT_EQ(key.GetValue("small").ToUTF8(), "7") << "names compare without ASCII case";
    EXPECT_EQ(key.GetValue("Text").ToUTF8(), "H\xC3\xA4llo \xE2\x98\x83 <&\"'>");
    EXPECT_EQ(key.GetValue("Empty").ToUTF8(), "");
    EXPECT_EQ(key.GetValue("").ToUTF8(), "default");
    EXPECT_EQ(MessageOf([&] { key.GetValue(MString::FromUTF8("Sm\xC3\xA1ll")); }),
              "Cannot get registry value Sm\xC3\xA1ll.")
        << "accents are not folded";

    // A second write under another case replaces the value and keeps the first name.
    key.SetValue("COUNT", MString("now text"));
    EXPECT_EQ(key.GetValue("count").ToUTF8(), "now text");
    // Reads the user store's raw text to check how the writes landed in the file.
    const std::string hive = ReadFile(UserHive());
    EXPECT_NE(hive.find("Name=\"Count\""), std::string::npos) << hive;
    EXPECT_EQ(hive.find("COUNT"), std::string::npos) << hive;
    EXPECT_NE(hive.find("Data=\"0000\" Name=\"Empty\" Type=\"1\""), std::string::npos)
        << "an empty string is its terminator alone\n"
        << hive;

    // Another holder sees the values: the store is the file, not this object.
    MRegistryKey other;
    // Key paths also match without ASCII case, so this mixed-case path names the key created
    // above.
    other.Open(HKEY_CURRENT_USER, "software\\TARNWICK\\test");
    EXPECT_EQ(other.GetValue("Text").ToUTF8(), "H\xC3\xA4llo \xE2\x98\x83 <&\"'>");
    EXPECT_FALSE(fs::exists(MachineHive())) << "the other root is a store of its own";
}

TEST_F(MRegistryKeyTest, EveryTypeReadsAsTheTableSays)
{
    fs::create_directories(MachineHive().parent_path());
    // The fixture becomes the machine store, so values of types the framework never writes are
    // read through the normal path.
    fs::copy_file(TypesFixture(), MachineHive());
    MRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, "software\\types");
    struct Case {
        const char* name;
        const char* expected;
    };
    // Per the table, a multi-string value yields its first string, and binary and big-endian
    // values read as empty text.
    const Case cases[] = {
        {"none", ""},
        {"text", "Hi"},
        {"expand", "%TEMP%\\x"}, // not expanded
        {"multi", "first"},
        {"binary", ""},
        {"number", "-1"},
        {"wide", "5"},
        {"negative wide", "-2"},
        {"unterminated", "ABC"}, // ends at the zero bytes after the data
        {"short number", "258"},
        {"big-endian", ""},
        {"", "D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key.GetValue(c.name).ToUTF8(), c.expected) << c.name;
    // A name absent from the key throws instead of returning empty text. This differs from the
    // "none" entry, which exists and reads as empty.
    EXPECT_EQ(MessageOf([&] { key.GetValue("missing"); }), "Cannot get registry value missing.");
}

TEST_F(MRegistryKeyTest, OpenRelativeToTheHeldKey)
{
    MRegistryKey writer;
    writer.Create(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall\\Product A");
    writer.SetValue("UninstallString", MString("/opt/Tarnwick/Product A/setup.exe"));

    MRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall");
    // Opens relative to the held key's own handle. The missing child throws, and the key stays on
    // its parent.
    EXPECT_EQ(MessageOf([&] { key.Open(key.GetHandle(), "Missing Product"); }),
              "Cannot open registry key Missing Product.");
    EXPECT_EQ(key.GetHandle().GetPath().ToUTF8(), "software\\microsoft\\windows\\currentversion\\uninstall")
        << "a failed open keeps the held key";
    // The child name matches "Product A" without case.
    key.Open(key.GetHandle(), "product a");
    EXPECT_EQ(key.GetValue("UninstallString").ToUTF8(), "/opt/Tarnwick/Product A/setup.exe");
    EXPECT_EQ(MessageOf([&] { key.GetValue("DisplayName"); }), "Cannot get registry value DisplayName.");

    // An empty path opens the root itself. The uninstall value is not there, so the read below
    // throws.
    key.Open(HKEY_LOCAL_MACHINE, ""); // the root itself
    EXPECT_EQ(MessageOf([&] { key.GetValue("UninstallString"); }),
              "Cannot get registry value UninstallString.");
    // After Close, every operation that needs a held key throws, including an open relative to its
    // handle.
    key.Close();
    EXPECT_EQ(MessageOf([&] { key.GetValue("x"); }), "Cannot get registry value x.");
    EXPECT_EQ(MessageOf([&] { key.SetValue("x", 1u); }), "Cannot set registry value x.");
    EXPECT_EQ(MessageOf([&] { key.Open(key.GetHandle(), "software"); }),
              "Cannot open registry key software.");
}

TEST_F(MRegistryKeyTest, RefusedNames)
{
    MRegistryKey key;
    key.Create(HKEY_CURRENT_USER, "Base");
    const std::string before = ReadFile(UserHive());
    // Each name is refused for one of these reasons: an empty segment (a doubled, leading or
    // trailing backslash), a "." or ".." segment, a forward slash, or an embedded NUL unit. The
    // last is built with FromUnits so the NUL survives.
    const MString names[]
        = {"a\\\\b", "\\a", "a\\", ".", "a\\..\\b", "..", "a/b", "/etc", MString::FromUnits(u"a\0b", 3)};
    for (const MString& name : names) {
        const std::string text = name.ToUTF8();
        EXPECT_EQ(MessageOf([&] { key.Open(HKEY_CURRENT_USER, name); }),
                  "Cannot open registry key " + text + ".");
        EXPECT_EQ(MessageOf([&] { key.Create(HKEY_CURRENT_USER, name); }),
                  "Cannot create registry key " + text + ".");
        EXPECT_EQ(MessageOf([&] { MRegistryKey::DeleteKey(HKEY_CURRENT_USER, name); }),
                  "Cannot delete registry key " + text + ".");
        // A refused Open, Create or DeleteKey leaves the held key on "Base".
        EXPECT_EQ(key.GetHandle().GetPath().ToUTF8(), "Base") << text;
    }
    // Value names are refused for an embedded NUL too, and the message keeps the NUL byte as it
    // is.
    EXPECT_EQ(MessageOf([&] { key.SetValue(MString::FromUnits(u"v\0", 2), 1u); }),
              std::string("Cannot set registry value v") + '\0' + ".");
    EXPECT_EQ(ReadFile(UserHive()), before) << "nothing was written";

    // Names are text, not XML names: anything else is kept as it is.
    const MString odd = MString::FromUTF8("<key> & \"quotes\" 'x' \xC3\xBC\t=");
    // A second key reads this name back exactly. The value name's slash and backslash are accepted
    // as well, and are matched without case.
    key.Create(HKEY_CURRENT_USER, odd);
    key.SetValue("a/b\\c", MString("slashes are fine in value names"));
    MRegistryKey reader;
    reader.Open(HKEY_CURRENT_USER, odd);
    EXPECT_EQ(reader.GetValue("A/B\\C").ToUTF8(), "slashes are fine in value names");
}

// The store's file holds half a character (an unpaired surrogate) as U+FFFD: a name holding one
// is that name from the start, so writing it again changes the one entry, and it is found again
// under the name as given.
TEST_F(MRegistryKeyTest, NamesHoldingHalfACharacterAreOneEntry)
{
    // An N followed by an unpaired high surrogate, which the store writes as N followed by U+FFFD.
    const MString half = MString::FromUnits(u"N\xD800", 2);
    MRegistryKey key;
    key.Create(HKEY_CURRENT_USER, "Software");
    // Writing the value and creating the subkey twice must each hit the same entry, since the
    // stored name already holds U+FFFD.
    for (const char* text : {"first", "second"}) {
        key.SetValue(half, MString(text));
        MRegistryKey product;
        product.Create(key.GetHandle(), half);
    }
    const MRegistryNode store = MRegistryStore::Read(MRegistryRoot::CurrentUser);
    ASSERT_EQ(store.keys.size(), 1u);
    const MRegistryNode& software = store.keys[0];
    ASSERT_EQ(software.values.size(), 1u) << ReadFile(UserHive());
    EXPECT_EQ(software.values[0].name.ToUTF16(), u"N\uFFFD");
    ASSERT_EQ(software.keys.size(), 1u) << ReadFile(UserHive());
    EXPECT_EQ(software.keys[0].name.ToUTF16(), u"N\uFFFD");

    EXPECT_EQ(key.GetValue(half).ToUTF8(), "second");
    MRegistryKey product;
    product.Open(key.GetHandle(), half);
    product.SetValue(half, 1u);
    // Lower-case n with U+FFFD finds the value stored under the half-character name, so lookups
    // apply both case folding and the replacement.
    EXPECT_EQ(product.GetValue(MString::FromUnits(u"n\uFFFD", 2)).ToUTF8(), "1");
    product.Close();
    // Deleting by the half-character name removes the one subkey, which leaves Software with none.
    MRegistryKey::DeleteKey(key.GetHandle(), half);
    EXPECT_TRUE(MRegistryStore::Read(MRegistryRoot::CurrentUser).keys[0].keys.empty());
}

TEST_F(MRegistryKeyTest, DeleteKeyLeavesKeysWithSubKeys)
{
    MRegistryKey key;
    key.Create(HKEY_CURRENT_USER, "Top\\Middle\\Leaf");
    // Middle still holds Leaf, so deleting it is refused. The root itself ("") and a missing key
    // are refused too.
    EXPECT_EQ(MessageOf([&] { MRegistryKey::DeleteKey(HKEY_CURRENT_USER, "Top\\Middle"); }),
              "Cannot delete registry key Top\\Middle.");
    EXPECT_EQ(MessageOf([&] { MRegistryKey::DeleteKey(HKEY_CURRENT_USER, ""); }),
              "Cannot delete registry key .");
    EXPECT_EQ(MessageOf([&] { MRegistryKey::DeleteKey(HKEY_CURRENT_USER, "Top\\Other"); }),
              "Cannot delete registry key Top\\Other.");

    MRegistryKey top;
    top.Open(HKEY_CURRENT_USER, "TOP");
    // A relative path through another key's handle deletes Leaf. Leaf is the key that key holds,
    // so its later writes fail.
    MRegistryKey::DeleteKey(top.GetHandle(), "middle\\leaf");
    EXPECT_EQ(MessageOf([&] { key.SetValue("v", 1u); }), "Cannot set registry value v.")
        << "the held key is gone";
    // With Leaf gone, Middle has no subkeys and can be deleted. Top stays, as the final Open
    // shows.
    MRegistryKey::DeleteKey(top.GetHandle(), "Middle");
    EXPECT_EQ(MessageOf([&] { key.Open(HKEY_CURRENT_USER, "Top\\Middle"); }),
              "Cannot open registry key Top\\Middle.");
    key.Open(HKEY_CURRENT_USER, "Top");
}

TEST_F(MRegistryKeyTest, CorruptStoreIsNeverRewritten)
{
    MRegistryKey held;
    held.Create(HKEY_CURRENT_USER, "Held");
    // Each text makes the store unreadable in its own way: cut inside a tag, cut after a whole key
    // without the closing Registry element, a Data attribute with a non-hex digit, a key without a
    // Name, and no XML at all.
    const char* corruptions[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Registry><Key Name=\"Held\"",
        // Cut off after a whole key: would read as a store without the rest.
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Registry>\n<Key Name=\"Held\"/>\n",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Registry><Key Name=\"Held\"><Value Name=\"v\" "
        "Type=\"1\" Data=\"4G00\"/></Key></Registry>\n",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Registry><Key><Value Name=\"v\"/></Key></Registry>\n",
        "not xml at all",
    };
    const std::string damaged = " Registry store " + UserHive().string() + " is damaged.";
    for (const char* corrupt : corruptions) {
        // The corrupt text replaces the store after held was created, so held's own reads and
        // writes below must see it too.
        MakeFile(UserHive(), corrupt);
        MRegistryKey key;
        EXPECT_EQ(StoreFailureOf([&] { key.Open(HKEY_CURRENT_USER, "Held"); }),
                  "Cannot open registry key Held." + damaged)
            << corrupt;
        EXPECT_EQ(StoreFailureOf([&] { key.Create(HKEY_CURRENT_USER, "New"); }),
                  "Cannot create registry key New." + damaged);
        EXPECT_EQ(StoreFailureOf([&] { MRegistryKey::DeleteKey(HKEY_CURRENT_USER, "Held"); }),
                  "Cannot delete registry key Held." + damaged);
        EXPECT_EQ(StoreFailureOf([&] { held.SetValue("v", 1u); }), "Cannot set registry value v." + damaged);
        EXPECT_EQ(StoreFailureOf([&] { held.GetValue("v"); }), "Cannot get registry value v." + damaged);
        EXPECT_EQ(ReadFile(UserHive()), corrupt) << "left as it was";
    }
    // The other root is a store of its own and works on.
    MRegistryKey machine;
    machine.Create(HKEY_LOCAL_MACHINE, "Fine");
}

TEST_F(MRegistryKeyTest, StoreThatCannotBeWrittenFailsWrites)
{
    MRegistryKey key;
    key.Create(HKEY_LOCAL_MACHINE, "Kept");
    key.SetValue("v", 1u);
    const fs::path folder = MachineHive().parent_path();
    if (platform::HasAdministratorRights()) {
        // Permissions do not stop the administrator; a file where the folder
        // belongs stops everyone.
        const fs::path moved = folder.string() + ".moved";
        // The real folder is moved aside and a plain file takes its name, so creating the folder
        // fails with the text for an existing file. Both are put back before the branch ends.
        fs::rename(folder, moved);
        MakeFile(folder, "in the way");
        const std::string inTheWay = " Could not create path \"" + folder.string() + "\". File exists";
        EXPECT_EQ(StoreFailureOf([&] { key.Create(HKEY_LOCAL_MACHINE, "New"); }),
                  "Cannot create registry key New." + inTheWay);
        EXPECT_EQ(StoreFailureOf([&] { key.SetValue("v", 2u); }), "Cannot set registry value v." + inTheWay);
        fs::remove(folder);
        fs::rename(moved, folder);
    } else {
        // Read and execute only, so the store can still be read but no file can be created in the
        // folder.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        // Only the operation's sentence is compared here; the store's reason after it is not
        // checked.
        EXPECT_EQ(StoreFailureOf([&] {
                      key.Create(HKEY_LOCAL_MACHINE, "New");
                  }).rfind("Cannot create registry key New. ", 0),
                  0u);
        EXPECT_EQ(StoreFailureOf([&] { key.SetValue("v", 2u); }).rfind("Cannot set registry value v. ", 0),
                  0u);
        MRegistryKey reader;
        reader.Open(HKEY_LOCAL_MACHINE, "Kept");
        EXPECT_EQ(reader.GetValue("v").ToUTF8(), "1") << "a store that can be read opens";
        fs::permissions(folder, fs::perms::owner_all);
    }
    // The refused writes changed nothing: the first value written is still there.
    EXPECT_EQ(key.GetValue("v").ToUTF8(), "1");
}

namespace {

// Run in a child process by ConcurrentWritersLoseNothing: 200 values into the
// parent's store, each write a transaction of its own.
void WriteValuesAsChild(const char* prefix)
{
    // Set only by the parent test. When the writer tests run in any other way, they skip.
    const char* root = std::getenv("TARNWICK_REGISTRY_TEST_ROOT");
    if (!root)
        GTEST_SKIP() << "runs only as a child of ConcurrentWritersLoseNothing";
    // Points this process at the parent's system root, so both children write the same user store.
    setenv("TARNWICK_SYSTEM_ROOT", root, 1);
    MRegistryKey key;
    key.Create(HKEY_CURRENT_USER, "Concurrent");
    for (int i = 0; i < 200; ++i)
        key.SetValue(MString(prefix) + MString(i), uint32_t(i));
}

} // namespace

// Entry points for the two child processes, each picked by its own gtest filter in
// ConcurrentWritersLoseNothing.
TEST(MRegistryKeyWriter, First) { WriteValuesAsChild("first"); }
TEST(MRegistryKeyWriter, Second) { WriteValuesAsChild("second"); }

TEST_F(MRegistryKeyTest, ConcurrentWritersLoseNothing)
{
    // Fails the run if the two children hang for more than 120 seconds.
    test::Watchdog watchdog("two registry writers", std::chrono::seconds(120));
    // The children inherit this variable. It is cleared once they end, so the writer tests skip in
    // any later run inside this process.
    setenv("TARNWICK_REGISTRY_TEST_ROOT", Root().c_str(), 1);
    int codes[2] = {-1, -1};
    const char* filters[2]
        = {"--gtest_filter=MRegistryKeyWriter.First", "--gtest_filter=MRegistryKeyWriter.Second"};
    std::thread writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w] = std::thread([&, w] {
            MStringList parameters;
            parameters.Add(filters[w]);
            codes[w] = MFile::Execute("/proc/self/exe", &parameters, "", true);
        });
    for (std::thread& writer : writers)
        writer.join();
    unsetenv("TARNWICK_REGISTRY_TEST_ROOT");
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);

    // Every value, read by a parser nobody here wrote: names and 32-bit little-endian numbers.
    const std::optional<std::string> values = test::RunPython(R"(
import sys, xml.etree.ElementTree as tree
key = tree.parse(sys.stdin).getroot().find("Key[@Name='Concurrent']")
for value in key.findall("Value"):
    print(value.get("Name"), int.from_bytes(bytes.fromhex(value.get("Data")), "little"))
)",
                                                              ReadFile(UserHive()));
    ASSERT_TRUE(values.has_value());
    std::vector<std::string> lines;
    std::istringstream in(*values);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // File order is not checked: both lists are sorted before the 400 lines are compared.
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> wanted;
    for (const char* prefix : {"first", "second"})
        for (int i = 0; i < 200; ++i)
            wanted.push_back(prefix + std::to_string(i) + " " + std::to_string(i));
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(lines, wanted) << "no value lost, none doubled";

    MRegistryKey key;
    key.Open(HKEY_CURRENT_USER, "concurrent");
    // The framework reads the same file and finds the second writer's last value.
    EXPECT_EQ(key.GetValue("second199").ToUTF8(), "199");
}

TEST_F(MRegistryKeyTest, SoftwareInstallationIsFoundInThreePlaces)
{
    const std::string root = Root();
    // Creates the uninstall key, then creates the product subkey through the held handle and sets
    // its uninstall string.
    const auto entry = [](const char* product, const std::string& uninstaller) {
        MRegistryKey key;
        key.Create(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall");
        key.Create(key.GetHandle(), product);
        key.SetValue("UninstallString", MString::FromUTF8(uninstaller));
    };
    // Alpha's state file lies beside its uninstaller. Beta's and Gamma's uninstallers point
    // nowhere, and only Beta has a state file under opt/Tarnwick. Sample has one with no uninstall
    // entry, and escape holds one outside opt/Tarnwick.
    entry("Alpha", root + "/custom/Alpha dir/setup.exe");
    MakeFile(root + "/custom/Alpha dir/setup.state", "");
    entry("Beta", root + "/nowhere/setup.exe");
    MakeFile(root + "/opt/Tarnwick/Beta/setup.state", "");
    MakeFile(root + "/opt/Tarnwick/Sample/setup.state", "");
    entry("Gamma", root + "/nowhere/setup.exe");
    MakeFile(root + "/escape/setup.state", "");

    struct Case {
        const char* product;
        std::string expected; // empty: not found
    };
    const Case cases[] = {
        {"Alpha", root + "/custom/Alpha dir"}, // the uninstall entry's folder
        {"Beta", root + "/opt/Tarnwick/Beta"}, // the entry's folder has no state file
        {"tarnwick Sample", root + "/opt/Tarnwick/Sample"}, // the maker's name left out
        {"Gamma", ""},
        {"Delta", ""},
        {"../../escape", ""}, // a name from data stays below the maker's folder
    };
    // A product that is not found throws with this fixed message and leaves found empty. A case
    // that expects a path fails on the comparison if it throws.
    for (const Case& c : cases) {
        std::string found;
        try {
            found = MFile::GetSoftwareInstallationPath(c.product).ToUTF8();
        } catch (const MException& e) {
            EXPECT_EQ(e.GetMessage().ToUTF8(),
                      "Software installation has not been found. Please use the newest installer.");
        }
        EXPECT_EQ(found, c.expected) << c.product;
    }
    // The fixture deletes only the store files, so the folders made here are removed here.
    fs::remove_all(root + "/custom");
    fs::remove_all(root + "/opt");
    fs::remove_all(root + "/escape");
}

namespace {

// Another process that tries to take the store's lock exclusively through a
// read-only descriptor, as any user who can open the file could, and holds it
// until the holder ends; run as the given user.
class LockHolder {
public:
    // Forks a child that reports through ready_ whether it took the lock. The child then waits on
    // release_ while its descriptor, and so the lock, stays open.
    LockHolder(const fs::path& lockFile, uid_t user)
    {
        const std::string path = lockFile.string();
        EXPECT_EQ(pipe(ready_), 0);
        EXPECT_EQ(pipe(release_), 0);
        pid_ = fork();
        if (pid_ == 0) {
            // Each side closes the pipe ends it does not use, so a read sees end of file once the
            // other side has closed its end or exited.
            close(ready_[0]);
            close(release_[1]);
            char result = 'E';
            // The user switch is skipped when the holder runs as the current user. A failed switch
            // or a failed open reports 'E'.
            if (user == geteuid() || setuid(user) == 0) {
                const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0 && flock(fd, LOCK_EX) == 0)
                    result = 'L';
            }
            char released;
            // The read blocks until the parent closes release_[1]. It then returns 0, and the
            // child exits, which drops the lock.
            if (write(ready_[1], &result, 1) == 1 && read(release_[0], &released, 1) < 0)
                _exit(1);
            _exit(0);
        }
        close(ready_[1]);
        close(release_[0]);
        char result = 'E';
        // If the child dies before writing, the read gets end of file and the holder counts as not
        // locked.
        locked_ = read(ready_[0], &result, 1) == 1 && result == 'L';
    }
    ~LockHolder()
    {
        // Closing the write end wakes the child's read, and waiting reaps the child, so the lock
        // is gone when the destructor returns.
        close(release_[1]);
        waitpid(pid_, nullptr, 0);
        close(ready_[0]);
    }
    bool Locked() const { return locked_; }

private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool locked_ = false;
};

// Runs an update whose callback leaves the tree as it is. The lock and the checks that a change
// needs still run, but no entry is altered.
bool TouchStore(MRegistryRoot root)
{
    MRegistryStore::Update(root, [](MRegistryNode&) { return true; });
    return true;
}

// Masked to the nine rwx bits, so sticky and set-id bits never enter the comparisons.
fs::perms Permissions(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

} // namespace

// The lock file is its owner's alone; a lock that another process keeps ends
// every operation after the wait with the store's error, then the store works on.
TEST_F(MRegistryKeyTest, LockHeldByAnotherProcessEndsInTheStoresError)
{
    test::Watchdog watchdog("held registry lock", std::chrono::seconds(60));
    MRegistryKey key;
    key.Create(HKEY_CURRENT_USER, "Locked");
    key.SetValue("v", 1u);
    // The lock file sits beside the store and is named after it with .lock added.
    const fs::path lock = UserHive().string() + ".lock";
    EXPECT_EQ(Permissions(lock), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Permissions(lock.parent_path()) & (fs::perms::group_write | fs::perms::others_write),
              fs::perms::none);

    // Shortens the lock wait so the held lock fails quickly. The wait is set back to 10000 after
    // the holder ends.
    MRegistryStore::SetLockTimeout(200);
    {
        LockHolder holder(lock, geteuid());
        ASSERT_TRUE(holder.Locked());
        const std::string storeError
            = "Registry store " + UserHive().string() + " is not usable: Resource temporarily unavailable";
        // Every path to the store ends with the same lock error: update, read, and both key
        // operations.
        EXPECT_EQ(MessageOf([] { TouchStore(MRegistryRoot::CurrentUser); }), storeError);
        EXPECT_EQ(MessageOf([] { MRegistryStore::Read(MRegistryRoot::CurrentUser); }), storeError);
        EXPECT_EQ(StoreFailureOf([&] { key.SetValue("v", 2u); }),
                  "Cannot set registry value v. " + storeError);
        EXPECT_EQ(StoreFailureOf([&] { key.GetValue("v"); }), "Cannot get registry value v. " + storeError);
    }
    MRegistryStore::SetLockTimeout(10000);
    // The holder's destructor freed the lock, so writes work again.
    key.SetValue("v", 3u);
    EXPECT_EQ(key.GetValue("v").ToUTF8(), "3");
}

// Other users can neither open the lock file nor own the folder it lies in.
// A folder that another user may write (its group holds another user, or its
// access list lets one write) makes the store untrusted, and the lock itself
// is refused there too: the folder's mode and list stay as they are.
TEST_F(MRegistryKeyTest, OtherUsersCannotTakeTheLock)
{
    if (!platform::HasAdministratorRights())
        GTEST_SKIP() << "needs another user";
    // The runner's group is theirs alone; group 4242 holds another user too.
    const long runner = long(geteuid());
    // The runner's group holds only the runner, while group 4242 also holds runner + 1.
    const test::ScopedGroups groups({{getegid(), {runner}}, {4242, {runner, runner + 1}}});
    const uid_t nobody = 65534;
    MRegistryKey key;
    key.Create(HKEY_LOCAL_MACHINE, "Shared");
    key.SetValue("v", 1u);
    const fs::path lock = MachineHive().string() + ".lock";
    const fs::path folder = MachineHive().parent_path();
    // Opens the lock file up for reading by others. The next write must close it to owner read and
    // write again.
    fs::permissions(lock,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                        | fs::perms::others_read);
    key.SetValue("v", 2u);
    EXPECT_EQ(Permissions(lock), fs::perms::owner_read | fs::perms::owner_write)
        << "an old lock file is closed";
    {
        // nobody cannot open the owner-only file, so it cannot take the lock, and the write inside
        // the block still goes through.
        LockHolder holder(lock, nobody);
        EXPECT_FALSE(holder.Locked());
        key.SetValue("v", 3u);
    }

    const std::string untrusted = "Registry store " + MachineHive().string()
        + " cannot be believed: its folder " + folder.string() + " may be written by other users. "
        + test::UntrustedFileAdvice;
    struct Case {
        const char* label;
        unsigned mode;
        gid_t group;
        const char* list = nullptr;
    };
    // Two ways for another user to write the folder: a group with another member under mode 0775,
    // or the owner's own group with an access-list entry that grants uid 65534 write.
    const Case cases[] = {
        {"its group holds another user", 0775, 4242},
        {"in the owner's own group, with a write entry for another user", 0755, getegid(),
         "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x"},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(chown(folder.c_str(), geteuid(), c.group), 0);
        fs::permissions(folder, fs::perms(c.mode));
        // Where access lists cannot be set, the row is skipped, and the test reports the skip at
        // the end.
        if (c.list && !test::SetAccessList(folder, c.list)) {
            skipped = true;
            continue;
        }
        const fs::perms mode = Permissions(folder);
        const std::string list = test::AccessListText(folder);
        EXPECT_EQ(MessageOf([] { TouchStore(MRegistryRoot::LocalMachine); }), untrusted);
        EXPECT_EQ(StoreFailureOf([&] { key.SetValue("v", 4u); }),
                  "Cannot set registry value v. " + untrusted);
        // Taking the lock directly also fails with EACCES. None of these attempts may change the
        // folder's mode or its access list.
        platform::FileLock taken;
        errno = 0;
        EXPECT_FALSE(taken.Lock(lock.string(), true, true, 0)) << "the lock was taken";
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(Permissions(folder), mode) << "the folder's mode changed";
        EXPECT_EQ(test::AccessListText(folder), list) << "the folder's access list changed";
        // Resets the access list, owner and mode, so the next row starts from a root-owned folder
        // with mode 0755.
        ASSERT_TRUE(test::SetAccessList(folder, "u::rwx,g::r-x,o::r-x") || !c.list);
        ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
        fs::permissions(folder, fs::perms(0755));
    }

    // A folder owned by nobody is refused with a different message from a folder that others may
    // write.
    ASSERT_EQ(chown(folder.c_str(), nobody, nobody), 0);
    const std::string theirs = "The destination folder \"" + folder.string() + "\" belongs to another user.";
    EXPECT_EQ(MessageOf([] { TouchStore(MRegistryRoot::LocalMachine); }), theirs);
    EXPECT_EQ(StoreFailureOf([&] { key.SetValue("v", 4u); }), "Cannot set registry value v. " + theirs);
    ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
    // None of the refused writes of 4 landed; the last accepted write was 3.
    EXPECT_EQ(key.GetValue("v").ToUTF8(), "3");
    if (skipped)
        GTEST_SKIP() << "the file system keeps no access lists here: the access list's row did not run";
}

// What another user could have written is not believed: a store file that is
// another user's or that its group or others may write, or a folder that the
// folder rule refuses or that others may write even with the sticky bit, ends
// reads and changes alike, and the file stays as it is (a change would pass
// its entries off as the runner's own).
TEST_F(MRegistryKeyTest, AStoreThatAnotherUserCouldHaveWrittenIsNotBelieved)
{
    const fs::path folder = MachineHive().parent_path();
    const fs::path moved = folder.string() + ".real";
    const std::string hive = MachineHive().string();
    const std::string untrusted
        = "Registry store " + hive + " could have been changed by another user. " + test::UntrustedFileAdvice;
    const std::string refused = "The destination folder \"" + folder.string();
    const std::string folderWritable = "Registry store " + hive + " cannot be believed: its folder "
        + folder.string() + " may be written by other users. " + test::UntrustedFileAdvice;
    struct Case {
        const char* label;
        std::function<bool()> plant; // false when it cannot be done here
        std::string message; // empty: the store is read and changed
    };
    // lchown does not follow links, so in the last row the link itself, not its target, becomes
    // another user's.
    const auto owner
        = [&](const fs::path& path, uid_t user) { return lchown(path.c_str(), user, user) == 0; };
    const auto mode = [](const fs::path& path, int bits) {
        fs::permissions(path, fs::perms(bits));
        return true;
    };
    // The runner's group is theirs alone; group 4242 holds another user too.
    const long runner = long(geteuid());
    const test::ScopedGroups groups({{getegid(), {runner}}, {4242, {runner, runner + 1}}});
    const auto group
        = [&](const fs::path& path, gid_t id) { return lchown(path.c_str(), geteuid(), id) == 0; };
    // Rows with an empty message must read and write normally. The rest must refuse Read, update
    // and GetValue with that message and leave the file byte for byte as it was. A store with mode
    // 0664 in the runner's own group passes, but the same mode in group 4242 does not. A folder
    // with mode 0777 is refused by the folder rule, and with the sticky bit added it is refused by
    // the store's folder check instead.
    const Case cases[] = {
        {"the runner's store", [] { return true; }, ""},
        {"a store its group may write", [&] { return mode(hive, 0664) && group(hive, 4242); }, untrusted},
        {"a store the runner's own group may write", [&] { return mode(hive, 0664); }, ""},
        {"a store others may write", [&] { return mode(hive, 0666); }, untrusted},
        {"another user's store", [&] { return owner(hive, 65534); }, untrusted},
        {"a folder others may write", [&] { return mode(folder, 0777); },
         refused + "\" may be written by other users."},
        {"a sticky folder others may write", [&] { return mode(folder, 01777); }, folderWritable},
        {"a folder of another user", [&] { return owner(folder, 65534); },
         refused + "\" belongs to another user."},
        {"another user's link as the folder",
         [&] {
             fs::rename(folder, moved);
             fs::create_directory_symlink(moved, folder);
             return owner(folder, 65534);
         },
         refused + "\" is reached through another user's link."},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MRegistryKey key;
        key.Create(HKEY_LOCAL_MACHINE, "Entry");
        key.SetValue("v", 1u);
        const std::string before = ReadFile(MachineHive());
        // A plant that cannot be done, such as a chown without administrator rights, skips the
        // row.
        if (!c.plant()) {
            skipped = true;
        } else if (c.message.empty()) {
            EXPECT_EQ(key.GetValue("v").ToUTF8(), "1");
            key.SetValue("v", 2u);
            EXPECT_EQ(key.GetValue("v").ToUTF8(), "2");
        } else {
            EXPECT_EQ(MessageOf([] { MRegistryStore::Read(MRegistryRoot::LocalMachine); }), c.message);
            EXPECT_EQ(MessageOf([] { TouchStore(MRegistryRoot::LocalMachine); }), c.message);
            EXPECT_EQ(StoreFailureOf([&] { key.GetValue("v"); }),
                      "Cannot get registry value v. " + c.message);
            EXPECT_EQ(ReadFile(MachineHive()), before) << "the store was written";
        }
        // Puts the real folder back after the link row, then restores owner and mode and clears
        // the stores, so each row starts fresh.
        if (fs::is_symlink(folder)) {
            fs::remove(folder);
            fs::rename(moved, folder);
        }
        ASSERT_TRUE(owner(folder, 0) || !platform::HasAdministratorRights());
        fs::permissions(folder, fs::perms(0755));
        Clear();
    }
    if (skipped)
        GTEST_SKIP() << "files and folders cannot be given to another user here: their rows did not run";
}

// A store whose folder's access list cannot be read (no /proc mounted to read
// it through, as in a minimal container) is not believed either, and the
// refusal says that the list could not be read, and why.
TEST_F(MRegistryKeyTest, AStoreWhoseFolderCannotBeJudgedIsNotBelieved)
{
    if (!platform::HasAdministratorRights())
        GTEST_SKIP() << "only the administrator can unmount /proc in a mount namespace of its own";
    MRegistryKey key;
    key.Create(HKEY_LOCAL_MACHINE, "Entry");
    key.SetValue("v", 1u);
    const std::string before = ReadFile(MachineHive());
    // The child runs without /proc and returns the read's message and the update's message joined
    // by a newline.
    const auto seen = test::InChildWithoutProc([] {
        return MessageOf([] { MRegistryStore::Read(MRegistryRoot::LocalMachine); }) + "\n"
            + MessageOf([] { TouchStore(MRegistryRoot::LocalMachine); });
    });
    if (!seen)
        GTEST_SKIP() << "a mount namespace of its own is not permitted here";
    // The reason at the end of the message is ENOENT's text.
    const std::string refused = "The access list of the destination folder \""
        + MachineHive().parent_path().string() + "\" could not be read. " + std::strerror(ENOENT);
    EXPECT_EQ(*seen, refused + "\n" + refused) << "read, then changed";
    // Neither refusal wrote the store.
    EXPECT_EQ(ReadFile(MachineHive()), before);
}

// A writer killed between writing its temporary file and renaming it leaves
// the file behind; the next change removes it, and only it.
TEST_F(MRegistryKeyTest, StaleTemporariesOfDeadWritersAreRemoved)
{
    // A child that exits at once and is reaped gives a process id that no longer runs, used in the
    // stale file's name.
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    waitpid(dead, nullptr, 0);
    const std::string hive = UserHive().string();
    // Temporary names are the store path, a process id, a number and .tmp. The first two files fit
    // that pattern, and the third has an extra suffix.
    const fs::path stale = hive + "." + std::to_string(dead) + ".7.tmp";
    const fs::path live = hive + ".1.3.tmp"; // the first process never ends
    const fs::path unrelated = hive + "." + std::to_string(dead) + ".7.tmp.keep";
    MakeFile(stale, "<Registry>");
    MakeFile(live, "<Registry>");
    MakeFile(unrelated, "notes");

    MRegistryKey key;
    // Creating a key is a change, and it sweeps the folder. Of these three files, only the dead
    // process's file is removed.
    key.Create(HKEY_CURRENT_USER, "Cleaned");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(unrelated));
    // The fixture removes only store files, so the two kept files are removed here.
    fs::remove(live);
    fs::remove(unrelated);
}
