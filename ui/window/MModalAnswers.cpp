#include "ui/window/MModalAnswers.h"

#include "foundation/core/MException.h"
#include "platform/window/Headless.h"
#include "ui/control/MControl.h"
#include "ui/control/MControlContent.h"
#include "ui/value/MContent.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>
#include <optional>

namespace pw = platform::window;

namespace {

std::mutex answerLock;
std::vector<MControl*> workingWindows; // under answerLock
std::deque<MModalAnswer> answers;
std::function<void(MControl*)> idleHandler;
std::function<void(MControl*, const MModalAnswer&)> answerObserver;

bool IsWorkingLocked(MControl* window)
{
    return std::find(workingWindows.begin(), workingWindows.end(), window) != workingWindows.end();
}

// A window waiting for its worker takes only the answers addressed to it by id.
std::optional<MModalAnswer> TakeAnswerFor(MControl* window)
{
    const MString windowId = window->GetId();
    std::lock_guard lock(answerLock);
    const bool takesNext = !IsWorkingLocked(window);
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        if ((takesNext && it->window.GetLength() == 0) || it->window == windowId) {
            MModalAnswer answer = std::move(*it);
            answers.erase(it);
            return answer;
        }
    }
    return std::nullopt;
}

// The first control at or below the one given, in pre-order, that matches.
template <typename Matches>
MControl* FindControl(MControl* control, const Matches& matches)
{
    if (matches(control))
        return control;
    for (MControl* child : control->GetChildren())
        if (MControl* found = FindControl(child, matches))
            return found;
    return nullptr;
}

// The caption of a control, or the text it shows (a button's label).
bool HasCaption(MControl* control, const MString& caption)
{
    if (control->GetCaption() == caption)
        return true;
    auto* content = dynamic_cast<MControlContent*>(control);
    return content && content->GetContentRef().GetText() == caption;
}

MControl* RequireControl(MControl* window, const MString& id)
{
    if (MControl* control = MFindAnswerControl(window, id))
        return control;
    throw MException(MString::FromUTF8("The window \"" + window->GetId().ToUTF8() + "\" has no control \""
                                       + id.ToUTF8() + "\"."));
}

void PressKey(int32_t virtualKey, const std::u16string& text = {})
{
    pw::headless::KeyDown(virtualKey, text);
    pw::headless::KeyUp(virtualKey);
}

// The key that carries text of no key of its own.
constexpr int32_t PacketKey = 0xE7;

// Letters and digits come with their own key, anything else as a packet of text.
int32_t KeyOf(char16_t unit)
{
    if (unit >= u'a' && unit <= u'z')
        return unit - u'a' + 'A';
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9'))
        return unit;
    return PacketKey;
}

} // namespace

void MQueueModalAnswer(const MModalAnswer& answer)
{
    std::lock_guard lock(answerLock);
    answers.push_back(answer);
}

void MClearModalAnswers()
{
    std::lock_guard lock(answerLock);
    answers.clear();
}

MControl* MFindAnswerControl(MControl* window, const MString& name)
{
    // Buttons of message boxes have no ids of their own: they are found by caption.
    const auto byId = [&](MControl* control) { return control->GetId() == name; };
    const auto byCaption = [&](MControl* control) { return control != window && HasCaption(control, name); };
    for (const bool offeredOnly : {true, false}) {
        const auto offered = [&](MControl* control) { return !offeredOnly || control->CanTakeFocus(); };
        if (MControl* control = FindControl(window, [&](MControl* c) { return offered(c) && byId(c); }))
            return control;
        if (MControl* control = FindControl(window, [&](MControl* c) { return offered(c) && byCaption(c); }))
            return control;
    }
    return nullptr;
}

int32_t MCountModalAnswers()
{
    std::lock_guard lock(answerLock);
    return int32_t(answers.size());
}

void MSetModalIdleHandler(std::function<void(MControl* window)> handler)
{
    std::lock_guard lock(answerLock);
    idleHandler = std::move(handler);
}

void MSetModalAnswerObserver(std::function<void(MControl* window, const MModalAnswer& answer)> observer)
{
    std::lock_guard lock(answerLock);
    answerObserver = std::move(observer);
}

bool MApplyNextModalAnswer(MWindowSystem& system, MControl* window)
{
    std::optional<MModalAnswer> answer = TakeAnswerFor(window);
    if (!answer)
        return false;
    std::function<void(MControl*, const MModalAnswer&)> observer;
    {
        std::lock_guard lock(answerLock);
        observer = answerObserver;
    }
    if (observer)
        observer(window, *answer);
    switch (answer->kind) {
    case MModalAnswer::Kind::Click: {
        MControl* control = RequireControl(window, answer->control);
        const MPoint centre
            = control->GetOriginInWindow() + MPoint(control->GetWidth() / 2, control->GetHeight() / 2);
        // An answer stands for a user's click once the window is there: the
        // short input block after another window was hidden must not eat it.
        if (MWindows* windows = MWindows::Get())
            windows->ResetInputBlock();
        pw::headless::Click(
            pw::headless::MouseButton::Left,
            pw::ClientToScreen(MWindowSystemMSWindows::GetHandle(window), pw::Point {centre.x, centre.y}));
        break;
    }
    case MModalAnswer::Kind::Key:
        pw::headless::SetSystemFocus(MWindowSystemMSWindows::GetHandle(window));
        PressKey(answer->value);
        break;
    case MModalAnswer::Kind::Type: {
        RequireControl(window, answer->control)->SetFocus();
        pw::headless::SetSystemFocus(MWindowSystemMSWindows::GetHandle(window));
        // One key per character: a character above U+FFFF is one press that types both its units, as
        // a keyboard gives it.
        const MString& text = answer->text;
        const std::u16string units = text.ToUTF16();
        for (int32_t i = 0; i < text.GetLength();) {
            const int32_t next = text.NextCharacter(i);
            PressKey(KeyOf(units[size_t(i)]), units.substr(size_t(i), size_t(next - i)));
            i = next;
        }
        break;
    }
    case MModalAnswer::Kind::End:
        system.EndModalLoop(window, answer->value);
        break;
    }
    return true;
}

bool MRunModalIdleHandler(MControl* window)
{
    std::function<void(MControl*)> handler;
    {
        std::lock_guard lock(answerLock);
        handler = idleHandler;
    }
    if (!handler)
        return false;
    handler(window);
    return true;
}

void MSetModalWindowWorking(MControl* window, bool working)
{
    std::lock_guard lock(answerLock);
    std::erase(workingWindows, window);
    if (working)
        workingWindows.push_back(window);
}

bool MIsModalWindowWorking(MControl* window)
{
    std::lock_guard lock(answerLock);
    return IsWorkingLocked(window);
}
