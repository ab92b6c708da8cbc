// SAFEARRAY: the bounded, typed array of the automation boundary, its functions and the owning KORSafeArray.
#pragma once

#include "WinVariant.h"

#include <utility>
#include <vector>

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

// Made only by SafeArrayCreate*/SafeArrayCopy. Elements lie with the first dimension varying fastest.
struct SAFEARRAY {
  USHORT cDims = 0;
  USHORT fFeatures = 0;
  ULONG cbElements = 0;
  ULONG cLocks = 0;
  void* pvData = nullptr;
  // One per dimension, dimension 1 first (the order given at creation).
  std::vector<SAFEARRAYBOUND> rgsabound;
  VARTYPE vt = VT_EMPTY;
};

// Element types: I2, I4, R4, R8, DATE, BOOL, ERROR, UI1, UI2, UI4, I8, INT, UINT, BSTR, VARIANT, UNKNOWN and
// DISPATCH. Null for any other type, no dimension, or a size beyond memory.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// Frees the elements (BSTRs, variants, interface references) and the array; DISP_E_ARRAYISLOCKED while locked.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayCopy(const SAFEARRAY* psa, SAFEARRAY** out);
UINT SafeArrayGetDim(const SAFEARRAY* psa);
UINT SafeArrayGetElemsize(const SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(const SAFEARRAY* psa, VARTYPE* vt);
// Dimensions count from 1; DISP_E_BADINDEX outside them.
HRESULT SafeArrayGetLBound(const SAFEARRAY* psa, UINT nDim, LONG* bound);
HRESULT SafeArrayGetUBound(const SAFEARRAY* psa, UINT nDim, LONG* bound);
// `indices` holds one index per dimension in dimension order. The element passes as for its type: a BSTR value
// (copied), a VARIANT* (copied), an interface pointer (referenced), otherwise a pointer to the value. Get gives
// the caller a copy it owns. DISP_E_BADINDEX outside the bounds.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, void* element);
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* element);
// Lock counts nest; Unaccess/Unlock without a lock is E_UNEXPECTED.
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

// Test hook for the failure paths of callers: after `creations` more successful creations (SafeArrayCreate*,
// SafeArrayCopy) the next one answers null, and after `puts` more successful SafeArrayPutElement calls the
// next one answers E_OUTOFMEMORY; each fault fires once. -1 (the default) never fails.
void KORSetSafeArrayFaults(int creations, int puts);

// Owns one SAFEARRAY (or none).
class KORSafeArray {
 public:
  KORSafeArray() = default;
  // Takes ownership.
  explicit KORSafeArray(SAFEARRAY* psa) : _psa(psa) {}
  KORSafeArray(const KORSafeArray&) = delete;
  KORSafeArray& operator=(const KORSafeArray&) = delete;
  KORSafeArray(KORSafeArray&& other) noexcept : _psa(std::exchange(other._psa, nullptr)) {}
  KORSafeArray& operator=(KORSafeArray&& other) noexcept {
    if (this != &other) Attach(other.Detach());
    return *this;
  }
  ~KORSafeArray() { SafeArrayDestroy(_psa); }

  void Attach(SAFEARRAY* psa) {
    if (psa == _psa) return;
    SafeArrayDestroy(_psa);
    _psa = psa;
  }
  [[nodiscard]] SAFEARRAY* Detach() { return std::exchange(_psa, nullptr); }
  SAFEARRAY* Get() const { return _psa; }
  explicit operator bool() const { return _psa != nullptr; }

 private:
  SAFEARRAY* _psa = nullptr;
};

// RAII bracket around SafeArrayAccessData/UnaccessData.
class KORSafeArrayData {
 public:
  explicit KORSafeArrayData(SAFEARRAY* psa) : _psa(psa) { _status = SafeArrayAccessData(psa, &_data); }
  KORSafeArrayData(const KORSafeArrayData&) = delete;
  KORSafeArrayData& operator=(const KORSafeArrayData&) = delete;
  ~KORSafeArrayData() {
    if (SUCCEEDED(_status)) SafeArrayUnaccessData(_psa);
  }
  HRESULT Status() const { return _status; }
  template <class T>
  T* As() const {
    return static_cast<T*>(_data);
  }

 private:
  SAFEARRAY* _psa;
  void* _data = nullptr;
  HRESULT _status;
};
