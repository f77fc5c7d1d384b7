/*
 * Tests headless answering of modal windows. Parse turns each line of an answers file into an
 * MModalAnswer, and the parse tests compare those answers through a one-line text form. The run
 * tests build a window with id "question" and two logged buttons. They run its modal loop in a
 * child process, with the answers file named by MHeadlessAnswers::FileVariable and standard error
 * sent to a file. They then compare the child's exit code and everything it wrote.
 */
#include "setup/headless/MHeadlessAnswers.h"

#include "controls/dialogs/MMessageDialogWindow.h"
#include "platform/window/VirtualKeys.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/ui/window/NativeWindowTestSupport.h"
#include "ui/value/MContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace test;
using Kind = MModalAnswer::Kind;

// Flattens an answer into kind (as its int), window, control, value and text, joined by "|", so
// that a whole parse result can be compared as one vector of strings.
std::string Describe(const MModalAnswer& a)
{
    return std::to_string(int(a.kind)) + "|" + a.window.ToUTF8() + "|" + a.control.ToUTF8() + "|"
        + std::to_string(a.value) + "|" + a.text.ToUTF8();
}

TEST(MHeadlessAnswersParse, EachLineIsOneAnswer)
{
    // Covers a comment line, a blank line, leading and trailing blanks, a typed text with an inner
    // space, a CRLF line end and non-ASCII text.
    const std::vector<MModalAnswer> answers
        = MHeadlessAnswers::Parse(MString::FromUTF8("# default answers\n"
                                                    "\n"
                                                    "licence click agree\n"
                                                    "next click Yes\n"
                                                    "  directories type main /opt/a b  \n"
                                                    "next key Return\n"
                                                    "next key q\n"
                                                    "setup key 112\n"
                                                    "setup end 2\r\n"
                                                    "next type name Zoë\n"));
    std::vector<std::string> described;
    for (const MModalAnswer& answer : answers)
        described.push_back(Describe(answer));
    // The expected rows show a "next" window coming out empty and key names becoming numbers
    // ("Return" 13, "q" 81) while a bare number such as 112 is kept. The typed text keeps its
    // inner space but loses the trailing blanks, and "end 2" gives kind 3 with value 2.
    const std::vector<std::string> expected = {
        "0|licence|agree|0|",
        "0||Yes|0|",
        "2|directories|main|0|/opt/a b",
        "1|||13|",
        "1|||81|",
        "1|setup||112|",
        "3|setup||2|",
        "2||name|0|Zoë",
    };
    EXPECT_EQ(described, expected);
}

TEST(MHeadlessAnswersParse, AnUnreadableLineIsNamed)
{
    // Each line has a missing or surplus argument, an unknown key name, a key number of 1000, a
    // non-number or extra number after end, an unknown verb, or only a window.
    const char* const bad[] = {
        "w click", "w click a b", "w key",     "w key NoSuchKey", "w key 1000",
        "w end",   "w end x",     "w end 1 2", "w press a",       "w",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        try {
            MHeadlessAnswers::Parse(MString::FromUTF8(std::string("# first\n") + line));
            ADD_FAILURE() << "accepted";
        } catch (const MException& error) {
            EXPECT_NE(error.GetMessage().ToUTF8().find("line 2"), std::string::npos)
                << error.GetMessage().ToUTF8();
        }
    }
}

// The window has id "question" and caption "Question", with child "yes" and child "b2" captioned
// "No". Every control records its events in log, and Pump lets the window show before a test
// starts.
class MHeadlessAnswersRun : public NativeWindowTest {
protected:
    MHeadlessAnswersRun()
        : window(MakeWindow<EventLogControl>("question", MPoint(200, 100), MPoint(0, 0), &log))
    {
        window->SetCaption("Question", window->GetCaptionType());
        AddChild(window.get(), "yes", MPoint(10, 10), MPoint(50, 30), &log);
        AddChild(window.get(), "b2", MPoint(70, 10), MPoint(50, 30), &log)->SetCaption("No", 0);
        window->Show();
        Pump();
    }
    // The answers, idle handler and observer are process-wide, so they are reset here to keep one
    // test's settings out of the next.
    ~MHeadlessAnswersRun() override
    {
        MClearModalAnswers();
        MSetModalIdleHandler(nullptr);
        MSetModalAnswerObserver(nullptr);
    }

