/*
 * Sends notes to a loopback HTTP server and checks the request that MSubmitNote makes and how it
 * reads the reply. The expected form body comes from a Python script given the same fields, so the
 * check value is compared without being rebuilt here. Refusals and failures arrive as the
 * MException that MSubmitNote throws: any reply text refuses the note, and network failures pass
 * on their own messages.
 */
#include "controls/dialogs/MSubmitNote.h"

#include "foundation/core/MException.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace test;

namespace {

// An empty 200 reply, which counts as acceptance.
const char* const emptyReply = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";

struct Note {
    std::string subject, checkText, text, email, attachmentName, attachment;
};

void Submit(uint16_t port, const Note& note)
{
    const auto s = [](const std::string& utf8) { return MString::FromUTF8(utf8); };
    // Fields are passed in the note's order; the path matches what the request-line check expects.
    MSubmitNote(s("http://127.0.0.1:" + std::to_string(port) + "/submitnoteprog.php"), s(note.subject),
                s(note.checkText), s(note.text), s(note.email), s(note.attachmentName), s(note.attachment));
}

// The body that python builds for the note.
std::string ExpectedBody(const Note& note)
{
    // The script takes the check text first, unlike the note's order; its first output line is
    // skipped, and the rest, without trailing line ends, is the body.
    const std::string out = RunPythonScript("controls/dialogs/note_form.py",
                                            {note.checkText, note.subject, note.text, note.email,
                                             note.attachmentName, note.attachment});
    const size_t line = out.find('\n');
    std::string body = out.substr(line + 1);
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
        body.pop_back();
    return body;
}

// The body after the head's empty line (the loopback server records lines as they came).
std::string BodyOf(const std::string& request)
{
    const size_t crlf = request.find("\r\n\r\n");
    return crlf != std::string::npos ? request.substr(crlf + 4) : request.substr(request.find("\n\n") + 2);
}

// Returns the refusal message, or "(accepted)" when MSubmitNote returned without throwing.
std::string Refusal(const std::string& body, const Note& note = {"s", "2026", "t", "", "", ""})
{
    LoopbackServer server({Reply("HTTP/1.0 200 OK\r\n\r\n" + body)});
    try {
        Submit(server.Port(), note);
    } catch (const MException& error) {
        EXPECT_EQ(error.GetCode(), 0u);
        EXPECT_TRUE(error.GetTitle().IsEmpty());
        return error.GetMessage().ToUTF8();
    }
    return "(accepted)";
}

TEST(MSubmitNote, PostsTheFieldsInOrderWithTheCheckValue)
{
    const Note notes[] = {
        {"UNINSTALLATION - Sample", "-12345678", "Too slow & too big?", "", "", ""},
        {"Résumé über", "2026", "line 1\nline 2", "Zoë@example.org", "", ""},
        {"bug", "42", "see file", "a@b.c", "log.txt", "error 5 = bad"},
    };
    for (const Note& note : notes) {
        SCOPED_TRACE(note.subject);
        LoopbackServer server({Reply(emptyReply)});
        EXPECT_NO_THROW(Submit(server.Port(), note));
        const std::string request = server.Request();
        EXPECT_EQ(request.rfind("POST /submitnoteprog.php HTTP/1.0", 0), 0u) << request;
        EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
        EXPECT_EQ(BodyOf(request), ExpectedBody(note));
    }
}

TEST(MSubmitNote, TheCheckValueDependsOnCheckTextSubjectAndEmailOnly)
{
    const auto hashOf = [](const Note& note) {
        LoopbackServer server({Reply(emptyReply)});
        Submit(server.Port(), note);
        const std::string body = BodyOf(server.Request());
        // The check value is the 32 characters that follow "hash=".
        const size_t at = body.find("hash=") + 5;
        return body.substr(at, 32);
    };
    const Note base {"s", "2026", "t", "e", "", ""};
    const std::string h = hashOf(base);
    // A different text, attachment name and attachment leave the value unchanged.
    EXPECT_EQ(hashOf({"s", "2026", "other text", "e", "a", "b"}), h);
    EXPECT_NE(hashOf({"s2", "2026", "t", "e", "", ""}), h);
    EXPECT_NE(hashOf({"s", "2027", "t", "e", "", ""}), h);
    EXPECT_NE(hashOf({"s", "2026", "t", "e2", "", ""}), h);
    // Accented letters give the same value as their plain forms e and u.
    EXPECT_EQ(hashOf({"é", "2026", "t", "ü", "", ""}), hashOf({"e", "2026", "t", "u", "", ""}));
}

TEST(MSubmitNote, AnyReplyTextRefusesTheNote)
{
    EXPECT_EQ(Refusal(""), "(accepted)");
    EXPECT_EQ(Refusal("no"), "no");
    EXPECT_EQ(Refusal("Wrong check value.\n"), "Wrong check value.\n");
}

TEST(MSubmitNote, AHugeReplyIsReadOnlyToItsLimit)
{
    // A 10 MB reply body, of which the refusal message keeps only MaxNoteReplySize characters.
    const std::string message = Refusal(std::string(10 * 1024 * 1024, 'x'));
    EXPECT_EQ(message, std::string(MaxNoteReplySize, 'x'));
}

TEST(MSubmitNote, AFailedRequestWithoutTextIsNotSuccess)
{
    LoopbackServer server({Reply("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n")});
    // A failed status with no body still throws, even though an empty body on 200 counts as
    // acceptance.
    EXPECT_THROW(Submit(server.Port(), {"s", "1", "t", "", "", ""}), MException);
}

TEST(MSubmitNote, ASlowReplyEndsAtTheTimeLimit)
{
    // Enough of a reply to pass the receive time-out's minimum once, then nothing until the client hangs up.
    LoopbackServer server(
        {{ServerStep::Action::ReplyAndHold, "HTTP/1.0 200 OK\r\n\r\n" + std::string(4096, 'x')}});
    const auto start = std::chrono::steady_clock::now();
    try {
        MSubmitNote(
            MString::FromUTF8("http://127.0.0.1:" + std::to_string(server.Port()) + "/submitnoteprog.php"),
            "s", "1", "t", "", "", "", std::chrono::milliseconds(300));
        ADD_FAILURE() << "no exception";
    } catch (const MException& error) {
        EXPECT_EQ(error.GetMessage().ToUTF8(), "Timed out while waiting for data from the network.");
    }
    // The server holds for ten seconds unless the client hangs up first.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(MSubmitNote, ARefusedConnectionPassesTheSocketError)
{
    uint16_t port = 0;
    // Listening with port 0 gets a free loopback port written back into port; closing it at once
    // leaves nothing listening, so the connection is refused.
    platform::CloseSocket(platform::ListenOnLoopback(port));
    try {
        Submit(port, {"s", "1", "t", "", "", ""});
        ADD_FAILURE() << "no exception";
    } catch (const MException& error) {
        EXPECT_EQ(error.GetMessage().ToUTF8(),
                  "Could not connect to a TCP server (host 127.0.0.1, port " + std::to_string(port) + ", code -1).");
    }
}

} // namespace
