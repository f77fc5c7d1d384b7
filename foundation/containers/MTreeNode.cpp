#include "foundation/containers/MTreeNode.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

// Raised by AddChild when it refuses a child.
void MThrowNodeCannotBeChild()
{
    throw MException(TranslateText("The node cannot become a child here."), MErrorInvalidArgument);
}
