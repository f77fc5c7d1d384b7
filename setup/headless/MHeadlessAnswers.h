#pragma once

#include "ui/window/MModalAnswers.h"

#include <vector>

class MControl;

// The answers of a headless run, read from the file that
// TARNWICK_HEADLESS_ANSWERS names. One answer a line (blank lines and lines
// starting with "#" are skipped):
//   <window> click <control>     a click on the control (a check box toggles)
//   <window> type <edit> <text>  the rest of the line typed into the edit
//   <window> key <key>           a key: a letter, a digit, a name such as
//                                "Return" or "Escape", or a decimal key code
//   <window> end <value>         the window's modal loop ends with the value
// <window> is a window id, or "next" for the next modal window.
namespace MHeadlessAnswers {

constexpr const char* FileVariable = "TARNWICK_HEADLESS_ANSWERS";
// The exit code of a run whose modal window would wait for an answer forever,
// or whose answer names a control the window does not have.
constexpr int UnansweredExitCode = 3;

// Throws naming the line when one cannot be read.
std::vector<MModalAnswer> Parse(const MString& text);

// In a headless run: queues the file's answers (when the variable names
// one), writes each answer taken to standard error with the window's id and
// title (a message box also with its text), and ends the program with exit
// code 3, after saying why, when the file cannot be read (with the system's
// reason), or a modal window would wait with nothing left to do, or its
// answer does not fit it.
void Install();

// The log line of an answer and the line naming an unanswered window; in a
// run headless for want of a display and without answers, that line says so first.
MString DescribeAnswer(MControl& window, const MModalAnswer& answer);
MString DescribeUnanswered(MControl& window, bool withoutDisplay = false);
// The line naming an answer that clicks or types into a control the window
// does not have, with the controls the window offers; empty when it fits.
MString DescribeMisfit(MControl& window, const MModalAnswer& answer);

} // namespace MHeadlessAnswers
