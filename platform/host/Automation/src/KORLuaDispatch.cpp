// The script bridge: automation objects as Lua userdata, calls by name through GetIDsOfNames and Invoke, and
// the conversion of values between VARIANTs and Lua.
//
// Lua reports errors by longjmp, which skips C++ destructors: every function here does its C++ work in an
// inner scope that pushes its results (or the error value) and only raises once that scope has closed.
#include "KORLuaDispatch.h"

#include "KORUnicodeString.h"
#include "WinAutomationError.h"
#include "WinCom.h"
#include "WinSafeArray.h"
#include "WinStatusText.h"

#include <lua.hpp>

#include <cstdio>
#include <exception>
#include <vector>

namespace {

const char* const kObjectMeta = "KORAutomation.Object";
const char* const kErrorMeta = "KORAutomation.Error";
const char* const kOutKey = "KORAutomation.out";
// Arrays and tables nest; deeper than this is taken for a table that contains itself.
constexpr int kMaxDepth = 32;

// A Lua value holding one automation object: its IUnknown and, when it has one, its IDispatch.
struct LuaObject {
  IUnknown* unknown;
  IDispatch* dispatch;
};

std::string Utf8(BSTR text) { return KORUnicodeString::BuildFromBSTR(text).ToUTF8(); }

std::string Hex(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

LuaObject* ToLuaObject(lua_State* L, int index) {
  return static_cast<LuaObject*>(luaL_testudata(L, index, kObjectMeta));
}

bool IsOut(lua_State* L, int index) {
  index = lua_absindex(L, index);
  lua_getfield(L, LUA_REGISTRYINDEX, kOutKey);
  const bool out = lua_rawequal(L, index, -1);
  lua_pop(L, 1);
  return out;
}

// Pushes the error value of a failed call: a table with `code`, `member`, `description` and `message`,
// whose message starts with the script position that made the call.
void PushError(lua_State* L, HRESULT code, const std::string& what, const std::string& description) {
  luaL_where(L, 1);
  std::string message = lua_tostring(L, -1);
  lua_pop(L, 1);
  std::string text = description.empty() ? KORStatusText(code) : description;
  if (text.empty()) text = "automation failure";
  message += what.empty() ? text : what + ": " + text;
  message += " (" + Hex(code) + ")";

  lua_createtable(L, 0, 4);
  lua_pushinteger(L, static_cast<lua_Integer>(static_cast<std::uint32_t>(code)));
  lua_setfield(L, -2, "code");
  lua_pushstring(L, what.c_str());
  lua_setfield(L, -2, "member");
  lua_pushstring(L, text.c_str());
  lua_setfield(L, -2, "description");
  lua_pushstring(L, message.c_str());
  lua_setfield(L, -2, "message");
  luaL_setmetatable(L, kErrorMeta);
}

int ErrorToString(lua_State* L) {
  lua_getfield(L, 1, "message");
  return 1;
}

// ---- values: VARIANT to Lua ----

HRESULT PushValue(lua_State* L, const VARIANT& value, int depth);

// One element of an array as a variant of its own.
HRESULT ArrayElement(SAFEARRAY* array, VARTYPE type, const std::vector<LONG>& indices, KORVariant& element) {
  element.Clear();
  VARIANT raw;
  VariantInit(&raw);
  HRESULT hr = type == VT_VARIANT ? SafeArrayGetElement(array, indices.data(), &raw)
                                  : SafeArrayGetElement(array, indices.data(), &raw.llVal);
  if (FAILED(hr)) return hr;
  if (type != VT_VARIANT) raw.vt = type;
  element.Attach(raw);
  return S_OK;
}

// Dimension `dim` (0-based) of the array as a table from index 1, deeper dimensions as nested tables.
HRESULT PushArrayDimension(lua_State* L, SAFEARRAY* array, VARTYPE type, std::vector<LONG>& indices,
                           UINT dim, int depth) {
  LONG lower = 0, upper = -1;
  if (HRESULT hr = SafeArrayGetLBound(array, dim + 1, &lower); FAILED(hr)) return hr;
  if (HRESULT hr = SafeArrayGetUBound(array, dim + 1, &upper); FAILED(hr)) return hr;
  if (!lua_checkstack(L, 4)) return E_OUTOFMEMORY;
  lua_createtable(L, upper >= lower ? upper - lower + 1 : 0, 0);
  lua_Integer slot = 1;
  KORVariant element;
  for (LONG i = lower; i <= upper; ++i, ++slot) {
    indices[dim] = i;
    HRESULT hr = S_OK;
    if (dim + 1 < indices.size()) {
      hr = PushArrayDimension(L, array, type, indices, dim + 1, depth + 1);
    } else {
      hr = ArrayElement(array, type, indices, element);
      if (SUCCEEDED(hr)) hr = PushValue(L, element, depth + 1);
    }
    if (FAILED(hr)) {
      lua_pop(L, 1);
      return hr;
    }
    lua_rawseti(L, -2, slot);
  }
  return S_OK;
}

HRESULT PushArray(lua_State* L, SAFEARRAY* array, VARTYPE declared, int depth) {
  if (!array) {
    lua_newtable(L);
    return S_OK;
  }
  VARTYPE type = declared;
  if (type == VT_EMPTY && FAILED(SafeArrayGetVartype(array, &type))) return DISP_E_BADVARTYPE;
  const UINT dims = SafeArrayGetDim(array);
  if (dims == 0) return DISP_E_BADVARTYPE;
  std::vector<LONG> indices(dims, 0);
  return PushArrayDimension(L, array, type, indices, 0, depth);
}

HRESULT PushValue(lua_State* L, const VARIANT& value, int depth) {
  if (depth > kMaxDepth) return DISP_E_OVERFLOW;
  if (value.vt & VT_BYREF) {
    KORVariant direct;
    if (HRESULT hr = VariantCopyInd(&direct, &value); FAILED(hr)) return hr;
    return PushValue(L, direct, depth + 1);
  }
  if (value.vt & VT_ARRAY) return PushArray(L, value.parray, value.vt & VT_TYPEMASK, depth);
  if (!lua_checkstack(L, 2)) return E_OUTOFMEMORY;
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL: lua_pushnil(L); return S_OK;
    case VT_I2: lua_pushinteger(L, value.iVal); return S_OK;
    case VT_I4: lua_pushinteger(L, value.lVal); return S_OK;
    case VT_INT: lua_pushinteger(L, value.intVal); return S_OK;
    case VT_UI1: lua_pushinteger(L, value.bVal); return S_OK;
    case VT_UI2: lua_pushinteger(L, value.uiVal); return S_OK;
    case VT_UI4: lua_pushinteger(L, value.ulVal); return S_OK;
    case VT_UINT: lua_pushinteger(L, value.uintVal); return S_OK;
    case VT_I8: lua_pushinteger(L, value.llVal); return S_OK;
    case VT_R4: lua_pushnumber(L, value.fltVal); return S_OK;
    case VT_R8: lua_pushnumber(L, value.dblVal); return S_OK;
    case VT_DATE: lua_pushnumber(L, value.date); return S_OK;
    case VT_BOOL: lua_pushboolean(L, value.boolVal != VARIANT_FALSE); return S_OK;
    case VT_BSTR: {
      const std::string text = Utf8(value.bstrVal);
      lua_pushlstring(L, text.data(), text.size());
      return S_OK;
    }
    case VT_ERROR:
      // An omitted argument reads as nothing; any other error value as its code.
      if (value.scode == DISP_E_PARAMNOTFOUND)
        lua_pushnil(L);
      else
        lua_pushinteger(L, static_cast<lua_Integer>(static_cast<std::uint32_t>(value.scode)));
      return S_OK;
    case VT_DISPATCH: KORLuaPushObject(L, value.pdispVal); return S_OK;
    case VT_UNKNOWN: KORLuaPushObject(L, value.punkVal); return S_OK;
    default: return DISP_E_BADVARTYPE;
  }
}

// ---- values: Lua to VARIANT ----

HRESULT ToValue(lua_State* L, int index, VARIANT* out, std::string* why, int depth);

HRESULT TableToArray(lua_State* L, int index, VARIANT* out, std::string* why, int depth) {
  if (depth > kMaxDepth) {
    if (why) *why = "tables nest too deep (a table that holds itself?)";
    return DISP_E_TYPEMISMATCH;
  }
  if (!lua_checkstack(L, 4)) return E_OUTOFMEMORY;
  const lua_Unsigned length = lua_rawlen(L, index);
  // Only a sequence has a place in an array: every key an integer from 1 to its length.
  lua_Unsigned keys = 0;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    lua_pop(L, 1);
    ++keys;
    lua_Integer key = 0;
    if (!lua_isinteger(L, -1) || (key = lua_tointeger(L, -1)) < 1 || static_cast<lua_Unsigned>(key) > length) {
      lua_pop(L, 1);
      if (why) *why = "only sequences (keys 1 to n) pass as arrays";
      return DISP_E_TYPEMISMATCH;
    }
  }
  if (keys != length || length > 0x7FFFFFFF) {
    if (why) *why = "only sequences (keys 1 to n) pass as arrays";
    return DISP_E_TYPEMISMATCH;
  }
  KORSafeArray array(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(length)));
  if (!array) return E_OUTOFMEMORY;
  for (lua_Unsigned i = 1; i <= length; ++i) {
    KORVariant element;
    lua_rawgeti(L, index, static_cast<lua_Integer>(i));
    HRESULT hr = ToValue(L, -1, element.Out(), why, depth + 1);
    lua_pop(L, 1);
    if (FAILED(hr)) return hr;
    const LONG position = static_cast<LONG>(i - 1);
    if (hr = SafeArrayPutElement(array.Get(), &position, static_cast<VARIANT*>(&element)); FAILED(hr)) return hr;
  }
  VariantClear(out);
  out->vt = VT_ARRAY | VT_VARIANT;
  out->parray = array.Detach();
  return S_OK;
}