    // Runs the window's modal loop in a child with the answers file and
    // standard error in a file; the child's exit code and what it wrote.
    std::pair<int, std::string> RunChild(const std::string& answers)
    {
        WriteBytes(Dir() / "answers.txt", answers);
        return RunChildWithFile(Dir() / "answers.txt");
    }
    // The same with the file the variable names; run as another user than
    // root when asked (the administrator reads every file).
    std::pair<int, std::string> RunChildWithFile(const fs::path& answers, bool notRoot = false)
    {
        const fs::path errors = Dir() / "stderr.txt";
        // Everything in the lambda runs in the child, which ends with _exit(0) after printing the
        // press counts and the modal result. The parent sees only the exit code and the file.
        const int code = InChild([&] {
            EnvironmentScope env(MHeadlessAnswers::FileVariable, answers.string());
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // Descriptor 2 now points at stderr.txt, so the library's log lines and the fprintf
            // lines below land there in order.
            dup2(fd, 2);
            // The user switch happens only when running as root. Exit 99 marks a failed switch
            // rather than letting the case run as root, which could read the file anyway.
            if (notRoot && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(99);
            // Install runs after the variable is set and standard error is redirected, so it reads
            // the file named there and its messages go to the file.
            MHeadlessAnswers::Install();
            system->RunModalLoop(window.get());
            std::fprintf(stderr, "clicked yes:%ld b2:%ld\n", Presses("yes"), Presses("b2"));
            std::fprintf(stderr, "result %d\n", window->GetModalResult());
            std::fflush(stderr);
            _exit(0);
        });
        return {code, ReadBytes(errors)};
    }

    static fs::path Dir()
    {
        const fs::path dir = SandboxRoot() / "headless";
        fs::create_directories(dir);
        return dir;
    }

    // Left-button presses the control received.
    long Presses(const std::string& id) const
    {
        // Each left-button press is logged as id, ":" and LeftDown's number, so counting exact
        // matches gives the presses of that control.
        return std::count(log.begin(), log.end(), id + ":" + std::to_string(int(MSystemEvent::LeftDown)));
    }

    std::vector<std::string> log;
    std::unique_ptr<EventLogControl> window;
};

TEST_F(MHeadlessAnswersRun, AnswersByIdAndByNextAreTakenAndLogged)
{
    // The first answer names window and control by id. The second uses "next" and picks b2 by its
    // caption "No", and "end 7" closes the loop with result 7. Each answer taken is logged before
    // the child's own lines.
    const auto [code, errors]
        = RunChild("question click yes\n# a box's button by its caption\nnext click No\nnext end 7\n");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(errors,
              "modal window \"question\" \"Question\": click yes\n"
              "modal window \"question\" \"Question\": click No\n"
              "modal window \"question\" \"Question\": end 7\n"
              "clicked yes:1 b2:1\n"
              "result 7\n");
}

// A box is logged with the text it shows: line breaks written as "\n", and
// rich text without its mark-up, a line for each paragraph.
TEST_F(MHeadlessAnswersRun, ABoxIsLoggedWithTheTextItShows)
{
    struct Case {
        MContent text;
        const char* logged;
    };
    // In the second case the tags are dropped and the entities decoded, and "<p><p>" yields a
    // single "\n", so an empty paragraph adds no line.
    const Case cases[] = {
        {MContent(MString("Two\nlines."), 0), "Two\\nlines."},
        {MContent::FromSTML(MString("<b>Done.</b><p><p>Some <i>files</i> &lt;stayed&gt;."), 0),
         "Done.\\nSome files <stayed>."},
    };
    for (const Case& c : cases) {
        MMessageDialogWindow box(nullptr, MString("Information"), 1, 0, c.text,
                                 MContent(MStdBitmap::Notice, 0));
        // The box is only described, never run; only the ending of the line is checked.
        const std::string line = MHeadlessAnswers::DescribeUnanswered(box).ToUTF8();
        const std::string end = "\"Information\" \"" + std::string(c.logged) + "\" has no answer: exit 3";
        EXPECT_TRUE(line.ends_with(end)) << line;
    }
}

TEST_F(MHeadlessAnswersRun, AWindowLeftUnansweredEndsTheRunWithExitThree)
{
    // No window named "other" appears, so only the click on yes is taken. The window is then still
    // open with no answer left, which ends the run with exit 3.
    const auto [code, errors] = RunChild("other end 1\nquestion click yes\n");
    EXPECT_EQ(code, MHeadlessAnswers::UnansweredExitCode);
    EXPECT_EQ(errors,
              "modal window \"question\" \"Question\": click yes\n"
              "modal window \"question\" \"Question\" has no answer: exit 3\n");
}

// An answers file that cannot be read ends the run before any window, naming
// the file, the variable and the system's reason.
TEST_F(MHeadlessAnswersRun, AnAnswersFileThatCannotBeReadIsNamedWithTheReason)
{
    const fs::path unreadable = Dir() / "unreadable.txt";
    WriteBytes(unreadable, "question click yes\n");
    // A file with no permissions stops only a user other than root, which is why that case asks
    // for notRoot.
    fs::permissions(unreadable, fs::perms::none);
    struct Case {
        const char* name;
        fs::path file;
        int error;
        bool notRoot = false;
    };
    const Case cases[] = {
        {"missing", Dir() / "missing.txt", ENOENT},
        {"a folder", Dir(), EISDIR},
        {"not readable", unreadable, EACCES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [code, errors] = RunChildWithFile(c.file, c.notRoot);
        EXPECT_EQ(code, MHeadlessAnswers::UnansweredExitCode);
        const std::string start = "Headless answers: the file \"" + c.file.string() + "\" that "
            + MHeadlessAnswers::FileVariable + " names could not be read.";
        EXPECT_TRUE(errors.starts_with(start)) << errors;
        EXPECT_NE(errors.find(std::strerror(c.error)), std::string::npos) << errors;
        // Exactly one newline means the message is a single line and the child printed nothing
        // after it, so no modal loop ran.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

// An answer that clicks or types into a control the window does not have
// ends the run at once with exit 3, naming its line, the window and what it
// offers; the answers before it are taken.
TEST_F(MHeadlessAnswersRun, AnAnswerNamingAMissingControlEndsTheRunWithExitThree)
{
    // Both children become tab stops before the run. The expected message lists them as what the
    // window offers: yes by id, and b2 by its caption with its id in brackets.
    for (MControl* child : window->GetChildren())
        child->SetTabStop(true);
    for (const char* answer : {"next click Maybe", "question type maybe text"}) {
        SCOPED_TRACE(answer);
        log.clear();
        const std::string line = answer;
        const auto [code, errors] = RunChild("question click yes\n\n" + line + "\nnext end 7\n");
        EXPECT_EQ(code, MHeadlessAnswers::UnansweredExitCode);
        EXPECT_EQ(errors,
                  "modal window \"question\" \"Question\": click yes\nHeadless answers, line 3: \"" + line
                      + "\" does not fit modal window \"question\" \"Question\", which offers yes, "
                        "\"No\" (b2): exit 3\n");
    }
}

} // namespace
