/*
 * Fills a buffer from the system random source and throws, with the system's last error text, when
 * the read fails.
 */
#include "foundation/crypto/MKeyMaterial.h"

#include "foundation/core/MException.h"
#include "foundation/system/MSystemError.h"
#include "foundation/text/MTranslation.h"
#include "platform/SystemRandom.h"

void MFillKeyMaterial(void* buffer, int32_t count)
{
    // A count of zero or less reads nothing.
    if (count > 0 && !platform::FillSystemRandom(buffer, size_t(count)))
        throw MException(TranslateText("Could not read the system's random source.") + " "
                             + MGetLastErrorText(),
                         MErrorGeneral);
}
