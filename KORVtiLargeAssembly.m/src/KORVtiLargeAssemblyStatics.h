// The static objects of KORVtiLargeAssembly: the texts of WIP messages and of instance changes.
#pragma once

#include "KORUnicodeString.h"
#include "KORVtiStatic.h"

// 53: prefix of names in WIP messages.
extern KORVtiStatic<KORUnicodeString> KORVtiWIPNamePrefix;
// 54-56: kinds of instance change when a WIP is synchronised.
extern KORVtiStatic<KORUnicodeString> KORVtiWIPInstanceDelete;
extern KORVtiStatic<KORUnicodeString> KORVtiWIPInstanceUpdate;
extern KORVtiStatic<KORUnicodeString> KORVtiWIPInstanceAdd;
