// A header of a family of commands, for the layering check's own test.
#pragma once
