#include "platform/StaticMemory.h"

#include <algorithm>
#include <cstdint>
#include <link.h>
#include <vector>

namespace platform {

namespace {

struct Range {
    uintptr_t begin;
    uintptr_t end;
};

int CollectReadOnlySegments(dl_phdr_info* info, size_t, void* data)
{
    auto& ranges = *static_cast<std::vector<Range>*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        // Relocated constants become read-only before any user code runs.
        const bool readOnly
            = (segment.p_type == PT_LOAD && !(segment.p_flags & PF_W)) || segment.p_type == PT_GNU_RELRO;
        if (readOnly && segment.p_memsz > 0) {
            const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
            ranges.push_back({begin, begin + segment.p_memsz});
        }
    }
    return 0;
}

// The images present at the first call; the main program comes first, so the
// common case (a literal of the program itself) is found at once.
const std::vector<Range>& ReadOnlySegments()
{
    static const std::vector<Range> ranges = [] {
        std::vector<Range> collected;
        dl_iterate_phdr(CollectReadOnlySegments, &collected);
        return collected;
    }();
    return ranges;
}

} // namespace

bool IsStaticReadOnlyMemory(const void* address, std::size_t size)
{
    const auto begin = reinterpret_cast<uintptr_t>(address);
    if (begin + size < begin)
        return false;
    return std::any_of(ReadOnlySegments().begin(), ReadOnlySegments().end(),
                       [&](const Range& r) { return begin >= r.begin && begin + size <= r.end; });
}

} // namespace platform
