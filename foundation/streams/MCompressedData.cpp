/*
 * Throws the compression streams' shared errors as MException with translated messages; the
 * invalid-content error takes its code from the caller, while the other two use fixed codes.
 */
#include "foundation/streams/MCompressedData.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

void MThrowInvalidCompressedContent(uint32_t code)
{
    throw MException(TranslateText("Source compressed stream has invalid content."), code);
}

void MThrowCannotCompress()
{
    throw MException(TranslateText("Data could not be compressed."), MErrorStream);
}

void MThrowCannotInitialize(bool compress)
{
    // The flag only picks the message; both cases use MErrorOpen.
    if (compress)
        throw MException(TranslateText("Could not initialize deflating."), MErrorOpen);
    throw MException(TranslateText("Could not initialize inflating."), MErrorOpen);
}
