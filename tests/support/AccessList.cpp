/*
 * Wraps libacl to apply an access list, or a folder's default list, parsed from short text, and to
 * read an entry's access list back as comma-joined abbreviated text, freeing each libacl object
 * after use.
 */
#include "tests/support/AccessList.h"

#include <acl/libacl.h>
#include <sys/acl.h>

namespace test {

bool SetAccessList(const std::filesystem::path& entry, const char* text, bool defaultList)
{
    acl_t list = acl_from_text(text);
    if (!list)
        return false;
    // The parsed list is freed whether or not it was applied; only a zero return from acl_set_file
    // counts as success.
    const bool set = acl_set_file(entry.c_str(), defaultList ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS, list) == 0;
    acl_free(list);
    return set;
}

std::string AccessListText(const std::filesystem::path& entry)
{
    acl_t list = acl_get_file(entry.c_str(), ACL_TYPE_ACCESS);
    if (!list)
        return std::string();
    char* text = acl_to_any_text(list, nullptr, ',', TEXT_ABBREVIATE);
    acl_free(list);
    if (!text)
        return std::string();
    const std::string shown = text;
    acl_free(text);
    return shown;
}

} // namespace test
