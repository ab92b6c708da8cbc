// A header of the engine's folder, for the layering check's own test.
#pragma once