HRESULT ToValue(lua_State* L, int index, VARIANT* out, std::string* why, int depth) {
  index = lua_absindex(L, index);
  VariantClear(out);
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL: return S_OK;
    case LUA_TBOOLEAN:
      out->vt = VT_BOOL;
      out->boolVal = lua_toboolean(L, index) ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) {
        const lua_Integer n = lua_tointeger(L, index);
        if (n >= INT32_MIN && n <= INT32_MAX) {
          out->vt = VT_I4;
          out->lVal = static_cast<LONG>(n);
        } else {
          out->vt = VT_I8;
          out->llVal = n;
        }
      } else {
        out->vt = VT_R8;
        out->dblVal = lua_tonumber(L, index);
      }
      return S_OK;
    case LUA_TSTRING: {
      std::size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      BSTR bstr = KORUnicodeString::FromUTF8(std::string_view(text, length)).ConvertToBSTR();
      if (!bstr) return E_OUTOFMEMORY;
      out->vt = VT_BSTR;
      out->bstrVal = bstr;
      return S_OK;
    }
    case LUA_TUSERDATA:
      if (LuaObject* object = ToLuaObject(L, index)) {
        if (!object->unknown) {
          if (why) *why = "the object was already released";
          return DISP_E_TYPEMISMATCH;
        }
        if (object->dispatch) {
          out->vt = VT_DISPATCH;
          out->pdispVal = object->dispatch;
          object->dispatch->AddRef();
        } else {
          out->vt = VT_UNKNOWN;
          out->punkVal = object->unknown;
          object->unknown->AddRef();
        }
        return S_OK;
      }
      break;
    case LUA_TTABLE:
      if (IsOut(L, index)) {
        if (why) *why = "automation.out stands only as an argument of a method call";
        return DISP_E_TYPEMISMATCH;
      }
      return TableToArray(L, index, out, why, depth);
    default: break;
  }
  if (why) *why = std::string("a ") + luaL_typename(L, index) + " has no automation form";
  return DISP_E_TYPEMISMATCH;
}

