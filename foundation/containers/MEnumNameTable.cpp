#include "foundation/containers/MEnumNameTable.h"

#include <algorithm>
#include <vector>

namespace {

// Mixes the first prefixLength characters, accents folded and ASCII letters
// lowered, so the hash ignores what the name comparison ignores. The empty
// name hashes to 1.
uint32_t Hash(const MString& name, int32_t prefixLength)
{
    uint32_t h = 1;
    const int32_t n = std::min(name.GetLength(), prefixLength);
    for (int32_t i = 0; i < n; ++i)
        h ^= uint32_t(MStripAccent(name.GetChar(i)).ToLowerAscii().Code() & 0xFF) * uint32_t(i + 5);
    return h;
}

} // namespace

MString MEnumNameTable::GetName(int32_t value) const
{
    const char* name = names_[value];
    return MString::FromLiteral(name ? name : "");
}

int32_t MEnumNameTable::Find(const MString& name) const
{
    EnsureBuilt();
    const uint32_t end = uint32_t(count_);
    if (end == 0)
        return -1;
    for (uint32_t slot = Hash(name, hashedPrefixLength_) % end; slot != end; slot = chains_[slot]) {
        const int32_t index = int32_t(heads_[slot]);
        if (GetName(index) == name)
            return index;
    }
    return -1;
}

int32_t MEnumNameTable::GetHashedPrefixLength() const
{
    EnsureBuilt();
    return hashedPrefixLength_;
}

void MEnumNameTable::EnsureBuilt() const
{
    if (IsBuilt())
        return;
    // Two threads may look a name up first at once; one of them builds.
    std::lock_guard<std::mutex> lock(buildLock_);
    if (!IsBuilt()) {
        Build();
        built_.store(true, std::memory_order_release);
    }
}

// Chooses the prefix length that spreads the names best over count_ buckets,
// then gives every name one slot reachable from its bucket's slot.
void MEnumNameTable::Build() const
{
    const size_t n = size_t(std::max(count_, 0));
    std::vector<MString> names;
    int32_t longest = 0;
    for (size_t i = 0; i < n; ++i) {
        names.push_back(GetName(int32_t(i)));
        longest = std::max(longest, names.back().GetLength());
    }

    std::vector<uint32_t> buckets(n);
    std::vector<int32_t> counts(n);
    const auto hashAll = [&](int32_t prefixLength) {
        std::fill(counts.begin(), counts.end(), 0);
        for (size_t i = 0; i < n; ++i) {
            buckets[i] = Hash(names[i], prefixLength) % uint32_t(n);
            ++counts[buckets[i]];
        }
    };

    // Score of a length: the largest bucket times the collisions. A short length
    // wins ties; the first one that leaves no bucket with three names is taken.
    int64_t best = 0x7fffffff;
    int32_t bestLength = 1;
    bool stopped = false;
    for (int32_t length = 1; length <= longest && !stopped; ++length) {
        hashAll(length);
        int64_t worst = 0, collisions = 0;
        for (int32_t c : counts) {
            worst = std::max<int64_t>(worst, c);
            collisions += std::max(0, c - 1);
        }
        const int64_t score = worst * collisions;
        if (length + score < best) {
            bestLength = length;
            best = length / 4 + score;
            stopped = worst < 3;
        }
    }
    if (!stopped)
        hashAll(bestLength);
    hashedPrefixLength_ = bestLength;

    // First the names that find their own bucket's slot free, then the others in
    // free slots linked right after their bucket's slot.
    heads_ = std::make_unique<uint32_t[]>(n);
    chains_ = std::make_unique<uint32_t[]>(n);
    std::fill(chains_.get(), chains_.get() + n, uint32_t(n));
    std::vector<bool> taken(n, false);
    std::vector<uint32_t> rest;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t bucket = buckets[i];
        if (taken[bucket]) {
            rest.push_back(i);
        } else {
            heads_[bucket] = i;
            taken[bucket] = true;
        }
    }
    uint32_t free = 0;
    for (uint32_t i : rest) {
        while (taken[free])
            ++free;
        const uint32_t bucket = buckets[i];
        chains_[free] = chains_[bucket];
        chains_[bucket] = free;
        heads_[free] = i;
        taken[free] = true;
    }
}
