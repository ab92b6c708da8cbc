// VARIANT: the self-describing value of the automation boundary, its life-cycle functions and the owning KORVariant.
#pragma once

#include "WinBstr.h"
#include "WinComPtr.h"
#include "WinHResult.h"

#include <string>
#include <string_view>

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
using SCODE = LONG;
using LONGLONG = std::int64_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

// Status codes of the automation functions.
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000Fu);

// Flags of VariantChangeType.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;  // do not read the default property of an object
constexpr USHORT VARIANT_ALPHABOOL = 0x02;    // Booleans become "True"/"False" rather than "-1"/"0"

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    USHORT uiVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    LONGLONG* pllVal;
    float* pfltVal;
    double* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
  };
};

using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
// Frees what the variant owns (BSTR, array, interface reference) and leaves it VT_EMPTY. A by-reference
// variant owns nothing. DISP_E_BADVARTYPE, and nothing touched, for a type it cannot hold.
HRESULT VariantClear(VARIANT* v);
// Clears `dest`, then copies: BSTRs and arrays deeply, interfaces with AddRef, by-reference variants as the
// reference itself. An array whose elements differ from the variant's type is refused (DISP_E_BADVARTYPE).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy but a by-reference source is copied as the value it points at.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// Coerces `src` to `vt` into `dest` (which may be `src`): numbers, Booleans, dates and texts into each other,
// EMPTY into zero or "", objects by their default property (DISPID_VALUE) unless VARIANT_NOVALUEPROP, and
// interfaces into each other by QueryInterface. DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW leave `dest` unchanged.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

// Owns one VARIANT. Being a VARIANT, its address passes wherever a VARIANT* is asked.
class KORVariant : public VARIANT {
 public:
  KORVariant() { VariantInit(this); }
  KORVariant(SHORT value);
  KORVariant(LONG value);
  KORVariant(double value);
  KORVariant(bool value);
  KORVariant(std::u16string_view text);
  KORVariant(const OLECHAR* text);
  KORVariant(const KORBstr& text);
  // Adds a reference; the variant releases it.
  KORVariant(IDispatch* object);
  KORVariant(IUnknown* object);
  // Text must be UTF-16; pointers must not quietly become Booleans.
  KORVariant(const char*) = delete;
  KORVariant(const void*) = delete;

  static KORVariant Null();
  static KORVariant Date(DATE value);
  static KORVariant Error(SCODE code);
  // The usual stand-in for an omitted optional argument.
  static KORVariant Missing() { return Error(DISP_E_PARAMNOTFOUND); }
  // Takes ownership of the array; throws DISP_E_BADVARTYPE (the array freed) when its elements are of
  // another type than `elementType`.
  static KORVariant Array(SAFEARRAY* array, VARTYPE elementType);

  KORVariant(const KORVariant& other);
  explicit KORVariant(const VARIANT& other);
  KORVariant(KORVariant&& other) noexcept;
  KORVariant& operator=(const KORVariant& other);
  KORVariant& operator=(KORVariant&& other) noexcept;
  ~KORVariant() { VariantClear(this); }

  void Clear() { VariantClear(this); }
  // Takes over `source`'s content, leaving it VT_EMPTY.
  void Attach(VARIANT& source);
  // Hands the content to `dest` (cleared first), leaving this VT_EMPTY.
  HRESULT Detach(VARIANT* dest);
  // Frees the content and gives the slot to a callee filling an [out] VARIANT*.
  VARIANT* Out();
  HRESULT ChangeType(VARTYPE vt, USHORT flags = 0) { return VariantChangeType(this, this, flags, vt); }

  VARTYPE Type() const { return vt; }
  bool IsEmpty() const { return vt == VT_EMPTY; }
  bool IsNull() const { return vt == VT_NULL; }

  // Coerced reads; each throws KORAutomationError with the coercion's status when the value does not convert.
  SHORT ToShort() const;
  LONG ToLong() const;
  double ToDouble() const;
  bool ToBool() const;
  KORBstr ToBstr() const;
  std::u16string ToString() const;
  // Null when the value is EMPTY or NULL; otherwise the object (an unknown is asked for IDispatch).
  KORComPtr<IDispatch> ToDispatch() const;

 private:
  KORVariant Coerced(VARTYPE type) const;
};
