#pragma once

#include <string>

namespace test {

// The sentence that follows every refusal of a file that another user could
// have written: what its owner can do.
inline const std::string UntrustedFileAdvice
    = "It is trusted again when it and its folder belong to you or to the administrator and no other user "
      "may "
      "write them: remove write permission for group and others, and every access list entry that grants it.";

// The sentence that follows the refusal of a folder that its group or its
// access list lets another user write.
inline const std::string UntrustedFolderAdvice
    = "It is trusted when no other user may write it: remove write permission for group and others, and "
      "every access list entry that grants it.";

} // namespace test
