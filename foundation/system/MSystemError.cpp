/*
 * Wraps the platform's last-error text as an MString, with a fixed message when it is empty.
 */
#include "foundation/system/MSystemError.h"

#include "platform/SystemError.h"

MString MGetLastErrorText()
{
    const std::string text = platform::LastErrorText();
    if (text.empty())
        return MString("No error description available.");
    return MString::FromUTF8(text);
}
