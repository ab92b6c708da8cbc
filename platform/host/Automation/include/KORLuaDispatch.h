// The script bridge: any IDispatch object as a Lua value, with automation values converted both ways.
#pragma once

#include "WinDispatch.h"
#include "WinVariant.h"

#include <string>

struct lua_State;

// In a script, an automation object reads properties as fields (`doc.Name`), writes them by assignment
// (`doc.Name = "A"`), and calls methods with a colon (`docs:Open(path)`). A method's results are its return
// value (nil when it gives none) followed by the values of the arguments passed as `automation.out`, in order.
// A failure raises an error value whose `code` is the HRESULT and whose text names the script line.
// A field read is an Invoke with DISPATCH_PROPERTYGET and no argument; a member that refuses it (a method,
// an indexed property) reads as a function to call. Objects whose methods answer a property read too would
// run them on a field read: the host's and the stand-ins' objects answer each member by its kind.
//
// Lua values map to VARIANTs so: nil EMPTY, boolean BOOL, integer I4 (I8 beyond 32 bits), float R8, string
// BSTR (UTF-8 to UTF-16), a sequence table an array of VARIANT from index 0, an object its IDispatch (or
// IUnknown). Back: numeric types to integers or floats, dates to numbers, arrays to tables from index 1
// (nested per dimension), objects to Lua objects holding one reference, released when collected.

// Installs the global `automation` table and the metatables of objects; called once per state.
//   automation.out                  passed for an out-parameter
//   automation.get(obj, name, i...) / automation.put(obj, name, i..., value)   indexed properties
//   automation.items(collection)    for i, item in ...: Item(1) to Item(Count)
//   automation.isobject(value)
//   automation.create(progid)       a new object of a registered class (ProgID or "{CLSID}")
//   automation.active(progid)       the running object of that class
void KORLuaOpenAutomation(lua_State* L);

// Pushes an object (a new reference is taken) or nil for null.
void KORLuaPushObject(lua_State* L, IUnknown* object);
// The object at `index`, or null when the value is not an automation object. No reference is added.
IUnknown* KORLuaToObject(lua_State* L, int index);

// Pushes a value; on failure pushes nothing and answers the status (DISP_E_BADVARTYPE for a type that has no
// Lua form).
HRESULT KORLuaPushVariant(lua_State* L, const VARIANT& value);
// Converts the value at `index` into `*out` (cleared first). DISP_E_TYPEMISMATCH for functions, threads and
// tables that are not sequences; `why` then says what was refused.
HRESULT KORLuaToVariant(lua_State* L, int index, VARIANT* out, std::string* why = nullptr);

// Pushes the error value of a failed automation status, as a call through the bridge makes it: `what` names
// the member, `description` may be empty (the status's own text is used). The caller raises it with
// lua_error once its C++ objects are out of scope (Lua unwinds by longjmp).
void KORLuaPushAutomationError(lua_State* L, HRESULT code, const std::string& what, const std::string& description);
