// SAFEARRAY creation, element access with ownership of BSTRs, variants and interfaces, locking and copying.
#include "WinSafeArray.h"

#include "WinDetail.h"

#include <cstdlib>
#include <cstring>
#include <limits>

using namespace kor::win::detail;

namespace {

// Builds arrays of one or more dimensions over a single zeroed block and moves elements in and out
// by copying them. Bounds and element type live in the descriptor; LinearIndex turns a set of
// indices into a position and ElementAt turns that into an address. CopyElementIn and
// ReleaseElement hold the ownership rules per type, so putting, getting, copying and destroying
// agree on who frees what. The lock count does one thing here: while it is above zero,
// SafeArrayDestroy refuses to free the array.
USHORT FeaturesOf(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR: return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_VARIANT: return FADF_VARIANT | FADF_HAVEVARTYPE;
    case VT_UNKNOWN: return FADF_UNKNOWN | FADF_HAVEVARTYPE;
    case VT_DISPATCH: return FADF_DISPATCH | FADF_HAVEVARTYPE;
    default: return FADF_HAVEVARTYPE;
  }
}

// The product of the dimension sizes, so one empty dimension makes it 0 and loops over the
// elements do nothing.
std::size_t ElementCount(const SAFEARRAY& psa) {
  std::size_t count = 1;
  for (const auto& b : psa.rgsabound) count *= b.cElements;
  return count;
}

void* ElementAt(const SAFEARRAY& psa, std::size_t index) {
  return static_cast<BYTE*>(psa.pvData) + index * psa.cbElements;
}

// The linear index of `indices` (dimension order), or nothing outside the bounds.
bool LinearIndex(const SAFEARRAY& psa, const LONG* indices, std::size_t& out) {
  // The first dimension varies fastest. With sizes 3 and 4 and lower bounds 0, indices 2 and 1
  // give 2 + 1 * 3 = 5.
  std::size_t index = 0, stride = 1;
  for (std::size_t d = 0; d < psa.rgsabound.size(); ++d) {
    const auto& b = psa.rgsabound[d];
    // The subtraction is done in 64 bits because an index far from a negative lower bound can
    // overflow a LONG.
    const LONGLONG offset = LONGLONG(indices[d]) - b.lLbound;
    if (offset < 0 || offset >= LONGLONG(b.cElements)) return false;
    index += std::size_t(offset) * stride;
    stride *= b.cElements;
  }
  out = index;
  return true;
}

// Gives up what the slot owns but leaves old pointers in it for strings and interfaces, so the
// caller must overwrite or free the slot next.
void ReleaseElement(VARTYPE vt, void* slot) {
  switch (vt) {
    case VT_BSTR: SysFreeString(*static_cast<BSTR*>(slot)); break;
    case VT_VARIANT: VariantClear(static_cast<VARIANT*>(slot)); break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (auto* p = *static_cast<IUnknown**>(slot)) p->Release();
      break;
    default: break;
  }
}

// Copies one element from `source` (given as PutElement takes it) into an empty `slot`.
HRESULT CopyElementIn(VARTYPE vt, std::size_t size, void* slot, const void* source) {
  switch (vt) {
    case VT_BSTR: {
      BSTR text = static_cast<BSTR>(const_cast<void*>(source));
      // The length is passed along so that a text with NULs inside is copied whole. A null string
      // stays null and is not an error.
      BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
      if (text && !copy) return E_OUTOFMEMORY;
      *static_cast<BSTR*>(slot) = copy;
      return S_OK;
    }
    case VT_VARIANT:
      if (!source) return E_INVALIDARG;
      // VariantCopy frees what its target held, and the slot may be raw memory, so it has to be
      // made an empty variant first.
      VariantInit(static_cast<VARIANT*>(slot));
      return VariantCopy(static_cast<VARIANT*>(slot), static_cast<const VARIANT*>(source));
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      auto* p = static_cast<IUnknown*>(const_cast<void*>(source));
      if (p) p->AddRef();
      *static_cast<IUnknown**>(slot) = p;
      return S_OK;
    }
    default:
      if (!source) return E_INVALIDARG;
      std::memcpy(slot, source, size);
      return S_OK;
  }
}

// What PutElement takes for an element stored in `slot`: the value itself for pointers, else its address.
const void* ElementSource(VARTYPE vt, const void* slot) {
  if (vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH) return *static_cast<void* const*>(slot);
  return slot;
}

// Countdowns of the test hook; -1 is off.
int createFault = -1;
int putFault = -1;

// True when the countdown has run out now (and switches it off).
bool FaultDue(int& countdown) {
  // A countdown of 2 lets two calls pass and fails the third, which leaves it at -1, so a fault
  // happens once per setting.
  if (countdown < 0) return false;
  if (countdown-- > 0) return false;
  return true;
}

}  // namespace

void KORSetSafeArrayFaults(int creations, int puts) {
  createFault = creations;
  putFault = puts;
}

