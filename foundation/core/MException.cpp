/*
 * Builds MException values and the texts reported when an exception or hardware fault reaches the
 * program's edge: a message box for faults, standard error for exceptions that end the program.
 */
#include "foundation/core/MException.h"

#include "foundation/text/MStringFormatter.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <exception>
#include <string>

#ifndef TARNWICK_SUPPORT_ADDRESS
// Used when the build defines no support address.
#define TARNWICK_SUPPORT_ADDRESS "support@example.invalid"
#endif

MException::MException(const MString& title, const MString& message, uint32_t code)
    : title_(title),
      message_(message),
      code_(code)
{
}

MException::MException(const MString& message, uint32_t code) : message_(message), code_(code) {}

MString MStructuredExceptionText(uint32_t code)
{
    char text[256];
    // snprintf cuts the text to fit the 256-byte array, terminator included.
    std::snprintf(text, sizeof text,
                  "An exception has occured in the application, code %x. Please make an screenshot and "
                  "send it to %s .",
                  code, TARNWICK_SUPPORT_ADDRESS);
    return MString::FromUTF8(text);
}

void MReportStructuredException(uint32_t code)
{
    platform::ShowMessageBox(MStructuredExceptionText(code).ToUTF8(), platform::MessageBoxIcon::Exclamation);
}

MString MSystemExceptionText(const MString& function)
{
    return MStringFormatter("SYSTEM EXCEPTION! {0}").Arg(function).ToString();
}

void MWriteEndingException(const char* function)
{
    std::string text;
    try {
        // Rethrows the exception being handled so its type can be told; called with none active,
        // the program terminates.
        throw;
    } catch (const MException& exception) {
        text = exception.GetMessage().ToUTF8();
    } catch (const std::exception& exception) {
        text = MSystemExceptionText(function).ToUTF8() + ": " + exception.what();
    } catch (...) {
        text = MSystemExceptionText(function).ToUTF8();
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    // Flushed at once so the text is written before the program ends.
    std::fflush(stderr);
}
