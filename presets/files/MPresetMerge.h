#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

class MXMLItem;

// Sets "ExchangeIndex" to the value on every preset of the tree (all) or on
// those that have none yet; gives how many it set.
int32_t RenumberExchangeIndex(MXMLItem& tree, bool all, const MString& value);

// Merges the source tree's presets and folders into the target: a preset the
// target lacks is appended, one it has is left (or, with replace, overwritten),
// a missing folder is copied whole and a present one merged into. Every preset
// added or overwritten gets the exchange index and is counted. A preset
// without "name" or a folder without "Name" throws, leaving what was merged
// so far in the target.
int32_t MergePresets(MXMLItem& target, MXMLItem& source, int32_t exchangeIndex, bool replace);