// ---- calls ----

struct CallFailure {
  HRESULT code = S_OK;
  std::string description;
};

// Invokes a member with its arguments in natural order. Arguments that are out-slots are passed by reference
// to a variant the callee fills; `outs` receives them in order.
CallFailure Invoke(IDispatch* object, DISPID id, WORD flags, std::vector<KORVariant>& args,
                   const std::vector<bool>& isOut, bool namedPut, KORVariant& result, std::vector<KORVariant>& outs) {
  CallFailure failure;
  const std::size_t count = args.size();
  std::vector<VARIANT> rgvarg(count);
  for (std::size_t i = 0; i < count; ++i) {
    VARIANT& slot = rgvarg[count - 1 - i];
    if (isOut[i]) {
      VariantInit(&slot);
      slot.vt = VT_BYREF | VT_VARIANT;
      slot.pvarVal = &args[i];
    } else {
      slot = args[i];  // shallow: the argument keeps ownership; the callee only reads it
    }
  }
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  params.rgvarg = count ? rgvarg.data() : nullptr;
  params.cArgs = static_cast<UINT>(count);
  if (namedPut) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  EXCEPINFO exception;
  UINT argError = static_cast<UINT>(-1);
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result.Out(), &exception,
                                    &argError);
  if (hr == DISP_E_EXCEPTION) {
    if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
    failure.code = FAILED(exception.scode) ? exception.scode : E_FAIL;
    if (exception.bstrDescription && SysStringLen(exception.bstrDescription))
      failure.description = Utf8(exception.bstrDescription);
    KORClearExcepInfo(&exception);
    return failure;
  }
  KORClearExcepInfo(&exception);
  if (FAILED(hr)) {
    failure.code = hr;
    if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_OVERFLOW) && argError < count)
      failure.description = "argument " + std::to_string(count - argError) + ": " + KORStatusText(hr);
    return failure;
  }
  for (std::size_t i = 0; i < count; ++i)
    if (isOut[i]) outs.push_back(std::move(args[i]));
  return failure;
}

