#include "foundation/system/MFileSystemError.h"

#include "foundation/core/MException.h"
#include "foundation/system/MSystemError.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"

namespace {

MString FormatMessage(const char* pattern, const MString& first, const MString& second)
{
    return MStringFormatter(TranslateText(MString::FromLiteral(pattern))).Arg(first).Arg(second).ToString();
}

} // namespace

void MThrowFileSystemError(const char* pattern, const MString& first, const MString& second)
{
    const MString systemText = MGetLastErrorText();
    throw MException(FormatMessage(pattern, first, second) + " " + systemText);
}

void MThrowFileError(const char* pattern, const MString& first, const MString& second)
{
    throw MException(FormatMessage(pattern, first, second));
}

void MThrowLinkOrForeign(const MString& folder)
{
    MThrowFileError("The destination folder \"{0}\" is a link or belongs to another user.", folder);
}
