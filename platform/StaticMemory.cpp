#include "platform/StaticMemory.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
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

// Segments are mapped in whole pages, so two that meet within a page share it
// and nothing else can lie between them.
constexpr uintptr_t PageSize = 4096;

// The images present at the first call, sorted, with neighbouring read-only
// segments (headers, code, constants of one image) merged into one range.
const std::vector<Range>& ReadOnlySegments()
{
    static const std::vector<Range> ranges = [] {
        std::vector<Range> collected;
        dl_iterate_phdr(CollectReadOnlySegments, &collected);
        std::sort(collected.begin(), collected.end(),
                  [](const Range& a, const Range& b) { return a.begin < b.begin; });
        std::vector<Range> merged;
        for (const Range& r : collected) {
            if (!merged.empty() && r.begin <= (merged.back().end + PageSize - 1) / PageSize * PageSize)
                merged.back().end = std::max(merged.back().end, r.end);
            else
                merged.push_back(r);
        }
        return merged;
    }();
    return ranges;
}

} // namespace

bool IsStaticReadOnlyMemory(const void* address, std::size_t size)
{
    const auto begin = reinterpret_cast<uintptr_t>(address);
    if (begin + size < begin)
        return false;
    const std::vector<Range>& ranges = ReadOnlySegments();
    // The last range that starts at or before the address is the only candidate.
    auto after = std::upper_bound(ranges.begin(), ranges.end(), begin,
                                  [](uintptr_t address, const Range& r) { return address < r.begin; });
    return after != ranges.begin() && begin + size <= std::prev(after)->end;
}

} // namespace platform