CallFailure MemberId(IDispatch* object, const std::string& name, DISPID& id) {
  CallFailure failure;
  std::u16string wide = KORUnicodeString::FromUTF8(name).Std();
  LPOLESTR names[] = {wide.data()};
  id = DISPID_UNKNOWN;
  if (HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id); FAILED(hr)) {
    failure.code = hr;
    failure.description = hr == DISP_E_UNKNOWNNAME ? "the object has no member of that name" : "";
  }
  return failure;
}

LuaObject* CheckObject(lua_State* L, int index) {
  return static_cast<LuaObject*>(luaL_checkudata(L, index, kObjectMeta));
}

IDispatch* CheckDispatch(lua_State* L, int index) {
  LuaObject* object = CheckObject(L, index);
  if (!object->dispatch) luaL_error(L, "the object offers no automation members (no IDispatch)");
  return object->dispatch;
}

// Gathers the Lua arguments from `first` to the top. Answers false (with the error pushed) when one does
// not convert.
bool GatherArguments(lua_State* L, int first, const std::string& what, std::vector<KORVariant>& args,
                     std::vector<bool>& isOut) {
  const int top = lua_gettop(L);
  args.reserve(top >= first ? top - first + 1 : 0);
  for (int i = first; i <= top; ++i) {
    args.emplace_back();
    isOut.push_back(IsOut(L, i));
    if (isOut.back()) continue;
    std::string why;
    if (HRESULT hr = ToValue(L, i, args.back().Out(), &why, 0); FAILED(hr)) {
      PushError(L, hr, what, "argument " + std::to_string(i - first + 1) + ": " + why);
      return false;
    }
  }
  return true;
}

