/*
 * Creates the thread-local slot and throws a translated error when the platform cannot give one.
 */
#include "foundation/system/MThreadLocal.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

MThreadLocal::MThreadLocal()
{
    if (!slot_.IsValid())
        throw MException(TranslateText("Could not create thread local storage."));
}
