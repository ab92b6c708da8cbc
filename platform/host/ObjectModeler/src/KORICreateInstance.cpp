// Identity of KORICreateInstance.
#include "KORICreateInstance.h"

KORImplementInterface(KORICreateInstance, "{074DCFB3-EBFC-4F85-A36E-A79CE6483DBB}", KORBaseUnknown,
                      "KORObjectModeler")