// Pushes the result and the out values; answers how many, or -1 with the error pushed.
int PushResults(lua_State* L, const std::string& what, const KORVariant& result, const std::vector<KORVariant>& outs) {
  std::vector<const VARIANT*> values{&result};
  for (const KORVariant& out : outs) values.push_back(&out);
  int pushed = 0;
  for (const VARIANT* value : values) {
    if (HRESULT hr = PushValue(L, *value, 0); FAILED(hr)) {
      lua_pop(L, pushed);
      PushError(L, hr, what, "the value it gave has no Lua form");
      return -1;
    }
    ++pushed;
  }
  return pushed;
}

// The status of the error value on top of the stack.
HRESULT ErrorCode(lua_State* L) {
  lua_getfield(L, -1, "code");
  const auto code = static_cast<HRESULT>(static_cast<std::uint32_t>(lua_tointeger(L, -1)));
  lua_pop(L, 1);
  return code;
}

// Calls member `name` of the object at `objectIndex` with the arguments from `firstArg`; answers the number
// of results pushed, or -1 with the error pushed.
int CallByName(lua_State* L, IDispatch* object, const std::string& name, DISPID id, WORD flags, int firstArg,
               bool namedPut) {
  try {
    std::vector<KORVariant> args;
    std::vector<bool> isOut;
    if (!GatherArguments(L, firstArg, name, args, isOut)) return -1;
    KORVariant result;
    std::vector<KORVariant> outs;
    CallFailure failure = Invoke(object, id, flags, args, isOut, namedPut, result, outs);
    if (FAILED(failure.code)) {
      PushError(L, failure.code, name, failure.description);
      return -1;
    }
    return namedPut ? 0 : PushResults(L, name, result, outs);
  } catch (const std::exception& e) {
    PushError(L, E_FAIL, name, e.what());
    return -1;
  }
}

// The closure of a method: upvalues are the object, its member id and its name.
int MethodCall(lua_State* L) {
  int results = -1;
  try {
    const std::string name = lua_tostring(L, lua_upvalueindex(3));
    LuaObject* self = ToLuaObject(L, lua_upvalueindex(1));
    LuaObject* first = ToLuaObject(L, 1);
    if (!first || first->unknown != self->unknown) {
      PushError(L, E_INVALIDARG, name, "call methods with a colon: object:" + name + "(...)");
    } else {
      const DISPID id = static_cast<DISPID>(lua_tointeger(L, lua_upvalueindex(2)));
      results = CallByName(L, self->dispatch, name, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, 2, false);
    }
  } catch (const std::exception& e) {
    PushError(L, E_OUTOFMEMORY, "", e.what());
  }
  if (results < 0) return lua_error(L);
  return results;
}

// Looks up the member named at index 2 of the object at index 1 and hands its id to `then`, which answers
// the number of results pushed or -1 with the error pushed; raises that error once the C++ work is done.
template <class Then>
int ByName(lua_State* L, Then then) {
  IDispatch* object = CheckDispatch(L, 1);
  if (lua_type(L, 2) != LUA_TSTRING) return luaL_error(L, "automation members are named by text");
  int results = -1;
  try {
    const std::string name = lua_tostring(L, 2);
    DISPID id;
    CallFailure failure = MemberId(object, name, id);
    if (FAILED(failure.code))
      PushError(L, failure.code, name, failure.description);
    else
      results = then(object, name, id);
  } catch (const std::exception& e) {
    PushError(L, E_OUTOFMEMORY, lua_tostring(L, 2), e.what());
  }
  if (results < 0) return lua_error(L);
  return results;
}

