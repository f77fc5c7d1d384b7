#pragma once

#include "controls/basic/MStatic.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/crypto/MSignature.h"
#include "foundation/events/MEvent.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/window/MTimer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace test {

inline std::string HttpOk(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The update package of the fixtures.
inline const fs::path PackageFile = fs::path(TARNWICK_SETUP_FIXTURES) / "update-package/payload.lib";

// The update test key: ".key" the secret one, ".pub" the public one.
inline MString UpdateKeyText(const char* extension)
{
    MString text
        = MString::FromUTF8(ReadBytes(fs::path(TARNWICK_TEST_DATA).string() + "/keys/update" + extension));
    text.Trim();
    return text;
}

// The signature of the bytes by the update test key.
inline std::string Signature(const std::string& bytes)
{
    MSignature::SecretKey key;
    EXPECT_TRUE(MSignature::ParseHex(UpdateKeyText(".key"), key.data(), key.size()));
    const MSignature::Signature signature = MSignature::Sign(bytes.data(), bytes.size(), key);
    return std::string(signature.begin(), signature.end());
}

// The sample product's main path in the sandbox.
inline fs::path SampleMainPath() { return fs::path(MFile::GetSystemPath(5).ToUTF8()) / "Tarnwick Sample"; }
// Installs the sample product afresh with every page's default choice, as
// the wizard does when "Next >" is pressed throughout.
void InstallSample();
// The sample's uninstall entry names its main path.
bool SampleEntryExists();

// What a content shows: its text, or an STML document's paragraphs joined by "\n".
std::string ShownText(const MContent& content);

// The installer's windows on the headless layer, with the module's tick
// (posted notifications delivered every 25 ms of the virtual clock) and a
// script for the modal loops: the idle handler gives every box to onBox,
// which answers with the id of the button to click, and
// every other window to onWindow. Each box is recorded as "title | text".
class SetupWindowTest : public ControlWindowTest {
protected:
    SetupWindowTest();
    ~SetupWindowTest() override;

    void UseServer(const LoopbackServer& server)
    {
        setenv("TARNWICK_WEB_SERVER", ("127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
    }
    // The first line of each request.
    static std::vector<std::string> RequestLines(LoopbackServer& server);

    struct Tick : MTimer {
        void OnTimer() override { MEventProcessor::GetGlobal()->ProcessEvents(); }
    } tick;

    std::function<const char*(MMessageDialogWindow* box, const std::string& text)> onBox;
    std::function<void(MControl* window)> onWindow;
    std::vector<std::string> boxes;
    // The thread each box was made on.
    std::vector<std::thread::id> boxThreads;
};

} // namespace test
