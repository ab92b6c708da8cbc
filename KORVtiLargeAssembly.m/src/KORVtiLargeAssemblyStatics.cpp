// Slots of KORVtiLargeAssembly's static objects; the registration pass builds them.
#include "KORVtiLargeAssemblyStatics.h"

KORVtiStatic<KORUnicodeString> KORVtiWIPNamePrefix;
KORVtiStatic<KORUnicodeString> KORVtiWIPInstanceDelete;
KORVtiStatic<KORUnicodeString> KORVtiWIPInstanceUpdate;
KORVtiStatic<KORUnicodeString> KORVtiWIPInstanceAdd;