// obj.Name: a property read, or the method of that name to call.
int ObjectIndex(lua_State* L) {
  lua_settop(L, 2);
  return ByName(L, [L](IDispatch* object, const std::string& name, DISPID id) {
    // A read without arguments; members that are no such property (methods, indexed properties) answer
    // that they do not match, and become a function to call.
    int results = CallByName(L, object, name, id, DISPATCH_PROPERTYGET, 3, false);
    if (results < 0) {
      const HRESULT code = ErrorCode(L);
      if (code == DISP_E_MEMBERNOTFOUND || code == DISP_E_BADPARAMCOUNT || code == DISP_E_PARAMNOTOPTIONAL ||
          code == DISP_E_PARAMNOTFOUND) {
        lua_pop(L, 1);
        lua_pushvalue(L, 1);
        lua_pushinteger(L, id);
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, MethodCall, 3);
        results = 1;
      }
    }
    return results;
  });
}

// obj.Name = value: a property put (by reference for objects, as a `Set` would).
int ObjectNewIndex(lua_State* L) {
  return ByName(L, [L](IDispatch* object, const std::string& name, DISPID id) {
    const bool byRef = ToLuaObject(L, 3) != nullptr;
    int results = CallByName(L, object, name, id, byRef ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, 3, true);
    // A member without a by-reference put takes the object as a plain value.
    if (results < 0 && byRef && ErrorCode(L) == DISP_E_MEMBERNOTFOUND) {
      lua_pop(L, 1);
      results = CallByName(L, object, name, id, DISPATCH_PROPERTYPUT, 3, true);
    }
    return results;
  });
}

// automation.get(obj, name, index...) and automation.put(obj, name, index..., value): indexed properties.
int IndexedCall(lua_State* L, WORD flags) {
  if (flags != DISPATCH_PROPERTYGET) luaL_checkany(L, 3);
  return ByName(L, [L, flags](IDispatch* object, const std::string& name, DISPID id) {
    return CallByName(L, object, name, id, flags, 3, flags != DISPATCH_PROPERTYGET);
  });
}
int AutomationGet(lua_State* L) { return IndexedCall(L, DISPATCH_PROPERTYGET); }
int AutomationPut(lua_State* L) { return IndexedCall(L, DISPATCH_PROPERTYPUT); }

// The class a ProgID ("Vendor.Application") or a "{CLSID}" names.
HRESULT ClassOf(const std::string& name, CLSID& clsid) {
  const std::u16string wide = KORUnicodeString::FromUTF8(name).Std();
  return name.starts_with("{") ? CLSIDFromString(wide.c_str(), &clsid) : CLSIDFromProgID(wide.c_str(), &clsid);
}

// automation.create(progid) and automation.active(progid): a new object of the class, or the running one.
int CreateOrFind(lua_State* L, bool running) {
  luaL_checkstring(L, 1);
  int results = -1;
  try {
    const std::string name = lua_tostring(L, 1);
    const std::string what = (running ? "automation.active(" : "automation.create(") + name + ")";
    CLSID clsid;
    HRESULT hr = ClassOf(name, clsid);
    KORComPtr<IUnknown> object;
    if (SUCCEEDED(hr)) {
      if (running)
        hr = GetActiveObject(clsid, nullptr, object.Out());
      else
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(object.Out()));
    }
    if (FAILED(hr)) {
      PushError(L, hr, what, "");
    } else if (!object) {
      PushError(L, E_POINTER, what, "no object was given");
    } else {
      KORLuaPushObject(L, object.Get());
      results = 1;
    }
  } catch (const KORAutomationError& e) {
    PushError(L, e.Code(), lua_tostring(L, 1), KORUnicodeString(e.Description()).ToUTF8());
  } catch (const std::exception& e) {
    PushError(L, E_FAIL, lua_tostring(L, 1), e.what());
  }
  if (results < 0) return lua_error(L);
  return results;
}
int AutomationCreate(lua_State* L) { return CreateOrFind(L, false); }
int AutomationActive(lua_State* L) { return CreateOrFind(L, true); }

int AutomationIsObject(lua_State* L) {
  lua_pushboolean(L, ToLuaObject(L, 1) != nullptr);
  return 1;
}

