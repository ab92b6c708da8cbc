// Catalogue files shared by message and resource catalogues: one "Key = "text";" file per catalogue name.
#pragma once

#include <string>
#include <unordered_map>

#include "KORString.h"
#include "KORUnicodeString.h"

namespace kor::detail {

using CatalogTexts = std::unordered_map<std::string, KORUnicodeString>;

// The texts of "<name><extension>" from the first folder of KORMsgCatalogPath that has it (empty when none),
// read once per process.
const CatalogTexts& CatalogFile(const KORString& name, const char* extension);
void ResetCatalogFiles();

}  // namespace kor::detail
