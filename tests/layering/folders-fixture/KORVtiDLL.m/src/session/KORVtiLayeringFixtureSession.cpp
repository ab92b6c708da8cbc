// The session layer reaching up into the engine, once by its folder and once by a public header the engine
// implements: the layering check must refuse both includes.
#include "engine/KORVtiLayeringFixtureEngine.h"
#include "KORVtiLayeringFixtureEntry.h"
