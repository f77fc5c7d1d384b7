#include "tests/support/AccessList.h"

#include <sys/acl.h>

namespace test {

bool SetAccessList(const std::filesystem::path& entry, const char* text, bool defaultList)
{
    acl_t list = acl_from_text(text);
    if (!list)
        return false;
    const bool set = acl_set_file(entry.c_str(), defaultList ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS, list) == 0;
    acl_free(list);
    return set;
}

} // namespace test
