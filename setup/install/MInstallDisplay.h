#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

// What the install processor shows while it works: a status line, the
// per-file line, the item and total progress bars, and the question asked
// when a file cannot be written. A window adapts its controls to it; a
// caller without some of the controls ignores those calls.
class MInstallDisplay {
public:
    enum RewriteAnswer : int32_t { Ignore = -1, No = 0, Yes = 1 };

    virtual void SetStatusText(const MString& text) = 0;
    virtual void SetFileText(const MString& text) = 0;
    // Each bar runs from 0 to maximum.
    virtual void SetItemProgress(int64_t maximum, int64_t value) = 0;
    virtual void SetTotalProgress(int64_t maximum, int64_t value) = 0;
    // Lets the window system handle what is pending, so the window stays responsive.
    virtual void ProcessPendingMessages() = 0;
    // Yes tries the file again, No ends the run, Ignore goes on without it.
    virtual RewriteAnswer AskRewriteQuestion(const MString& text) = 0;

protected:
    ~MInstallDisplay() = default;
};
