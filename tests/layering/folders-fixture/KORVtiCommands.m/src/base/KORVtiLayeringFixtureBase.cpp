// The commands' base reaching up into a family of commands: the layering check must refuse it.
#include "connection/KORVtiLayeringFixtureConnection.h"
