#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

// What kind of failure an MException reports; its message says which.
enum MErrorCode : uint32_t {
    MErrorGeneral = 0x0,
    MErrorNotImplemented = 0x1,
    MErrorInvalidArgument = 0x2,
    MErrorStream = 0x100, // stream or data input/output failure
    MErrorOpen = 0x101, // open, create or initialise failure
    MErrorNotInitialized = 0x102,
    MErrorSocket = 0x200,
    MErrorHttp = 0x201, // bad HTTP reply
    MErrorGdi = 0x300,
};

// The one error type of the framework, thrown by value and caught by reference.
class MException {
public:
    MException(const MString& title, const MString& message, uint32_t code);
    // Every thrower leaves the title empty; this is the usual form.
    explicit MException(const MString& message, uint32_t code = MErrorGeneral);
    MException(const MException&) = default;
    MException& operator=(const MException&) = default;
    virtual ~MException() = default;

    const MString& GetTitle() const { return title_; }
    const MString& GetMessage() const { return message_; }
    uint32_t GetCode() const { return code_; }

private:
    MString title_;
    MString message_;
    uint32_t code_;
};

// The text shown when a hardware fault was caught: the fault code in
// hexadecimal and the maker's support address.
MString MStructuredExceptionText(uint32_t code);

// Shows the crash report for a hardware fault and returns when it is closed.
void MReportStructuredException(uint32_t code);

// "SYSTEM EXCEPTION! {0}" with the name of the function at whose boundary an
// exception other than MException was caught.
MString MSystemExceptionText(const MString& function);

// Called while an exception that ends the program outside any window is
// handled: writes its text to standard error, an MException's message, else
// the system exception text of the function (with a standard exception's own).
void MWriteEndingException(const char* function);
