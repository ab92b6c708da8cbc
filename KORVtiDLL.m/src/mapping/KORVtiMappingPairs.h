// The attributes of a class and its ancestors that the mapping collects for one direction, and the mapping
// trace: what the mapping manager's files share.
#pragma once

#include "KORUnicodeString.h"
#include "WinHResult.h"
#include "mapping/KORVtiMngdMappingClass.h"

#include <utility>
#include <vector>

namespace KORVtiMappingPairs {

// Collected attributes: (mapping data, entry index), in collection order.
using Pairs = std::vector<std::pair<KORVtiMngdMappingClass*, int>>;

// The entries of the class mapping towards the PDM (`toPdm`) or towards the host, the class's own first,
// then its ancestors'; E_FAIL when the mapping data of one of them cannot be had.
HRESULT Collect(const KORUnicodeString& className, bool toPdm, Pairs& pairs);

void Trace(const KORUnicodeString& text);
void Trace(const char* text);

}  // namespace KORVtiMappingPairs
