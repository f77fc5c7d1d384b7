#include "setup/headless/MHeadlessAnswers.h"

#include "controls/basic/MStatic.h"
#include "controls/dialogs/MEditTextDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/edit/MEdit.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFileSystemError.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowSystem.h"
#include "ui/control/MControl.h"
#include "ui/control/MControlContent.h"
#include "ui/value/MContent.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace pw = platform::window;

namespace MHeadlessAnswers {

namespace {

struct KeyName {
    const char* name;
    int32_t key;
};

const KeyName keyNames[] = {
    {"Return", pw::VK_RETURN}, {"Enter", pw::VK_RETURN}, {"Escape", pw::VK_ESCAPE}, {"Tab", pw::VK_TAB},
    {"Space", pw::VK_SPACE},   {"Back", pw::VK_BACK},    {"Delete", pw::VK_DELETE}, {"Left", pw::VK_LEFT},
    {"Up", pw::VK_UP},         {"Right", pw::VK_RIGHT},  {"Down", pw::VK_DOWN},     {"Home", pw::VK_HOME},
    {"End", pw::VK_END},
};

[[noreturn]] void ThrowBadLine(int32_t number, const MString& line)
{
    throw MException("Headless answers, line " + MString(int(number)) + ": cannot read \"" + line + "\".");
}

bool IsDecimal(const MString& text)
{
    if (text.IsEmpty())
        return false;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        if (text.GetChar(i).Code() < u'0' || text.GetChar(i).Code() > u'9')
            return false;
    return true;
}

// -1 for a key without a name.
int32_t ParseKey(const MString& text)
{
    for (const KeyName& name : keyNames)
        if (text == MString::FromLiteral(name.name))
            return name.key;
    if (text.GetLength() == 1) {
        const char16_t unit = text.GetChar(0).Code();
        if (unit >= u'a' && unit <= u'z')
            return unit - u'a' + 'A';
        if ((unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9'))
            return unit;
    }
    return IsDecimal(text) && text.GetLength() < 4 ? text.ToInt() : -1;
}

// The next word of the line from position on; position moves past it and the blanks after it.
MString NextWord(const MString& line, int32_t& position)
{
    const int32_t start = position;
    while (position < line.GetLength() && line.GetChar(position) != u' ' && line.GetChar(position) != u'\t')
        ++position;
    const MString word = line.Mid(start, position - start);
    while (position < line.GetLength() && (line.GetChar(position) == u' ' || line.GetChar(position) == u'\t'))
        ++position;
    return word;
}

const char* KindName(MModalAnswer::Kind kind)
{
    switch (kind) {
    case MModalAnswer::Kind::Click:
        return "click";
    case MModalAnswer::Kind::Type:
        return "type";
    case MModalAnswer::Kind::Key:
        return "key";
    case MModalAnswer::Kind::End:
        break;
    }
    return "end";
}

// "click Yes", "key 13": the answer as its line gives it, after the window.
MString DescribeAction(const MModalAnswer& answer)
{
    const MString kind = KindName(answer.kind);
    switch (answer.kind) {
    case MModalAnswer::Kind::Click:
        return kind + " " + answer.control;
    case MModalAnswer::Kind::Type:
        return kind + " " + answer.control + " " + answer.text;
    case MModalAnswer::Kind::Key:
    case MModalAnswer::Kind::End:
        break;
    }
    return kind + " " + MString(int(answer.value));
}

// Each control below that can take the focus, as the text it shows and its id: what an answer can name.
void DescribeOffers(MControl& control, MString& offers)
{
    for (MControl* child : control.GetChildren()) {
        if (child->CanTakeFocus()) {
            auto* content = dynamic_cast<MControlContent*>(child);
            const MString shown = content && !content->GetContentRef().GetText().IsEmpty()
                ? content->GetContentRef().GetText()
                : child->GetCaption();
            MString offer = child->GetId();
            if (!shown.IsEmpty() && shown != offer)
                offer = "\"" + shown + "\"" + (offer.IsEmpty() ? MString() : " (" + offer + ")");
            offers += (offers.IsEmpty() ? "" : ", ") + offer;
        }
        DescribeOffers(*child, offers);
    }
}

MString DescribeWindow(MControl& window)
{
    MString line = "modal window \"" + window.GetId() + "\" \"" + window.GetCaption() + "\"";
    // A box adds its text, its line breaks written as "\n" so that the entry stays one line.
    if (auto* box = dynamic_cast<MMessageDialogWindow*>(&window)) {
        MString text = box->GetTextStatic()->GetContent().GetPlainText();
        text.Replace("\n", "\\n");
        line += " \"" + text + "\"";
    }
    // A text dialog adds its prompt and its text.
    if (auto* dialog = dynamic_cast<MEditTextDialog*>(&window))
        line += " \"" + dialog->GetEdit()->GetCaption() + "\" \"" + dialog->GetEditText() + "\"";
    return line;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The answers file's bytes. A file that cannot be read (missing, a folder,
// not readable) is named with the variable and the system's reason.
std::string ReadAnswersFile(const char* path)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rbe"));
    std::string bytes;
    char buffer[4096];
    for (size_t count = 0; file && (count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        bytes.append(buffer, count);
    // Thrown while the file is open, so that closing it cannot change the reason.
    if (!file || std::ferror(file.get()))
        MThrowFileSystemError("Headless answers: the file \"{0}\" that {1} names could not be read.",
                              MString::FromUTF8(path), MString::FromLiteral(FileVariable));
    return bytes;
}

void WriteError(const MString& line)
{
    const std::string bytes = line.ToUTF8() + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

} // namespace

std::vector<MModalAnswer> Parse(const MString& text)
{
    std::vector<MModalAnswer> answers;
    const std::u16string units = text.ToUTF16();
    int32_t number = 0;
    size_t start = 0;
    while (start <= units.size()) {
        size_t end = units.find(u'\n', start);
        if (end == std::u16string::npos)
            end = units.size();
        MString line = MString::FromUnits(units.data() + start, int32_t(end - start));
        start = end + 1;
        ++number;
        line.Trim();
        if (line.IsEmpty() || line.GetChar(0) == u'#')
            continue;
        int32_t position = 0;
        MModalAnswer answer;
        answer.line = number;
        const MString window = NextWord(line, position);
        const MString verb = NextWord(line, position);
        answer.window = window == "next" ? MString() : window;
        if (verb == "click" || verb == "type") {
            answer.kind = verb == "click" ? MModalAnswer::Kind::Click : MModalAnswer::Kind::Type;
            answer.control = NextWord(line, position);
            answer.text = line.Mid(position);
            if (answer.control.IsEmpty()
                || (answer.kind == MModalAnswer::Kind::Click && !answer.text.IsEmpty()))
                ThrowBadLine(number, line);
        } else if (verb == "key" || verb == "end") {
            answer.kind = verb == "key" ? MModalAnswer::Kind::Key : MModalAnswer::Kind::End;
            const MString value = NextWord(line, position);
            answer.value = verb == "key" ? ParseKey(value) : (IsDecimal(value) ? value.ToInt() : -1);
            if (answer.value < 0 || position < line.GetLength())
                ThrowBadLine(number, line);
        } else {
            ThrowBadLine(number, line);
        }
        answers.push_back(answer);
    }
    return answers;
}

MString DescribeAnswer(MControl& window, const MModalAnswer& answer)
{
    return DescribeWindow(window) + ": " + DescribeAction(answer);
}

MString DescribeUnanswered(MControl& window, bool withoutDisplay)
{
    // Run without a display and without answers, the program was most likely
    // not meant to run headless: the line says that first.
    const MString cause = withoutDisplay
        ? MString("No display was found (DISPLAY is not set): the run is headless without answers (")
            + FileVariable + " names no file), and "
        : MString();
    return cause + DescribeWindow(window) + " has no answer: exit 3";
}

MString DescribeMisfit(MControl& window, const MModalAnswer& answer)
{
    if ((answer.kind != MModalAnswer::Kind::Click && answer.kind != MModalAnswer::Kind::Type)
        || MFindAnswerControl(&window, answer.control))
        return MString();
    MString offers;
    DescribeOffers(window, offers);
    return "Headless answers, line " + MString(int(answer.line)) + ": \""
        + (answer.window.IsEmpty() ? MString("next") : answer.window) + " " + DescribeAction(answer)
        + "\" does not fit " + DescribeWindow(window) + ", which offers "
        + (offers.IsEmpty() ? MString("no control") : offers) + ": exit 3";
}

void Install()
{
    if (pw::GetBackendKind() != pw::BackendKind::Headless)
        return;
    const char* file = std::getenv(FileVariable);
    const bool answered = file && *file;
    if (answered) {
        try {
            for (const MModalAnswer& answer : Parse(MString::FromUTF8(ReadAnswersFile(file))))
                MQueueModalAnswer(answer);
        } catch (const MException& error) {
            // Without its answers the run could only wait: it ends before any window.
            WriteError(error.GetMessage());
            _exit(UnansweredExitCode);
        }
    }
    MSetModalAnswerObserver([](MControl* window, const MModalAnswer& answer) {
        if (const MString misfit = DescribeMisfit(*window, answer); !misfit.IsEmpty()) {
            WriteError(misfit);
            // Taken further, the answer would fail inside the run and end it in a box nobody answers.
            _exit(UnansweredExitCode);
        }
        WriteError(DescribeAnswer(*window, answer));
    });
    MSetModalIdleHandler([withoutDisplay = !answered && pw::IsHeadlessForWantOfDisplay()](MControl* window) {
        // A window waiting for its worker is not waiting for an answer.
        if (MIsModalWindowWorking(window))
            return;
        WriteError(DescribeUnanswered(*window, withoutDisplay));
        // Nothing else can end the loop: the run ends here rather than hang.
        _exit(UnansweredExitCode);
    });
}

} // namespace MHeadlessAnswers
