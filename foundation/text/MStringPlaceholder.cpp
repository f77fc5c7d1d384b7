#include "foundation/text/MStringPlaceholder.h"

#include "foundation/core/MException.h"

namespace {

// A decimal number of at most `digits` characters at i; advances i past it.
int32_t ReadNumber(const MString& text, int32_t& i, int32_t digits)
{
    int32_t consumed = 0;
    const int32_t value = text.Mid(i, digits).ToInt(&consumed);
    i += consumed;
    return value;
}

} // namespace

MStringPlaceholder MStringPlaceholder::Read(const MString& text, int32_t& i)
{
    MStringPlaceholder p;
    p.index = ReadNumber(text, i, 3);
    for (;;) {
        const MChar ch = MCharAtOrEnd(text, i++);
        switch (ch.Code() & 0xFF) {
        case '}':
            return p;
        case 0:
            // Not translated: the text is about a format string, not for the user.
            throw MException("Formatting string ends in an argument specification.");
        case ' ':
        case '0':
            p.hasWidth = true;
            p.fill = uint8_t(ch.Code() & 0xFF);
            p.width = ReadNumber(text, i, 2);
            break;
        case '.':
            p.hasPrecision = true;
            p.precision = ReadNumber(text, i, 2);
            break;
        case '+':
            p.flags |= PlusSign;
            break;
        case 'x':
            p.flags |= Hexadecimal;
            break;
        default:
            break;
        }
    }
}
