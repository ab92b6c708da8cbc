// The dispatch driver: builds the reversed argument block, names the put value, and raises failures as
// KORAutomationError.
#include "WinDispatchDriver.h"

#include "WinCom.h"
#include "WinText.h"

#include <cstdio>
#include <string>

namespace {

// Calls automation objects through IDispatch. The free function turns arguments in natural order
// into the reversed block that Invoke expects and returns the raw status; the driver's Invoke
// builds on it and raises failures as KORAutomationError. A member that raised an exception is
// reported with the text of its record, other failures with the member id and, if known, the
// argument position. Creating an object returns an HRESULT instead.
[[noreturn]] void ThrowFailure(HRESULT hr, DISPID id, UINT argError, bool hasArgError) {
  std::string text = "dispatch member " + std::to_string(id) + " failed";
  if (hasArgError) text += " at argument position " + std::to_string(argError);
  throw KORAutomationError(hr, KORWinUtf8ToUtf16(text));
}

// The exception record's content as the thrower left it; the record's BSTRs are freed on every path.
[[noreturn]] void ThrowException(EXCEPINFO& info) {
  // A server may postpone filling the record, so its callback has to run before the strings are
  // taken.
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  KORBstr source, description, help;
  source.Attach(info.bstrSource);
  description.Attach(info.bstrDescription);
  help.Attach(info.bstrHelpFile);
  info.bstrSource = info.bstrDescription = info.bstrHelpFile = nullptr;
  // The error must carry a failure code even when the record's scode is not one.
  const HRESULT code = FAILED(info.scode) ? info.scode : E_FAIL;
  throw KORAutomationError(code, std::u16string(description.View()), std::u16string(source.View()));
}

}  // namespace

HRESULT KORDispatchDriver::CreateDispatch(REFCLSID clsid) {
  KORComPtr<IDispatch> object;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(object.Out()));
  // Assigned only on success, so a failed creation keeps the object held before.
  if (SUCCEEDED(hr)) _object = std::move(object);
  return hr;
}

HRESULT KORDispatchDriver::CreateDispatch(std::u16string_view progId) {
  CLSID clsid;
  const std::u16string id(progId);
  if (HRESULT hr = CLSIDFromProgID(id.c_str(), &clsid); FAILED(hr)) return hr;
  return CreateDispatch(clsid);
}

HRESULT KORDispatchInvoke(IDispatch* object, DISPID id, WORD flags, std::span<const KORVariant> args,
                          KORVariant* result, EXCEPINFO* exception, UINT* argError) {
  if (!object) return E_POINTER;
  // Bitwise views of the caller's values, last argument first; the callee copies what it keeps.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  // A put passes its value as a named argument. putId names rgvarg[0], which after the reversal is
  // the caller's last argument: (index, value) is sent as value, index.
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, exception, argError);
}

KORVariant KORDispatchDriver::Invoke(DISPID id, WORD flags, std::span<const KORVariant> args) const {
  if (!_object) throw KORAutomationError(E_POINTER, u"no automation object");
  KORVariant result;
  EXCEPINFO info;
  // Marks that the callee reported no position, since zero is a valid one. Positions count in the
  // reversed block: the first of three arguments is 2.
  UINT argError = ~0u;
  const HRESULT hr = KORDispatchInvoke(_object.Get(), id, flags, args, &result, &info, &argError);
  // Has to come before the clearing below, which would free the strings the error is built from.
  if (hr == DISP_E_EXCEPTION) ThrowException(info);
  KORClearExcepInfo(&info);
  if (FAILED(hr)) ThrowFailure(hr, id, argError, argError != ~0u);
  return result;
}

DISPID KORDispatchDriver::GetIDOfName(std::u16string_view name) const {
  if (!_object) throw KORAutomationError(E_POINTER, u"no automation object");
  // The call needs a writable, null-terminated string, which a view does not provide.
  std::u16string text(name);
  LPOLESTR names[] = {text.data()};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = _object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) throw KORAutomationError(hr, u"unknown member name " + text);
  return id;
}
