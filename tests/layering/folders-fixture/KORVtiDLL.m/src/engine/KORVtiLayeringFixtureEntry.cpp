// The engine's implementation of a public header, for the layering check's own test.
#include "KORVtiLayeringFixtureEntry.h"
