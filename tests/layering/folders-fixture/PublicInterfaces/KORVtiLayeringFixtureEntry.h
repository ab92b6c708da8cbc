// A public header the engine implements, for the layering check's own test.
#pragma once