// Returns null for bad arguments as well as for lack of memory. A type for which StorageSize gives
// 0 is refused.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds) {
  if (FaultDue(createFault)) return nullptr;
  const std::size_t size = StorageSize(vt);
  if (size == 0 || cDims == 0 || cDims > 64 || !bounds) return nullptr;
  std::size_t count = 1;
  for (UINT d = 0; d < cDims; ++d) {
    // Dividing instead of multiplying keeps the test itself from overflowing, and it guarantees
    // that count times size fits the address range. Empty dimensions are skipped to avoid dividing
    // by zero.
    if (bounds[d].cElements && count > std::numeric_limits<std::size_t>::max() / size / bounds[d].cElements)
      return nullptr;
    count *= bounds[d].cElements;
  }
  auto* psa = new SAFEARRAY;
  psa->cDims = static_cast<USHORT>(cDims);
  psa->fFeatures = FeaturesOf(vt);
  psa->cbElements = static_cast<ULONG>(size);
  psa->rgsabound.assign(bounds, bounds + cDims);
  psa->vt = vt;
  // Zeroed elements are valid: null BSTRs and interfaces, VT_EMPTY variants.
  psa->pvData = std::calloc(count ? count : 1, size);
  if (!psa->pvData) {
    delete psa;
    return nullptr;
  }
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
  const SAFEARRAYBOUND bound{count, lowerBound};
  return SafeArrayCreate(vt, 1, &bound);
}

// A locked array is left untouched and still belongs to the caller, who has to unlock it and call
// again. A null array counts as destroyed.
HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  const std::size_t count = ElementCount(*psa);
  for (std::size_t i = 0; i < count; ++i) ReleaseElement(psa->vt, ElementAt(*psa, i));
  std::free(psa->pvData);
  delete psa;
  return S_OK;
}

// Copies strings and variants and adds a reference to interfaces, so both arrays can be destroyed
// independently. New elements start as zeros, so a copy that stops halfway holds finished elements
// and empty ones, which can be released alike.
HRESULT SafeArrayCopy(const SAFEARRAY* psa, SAFEARRAY** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!psa) return S_OK;
  KORSafeArray copy(SafeArrayCreate(psa->vt, psa->cDims, psa->rgsabound.data()));
  if (!copy) return E_OUTOFMEMORY;
  const std::size_t count = ElementCount(*psa);
  for (std::size_t i = 0; i < count; ++i) {
    HRESULT hr = CopyElementIn(psa->vt, psa->cbElements, ElementAt(*copy.Get(), i),
                               ElementSource(psa->vt, ElementAt(*psa, i)));
    if (FAILED(hr)) return hr;
  }
  *out = copy.Detach();
  return S_OK;
}

UINT SafeArrayGetDim(const SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(const SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(const SAFEARRAY* psa, VARTYPE* vt) {
  if (!psa || !vt) return E_INVALIDARG;
  *vt = psa->vt;
  return S_OK;
}

HRESULT SafeArrayGetLBound(const SAFEARRAY* psa, UINT nDim, LONG* bound) {
  if (!psa || !bound) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *bound = psa->rgsabound[nDim - 1].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* psa, UINT nDim, LONG* bound) {
  if (!psa || !bound) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  // An empty dimension gives one less than its lower bound, such as -1 for lower bound 0, so a
  // loop from lower to upper bound runs zero times.
  const auto& b = psa->rgsabound[nDim - 1];
  *bound = static_cast<LONG>(LONGLONG(b.lLbound) + LONGLONG(b.cElements) - 1);
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, void* element) {
  if (!psa || !indices) return E_INVALIDARG;
  std::size_t index = 0;
  // Checked before the fault hook, so a call with bad indices does not use up a countdown step.
  if (!LinearIndex(*psa, indices, index)) return DISP_E_BADINDEX;
  if (FaultDue(putFault)) return E_OUTOFMEMORY;
  // Copy aside first so that a failed copy leaves the old element in place.
  alignas(VARIANT) BYTE fresh[sizeof(VARIANT)];
  if (HRESULT hr = CopyElementIn(psa->vt, psa->cbElements, fresh, element); FAILED(hr)) return hr;
  void* slot = ElementAt(*psa, index);
  // The old element is released after the new one has been copied, so putting back the very
  // pointer that is stored there works.
  ReleaseElement(psa->vt, slot);
  // The bytes move ownership from fresh to the slot, so fresh must not be released afterwards.
  std::memcpy(slot, fresh, psa->cbElements);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* element) {
  if (!psa || !indices || !element) return E_INVALIDARG;
  std::size_t index = 0;
  if (!LinearIndex(*psa, indices, index)) return DISP_E_BADINDEX;
  const void* slot = ElementAt(*psa, index);
  // The caller's variant is initialised; VariantCopy frees what it held.
  if (psa->vt == VT_VARIANT) return VariantCopy(static_cast<VARIANT*>(element), static_cast<const VARIANT*>(slot));
  // The target is overwritten without being released, and the caller then owns the string or the
  // interface reference it gets.
  return CopyElementIn(psa->vt, psa->cbElements, element, ElementSource(psa->vt, slot));
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // Refusing here keeps the unsigned count from wrapping round, which would leave the array locked
  // for good.
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

// Hands out the element block itself, not a copy, and holds a lock until SafeArrayUnaccessData, so
// the pointer cannot be freed by SafeArrayDestroy meanwhile.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
  if (!psa || !data) return E_INVALIDARG;
  SafeArrayLock(psa);
  *data = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }
