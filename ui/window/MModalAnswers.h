#pragma once

#include "foundation/text/MString.h"

#include <functional>

class MControl;
class MWindowSystem;

// Scripted answers for modal windows on the headless window system. A modal
// loop that would wait takes the first queued answer addressed to its window's
// id or to the next modal window; answers for other windows stay queued. With
// none, nothing posted and nothing due, the idle handler (if set) runs once
// before the loop waits. Other window systems never read them.
struct MModalAnswer {
    enum class Kind { Click, Key, Type, End };
    Kind kind = Kind::End;
    // The window's id; empty for the next modal window whatever its id.
    MString window;
    // Click and Type: the id of the control in the window (else its caption).
    MString control;
    // Key: the virtual key pressed and released. End: the modal result.
    int32_t value = 0;
    // Type: the text typed into the focused control.
    MString text;
    // The line of the answers file it was read from; 0 when it came from none.
    int32_t line = 0;
};

void MQueueModalAnswer(const MModalAnswer& answer);
void MClearModalAnswers();
int32_t MCountModalAnswers();
// The handler gets the modal window; null clears it.
void MSetModalIdleHandler(std::function<void(MControl* window)> handler);
// Told of each answer a modal window takes, before it is applied; null clears it.
void MSetModalAnswerObserver(std::function<void(MControl* window, const MModalAnswer& answer)> observer);

// A modal window that waits for work of its own (a worker thread it
// started) rather than for input: it takes only answers addressed to its id,
// and an idle handler leaves it waiting.
void MSetModalWindowWorking(MControl* window, bool working);
bool MIsModalWindowWorking(MControl* window);

// The control of the window that a Click or Type answer names: first among
// those the window offers (that can take the focus), the one with that id,
// else the first whose caption or shown text it is, so that a box's "Close"
// button comes before its caption bar's close control; then any control, in
// the same order; null when none.
MControl* MFindAnswerControl(MControl* window, const MString& name);

// Takes the window's next answer and gives it as input to the window; false when none is queued.
bool MApplyNextModalAnswer(MWindowSystem& system, MControl* window);
// Runs the idle handler for the window; false without one.
bool MRunModalIdleHandler(MControl* window);
