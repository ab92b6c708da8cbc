// The host's access to process environment variables, where set-but-empty is distinct from unset.
#pragma once

#include "KORListVal.h"
#include "KORUnicodeString.h"

// The value, or null when the variable is unset ("" when it is set and empty). The pointer stays valid
// until the variable is put again.
const char* KORGetEnv(const char* name);
// "NAME=value" sets NAME; "NAME=" sets it to the empty value. 0 on success, -1 when the text has no '=' or
// no name (nothing is changed then).
int KORPutEnv(const char* assignment);
// Removes NAME from the environment; 0 on success, -1 on an invalid name.
int KORUnsetEnv(const char* name);
// The ':'-separated folders of a path-list variable, empty entries dropped; empty when unset.
KORListValKORUnicodeString KORGetEnvPathList(const char* name);