// Identity: two values are the same object when their IUnknown identities are.
IUnknown* Identity(IUnknown* object) {
  KORComPtr<IUnknown> identity = KORComPtr<IUnknown>::Query(object, IID_IUnknown);
  return identity ? identity.Get() : object;
}

int ObjectEqual(lua_State* L) {
  LuaObject* a = ToLuaObject(L, 1);
  LuaObject* b = ToLuaObject(L, 2);
  lua_pushboolean(L, a && b && Identity(a->unknown) == Identity(b->unknown));
  return 1;
}

int ObjectToString(lua_State* L) {
  LuaObject* object = CheckObject(L, 1);
  lua_pushfstring(L, "automation object: %p", static_cast<void*>(Identity(object->unknown)));
  return 1;
}

int ObjectCollect(lua_State* L) {
  LuaObject* object = CheckObject(L, 1);
  if (object->dispatch) object->dispatch->Release();
  if (object->unknown) object->unknown->Release();
  object->dispatch = nullptr;
  object->unknown = nullptr;
  return 0;
}

}  // namespace

void KORLuaOpenAutomation(lua_State* L) {
  if (luaL_newmetatable(L, kObjectMeta)) {
    const luaL_Reg methods[] = {{"__index", ObjectIndex},   {"__newindex", ObjectNewIndex},
                                {"__eq", ObjectEqual},      {"__tostring", ObjectToString},
                                {"__gc", ObjectCollect},    {nullptr, nullptr}};
    luaL_setfuncs(L, methods, 0);
    lua_pushliteral(L, "automation object");
    lua_setfield(L, -2, "__name");
  }
  lua_pop(L, 1);
  if (luaL_newmetatable(L, kErrorMeta)) {
    lua_pushcfunction(L, ErrorToString);
    lua_setfield(L, -2, "__tostring");
  }
  lua_pop(L, 1);

  lua_newtable(L);  // the `out` marker: a table of its own, known by identity
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kOutKey);

  const luaL_Reg functions[] = {{"get", AutomationGet},
                                {"put", AutomationPut},
                                {"isobject", AutomationIsObject},
                                {"create", AutomationCreate},
                                {"active", AutomationActive},
                                {nullptr, nullptr}};
  luaL_newlib(L, functions);
  lua_insert(L, -2);
  lua_setfield(L, -2, "out");
  lua_setglobal(L, "automation");
  // for i, item in automation.items(collection): a collection's Item(1) to Item(Count).
  luaL_dostring(L,
                "function automation.items(collection)\n"
                "  local i, count = 0, collection.Count\n"
                "  return function()\n"
                "    i = i + 1\n"
                "    if i <= count then return i, collection:Item(i) end\n"
                "  end\n"
                "end\n");
}

void KORLuaPushObject(lua_State* L, IUnknown* object) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  auto* holder = static_cast<LuaObject*>(lua_newuserdatauv(L, sizeof(LuaObject), 0));
  holder->unknown = object;
  object->AddRef();
  void* dispatch = nullptr;
  holder->dispatch = SUCCEEDED(object->QueryInterface(IID_IDispatch, &dispatch)) ? static_cast<IDispatch*>(dispatch)
                                                                               : nullptr;
  luaL_setmetatable(L, kObjectMeta);
}

IUnknown* KORLuaToObject(lua_State* L, int index) {
  LuaObject* object = ToLuaObject(L, index);
  return object ? object->unknown : nullptr;
}

HRESULT KORLuaPushVariant(lua_State* L, const VARIANT& value) {
  try {
    return PushValue(L, value, 0);
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

HRESULT KORLuaToVariant(lua_State* L, int index, VARIANT* out, std::string* why) {
  if (!out) return E_POINTER;
  try {
    return ToValue(L, index, out, why, 0);
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

void KORLuaPushAutomationError(lua_State* L, HRESULT code, const std::string& what, const std::string& description) {
  PushError(L, code, what, description);
}
