// VARIANT life cycle, copies and coercions, and the owning KORVariant.
#include "WinVariant.h"

#include "WinAutomationError.h"
#include "WinDetail.h"
#include "WinDispatch.h"
#include "WinSafeArray.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

using namespace kor::win::detail;

namespace {

// VT_VARIANT has a storage size but may not stand alone as a type; it is valid just as an array
// element or behind a reference.
bool IsStorableBase(VARTYPE base) { return base != VT_VARIANT && StorageSize(base) != 0; }

// A variant that VariantCopy and VariantClear accept.
bool IsValidType(VARTYPE vt) {
  // The base type is what remains once the array and by-reference bits are masked off. Any further
  // flag bit makes the type invalid.
  const VARTYPE base = vt & VT_TYPEMASK;
  if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
  // VT_EMPTY and VT_NULL pass without flags below, but combined with VT_ARRAY or VT_BYREF they
  // depend on having a storage size.
  if (vt & (VT_ARRAY | VT_BYREF)) return StorageSize(base) != 0;
  return base == VT_EMPTY || base == VT_NULL || IsStorableBase(base);
}

// The value a by-reference variant points at, as a non-owning view.
VARIANT Dereferenced(const VARIANT& src) {
  VARIANT view;
  VariantInit(&view);
  view.vt = src.vt & ~VT_BYREF;
  if (view.vt & VT_ARRAY)
    view.parray = *src.pparray;
  else
    std::memcpy(&view.llVal, src.byref, StorageSize(view.vt));
  return view;
}

// ---- scalar coercion through one intermediate value ----

struct Scalar {
  enum Kind { Empty, Integer, Real, Date, Boolean, Text, Error } kind = Empty;
  LONGLONG integer = 0;
  double real = 0;
  bool boolean = false;
  std::u16string text;
};

// Types without a plain value, such as VT_NULL, arrays, objects and references, yield nullopt,
// which Coerce reports as a type mismatch.
std::optional<Scalar> ScalarOf(const VARIANT& v) {
  Scalar s;
  switch (v.vt) {
    case VT_EMPTY: s.kind = Scalar::Empty; break;
    case VT_I2: s.kind = Scalar::Integer, s.integer = v.iVal; break;
    case VT_I4: s.kind = Scalar::Integer, s.integer = v.lVal; break;
    case VT_INT: s.kind = Scalar::Integer, s.integer = v.intVal; break;
    case VT_UI1: s.kind = Scalar::Integer, s.integer = v.bVal; break;
    case VT_UI2: s.kind = Scalar::Integer, s.integer = v.uiVal; break;
    case VT_UI4: s.kind = Scalar::Integer, s.integer = v.ulVal; break;
    case VT_UINT: s.kind = Scalar::Integer, s.integer = v.uintVal; break;
    case VT_I8: s.kind = Scalar::Integer, s.integer = v.llVal; break;
    case VT_R4: s.kind = Scalar::Real, s.real = v.fltVal; break;
    case VT_R8: s.kind = Scalar::Real, s.real = v.dblVal; break;
    case VT_DATE: s.kind = Scalar::Date, s.real = v.date; break;
    // Any nonzero VARIANT_BOOL counts as true, not just VARIANT_TRUE.
    case VT_BOOL: s.kind = Scalar::Boolean, s.boolean = v.boolVal != 0; break;
    case VT_ERROR: s.kind = Scalar::Error, s.integer = v.scode; break;
    // The length comes from the BSTR's prefix, so embedded null characters survive. A null BSTR
    // becomes an empty text.
    case VT_BSTR: s.kind = Scalar::Text, s.text.assign(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal)); break;
    default: return std::nullopt;
  }
  return s;
}

// Strips blanks and tabs at both ends, then narrows. One character beyond ASCII rejects the whole
// text, so the parsers never see a lossy conversion.
std::optional<std::string> NarrowTrimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  std::string out;
  for (char16_t c : text) {
    if (c > 0x7F) return std::nullopt;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// The whole trimmed text has to be a number: "12 " gives 12, while "12a" and an empty text give
// nullopt. from_chars ignores the locale, so the decimal separator is a point on every machine.
std::optional<double> ParseNumber(std::u16string_view text) {
  auto narrow = NarrowTrimmed(text);
  if (!narrow || narrow->empty()) return std::nullopt;
  std::string_view s = *narrow;
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
LONGLONG DaysFromCivil(LONGLONG y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end. January and February
  // therefore belong to the previous year.
  y -= m <= 2;
  // The adjustment by 399 makes the division round down for negative years, keeping the year
  // within the era in 0 to 399.
  const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year. For 1 January, m + 9 is 10, and (153 * 10 + 2) / 5 gives 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and doe is 135080; 584388 +
  // 135080 - 719468 is 0, as it should be.
  return era * 146097 + LONGLONG(doe) - 719468;
}

// Exact inverse of DaysFromCivil, using the same March-based years and 400-year eras. An input of
// 0 gives era 4, doe 135080, yoe 369 and doy 306, which leads back to 1970-01-01.
void CivilFromDays(LONGLONG z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take the leap days out of doe before dividing, so the last day of a leap year
  // is not counted into the next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the calendar year that follows their March-based one.
  y = static_cast<int>(LONGLONG(yoe) + era * 400 + (m <= 2));
}

// Automation dates count days from 1899-12-30; the fraction is the time of day, also for days before it.
constexpr LONGLONG kDateEpoch = -25569;
// CoerceScalar refuses dates outside these bounds, which keeps the year within the four digits
// that FormatDate prints and ParseDate reads.
constexpr double kMinDate = -657434.0;  // 0100-01-01
// The fraction leaves room for the last second: 23:59:59 is 86399 / 86400, about 0.999988.
constexpr double kMaxDate = 2958465.99999;  // 9999-12-31 end of day

// Truncating toward zero and taking the absolute fraction fits negative dates: -1.5 is day -1 at
// 12:00, so it prints as 1899-12-29 12:00:00.
std::u16string FormatDate(DATE value) {
  double whole = std::trunc(value);
  int seconds = static_cast<int>(std::lround(std::fabs(value - whole) * 86400.0));
  // Rounding can reach a full day: a fraction of 0.999999 gives 86400 seconds. That moves to
  // midnight of the next day instead of printing 24:00:00.
  if (seconds >= 86400) seconds = 0, whole += 1;
  int y;
  unsigned m, d;
  CivilFromDays(static_cast<LONGLONG>(whole) + kDateEpoch, y, m, d);
  char buf[40];
  // Midnight is printed as a date alone, so a time of 00:00:00 does not appear in the text.
  // ParseDate reads both forms back.
  if (seconds == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", y, m, d, seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  return KORWinUtf8ToUtf16(buf);
}

// "YYYY-MM-DD", optionally followed by " HH:MM" or " HH:MM:SS" (or "T" as separator).
std::optional<DATE> ParseDate(std::u16string_view text) {
  auto narrow = NarrowTrimmed(text);
  if (!narrow) return std::nullopt;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, consumed = 0;
  const char* p = narrow->c_str();
  // %n stores how many characters were read and is not counted in the result of sscanf, hence the
  // comparison with 3.
  if (std::sscanf(p, "%4d-%2d-%2d%n", &y, &mo, &d, &consumed) != 3) return std::nullopt;
  p += consumed;
  if (*p == ' ' || *p == 'T') {
    consumed = 0;
    // The pointer steps over the separator, and `consumed` counts from behind it, so the separator
    // is added again when advancing.
    if (std::sscanf(p + 1, "%2d:%2d%n", &h, &mi, &consumed) != 2) return std::nullopt;
    p += 1 + consumed;
    if (*p == ':') {
      consumed = 0;
      if (std::sscanf(p + 1, "%2d%n", &s, &consumed) != 1) return std::nullopt;
      p += 1 + consumed;
    }
  }
  // Trailing characters reject the text, so "2024-01-15x" is not taken for a date.
  if (*p != '\0') return std::nullopt;
  // February has 29 here; the leap year test below removes the 29th in common years.
  static const int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month is checked before it indexes the table; the short-circuit order matters.
  if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > kMonthDays[mo - 1] || (mo == 2 && d == 29 && !leap) ||
      h > 23 || mi > 59 || s > 59)
    return std::nullopt;
  const double days = double(DaysFromCivil(y, unsigned(mo), unsigned(d)) - kDateEpoch);
  const double time = (h * 3600 + mi * 60 + s) / 86400.0;
  // The time moves away from zero on both sides of the epoch, mirroring FormatDate. Noon on
  // 1899-12-29 is therefore -1.5, not -0.5.
  return days >= 0 ? days + time : days - time;
}

std::u16string FormatReal(double value) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? KORWinUtf8ToUtf16(std::string_view(buf, end - buf)) : u"0";
}

struct IntRange {
  LONGLONG min;
  LONGLONG max;
};

// Doubles as the test for an integer target: nullopt sends CoerceScalar on to its other types.
std::optional<IntRange> IntegerRange(VARTYPE vt) {
  switch (vt) {
    case VT_I2: return IntRange{-32768, 32767};
    case VT_I4:
    case VT_INT: return IntRange{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case VT_UI1: return IntRange{0, 255};
    case VT_UI2: return IntRange{0, 65535};
    case VT_UI4:
    case VT_UINT: return IntRange{0, std::numeric_limits<std::uint32_t>::max()};
    case VT_I8: return IntRange{std::numeric_limits<LONGLONG>::min(), std::numeric_limits<LONGLONG>::max()};
    default: return std::nullopt;
  }
}

// The numeric value of a scalar, as integers and reals share it; texts are parsed.
HRESULT NumberOf(const Scalar& s, double& out) {
  switch (s.kind) {
    case Scalar::Empty: out = 0; return S_OK;
    case Scalar::Integer: out = double(s.integer); return S_OK;
    case Scalar::Real:
    case Scalar::Date: out = s.real; return S_OK;
    case Scalar::Boolean: out = s.boolean ? -1 : 0; return S_OK;
    case Scalar::Text: {
      const auto n = ParseNumber(s.text);
      if (!n) return DISP_E_TYPEMISMATCH;
      out = *n;
      return S_OK;
    }
    case Scalar::Error: return DISP_E_TYPEMISMATCH;
  }
  return DISP_E_TYPEMISMATCH;
}

// Fails with DISP_E_OVERFLOW when the value does not fit the target: the text "32768" parses well
// but exceeds the VT_I2 maximum of 32767.
HRESULT IntegerOf(const Scalar& s, const IntRange& range, LONGLONG& out) {
  if (s.kind == Scalar::Integer) {
    // Integers bypass double, which could not hold 64-bit values above 2^53 exactly.
    out = s.integer;
  } else {
    double n = 0;
    if (HRESULT hr = NumberOf(s, n); FAILED(hr)) return hr;
    // 2.5 becomes 2 and 3.5 becomes 4.
    n = std::nearbyint(n);  // halves go to the even neighbour
    // The bounds are -2^63 and 2^63, the upper one excluded because it no longer fits. Written as
    // a negation, the test also catches NaN, for which both comparisons are false; casting such
    // values would be undefined.
    if (!(n >= -9.2233720368547758e18 && n < 9.2233720368547758e18)) return DISP_E_OVERFLOW;
    out = static_cast<LONGLONG>(n);
  }
  return out < range.min || out > range.max ? DISP_E_OVERFLOW : S_OK;
}

// IntegerOf has already checked the range, so the narrowing casts lose nothing. The default branch
// is VT_I8.
void StoreInteger(VARIANT& v, VARTYPE vt, LONGLONG value) {
  v.vt = vt;
  switch (vt) {
    case VT_I2: v.iVal = static_cast<SHORT>(value); break;
    case VT_I4: v.lVal = static_cast<LONG>(value); break;
    case VT_INT: v.intVal = static_cast<INT>(value); break;
    case VT_UI1: v.bVal = static_cast<BYTE>(value); break;
    case VT_UI2: v.uiVal = static_cast<USHORT>(value); break;
    case VT_UI4: v.ulVal = static_cast<ULONG>(value); break;
    case VT_UINT: v.uintVal = static_cast<UINT>(value); break;
    default: v.llVal = value; break;
  }
}

// `out` must own nothing on entry, because its type and value are overwritten without a clear. It
// is written only once the conversion has succeeded.
HRESULT CoerceScalar(const Scalar& s, VARTYPE vt, USHORT flags, VARIANT& out) {
  if (auto range = IntegerRange(vt)) {
    LONGLONG value = 0;
    if (HRESULT hr = IntegerOf(s, *range, value); FAILED(hr)) return hr;
    StoreInteger(out, vt, value);
    return S_OK;
  }
  switch (vt) {
    case VT_R4:
    case VT_R8: {
      double n = 0;
      if (HRESULT hr = NumberOf(s, n); FAILED(hr)) return hr;
      // 1e39 overflows a float and is refused, while infinities and NaN pass through since a float
      // can represent them.
      if (vt == VT_R4 && std::isfinite(n) && std::fabs(n) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      out.vt = vt;
      if (vt == VT_R4)
        out.fltVal = static_cast<float>(n);
      else
        out.dblVal = n;
      return S_OK;
    }
    case VT_DATE: {
      double n = 0;
      // A text is tried as a date first and then as a day count: "2024-01-15" and "45306" both
      // give day 45306.
      if (s.kind == Scalar::Text) {
        const auto date = ParseDate(s.text);
        if (date)
          n = *date;
        else if (HRESULT hr = NumberOf(s, n); FAILED(hr))
          return hr;
      } else if (HRESULT hr = NumberOf(s, n); FAILED(hr)) {
        return hr;
      }
      // The negated test also refuses NaN.
      if (!(n >= kMinDate && n <= kMaxDate)) return DISP_E_OVERFLOW;
      out.vt = VT_DATE;
      out.date = n;
      return S_OK;
    }
    case VT_BOOL: {
      bool value = false;
      // `word` stays empty for non-text values and for text beyond ASCII; the latter then fails in
      // NumberOf as a type mismatch.
      const auto word = s.kind == Scalar::Text ? NarrowTrimmed(s.text) : std::nullopt;
      const std::u16string folded = word ? FoldCase(KORWinUtf8ToUtf16(*word)) : u"";
      if (s.kind == Scalar::Boolean) {
        value = s.boolean;
      } else if (folded == u"true" || folded == u"false") {
        value = folded == u"true";
      } else {
        double n = 0;
        if (HRESULT hr = NumberOf(s, n); FAILED(hr)) return hr;
        // Other texts go by their number, so "0" is false and "-1" is true, but "yes" is a type
        // mismatch.
        value = n != 0;
      }
      out.vt = VT_BOOL;
      out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    case VT_BSTR: {
      std::u16string text;
      switch (s.kind) {
        case Scalar::Empty: break;
        case Scalar::Integer: text = KORWinUtf8ToUtf16(std::to_string(s.integer)); break;
        case Scalar::Real: text = FormatReal(s.real); break;
        case Scalar::Date: text = FormatDate(s.real); break;
        case Scalar::Boolean:
          // Without VARIANT_ALPHABOOL a boolean is written as its number, so true becomes "-1".
          text = (flags & VARIANT_ALPHABOOL) ? (s.boolean ? u"True" : u"False") : (s.boolean ? u"-1" : u"0");
          break;
        case Scalar::Text: text = s.text; break;
        case Scalar::Error: return DISP_E_TYPEMISMATCH;
      }
      BSTR b = SysAllocStringLen(text.data(), UINT(text.size()));
      if (!b) return E_OUTOFMEMORY;
      out.vt = VT_BSTR;
      out.bstrVal = b;
      return S_OK;
    }
    case VT_ERROR: {
      LONGLONG value = 0;
      // Texts, reals and booleans are not taken for status codes, even if they hold a whole
      // number.
      if (s.kind != Scalar::Integer && s.kind != Scalar::Error) return DISP_E_TYPEMISMATCH;
      value = s.integer;
      // The range spans signed and unsigned 32-bit values, so E_FAIL is accepted both as
      // -2147467259 and as 2147500037; the cast gives the same code.
      if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
        return DISP_E_OVERFLOW;
      out.vt = VT_ERROR;
      out.scode = static_cast<SCODE>(value);
      return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

// The default property of an object, read for coercions of an object into a plain value.
HRESULT DefaultValue(IUnknown* object, VARIANT& out) {
  auto dispatch = KORComPtr<IDispatch>::Query(object, IID_IDispatch);
  if (!dispatch) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none;
  HRESULT hr = dispatch->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &out,
                                nullptr, nullptr);
  return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

// Expects an empty `out` and a `value` already freed of references by VariantCopyInd. The checks
// run from the cheapest: same type, arrays, empty and null, objects, and finally scalars.
HRESULT Coerce(const VARIANT& value, USHORT flags, VARTYPE vt, KORVariant& out) {
  // Equal types are copied as they are, which is also how an array gets through; the next line
  // refuses arrays in any other combination.
  if (value.vt == vt) return VariantCopy(&out, &value);
  if ((value.vt | vt) & (VT_ARRAY | VT_BYREF)) return DISP_E_TYPEMISMATCH;
  // `out` is already empty, so there is nothing to store.
  if (vt == VT_EMPTY) return S_OK;
  if (vt == VT_NULL) {
    if (value.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out.vt = VT_NULL;
    return S_OK;
  }
  const bool fromObject = value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH;
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    if (!fromObject) return DISP_E_TYPEMISMATCH;
    IUnknown* from = value.punkVal;  // both members share the pointer; IDispatch derives from IUnknown
    if (value.vt == VT_DISPATCH) from = value.pdispVal;
    out.vt = vt;
    // The type is set with a null pointer first, so a null object converts to a null object of the
    // other interface type.
    out.punkVal = nullptr;
    if (!from) return S_OK;
    void* obtained = nullptr;
    // QueryInterface returns a reference of its own, which `out` takes over without a further
    // AddRef.
    if (FAILED(from->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &obtained))) {
      out.vt = VT_EMPTY;
      return E_NOINTERFACE;
    }
    if (vt == VT_DISPATCH)
      out.pdispVal = static_cast<IDispatch*>(obtained);
    else
      out.punkVal = static_cast<IUnknown*>(obtained);
    return S_OK;
  }
  if (fromObject) {
    IUnknown* object = value.vt == VT_DISPATCH ? value.pdispVal : value.punkVal;
    if (!object || (flags & VARIANT_NOVALUEPROP)) return DISP_E_TYPEMISMATCH;
    KORVariant property;
    if (HRESULT hr = DefaultValue(object, property); FAILED(hr)) return hr;
    // A default property that is itself an object is not followed further.
    return Coerce(property, flags | VARIANT_NOVALUEPROP, vt, out);
  }
  const auto scalar = ScalarOf(value);
  if (!scalar) return DISP_E_TYPEMISMATCH;
  return CoerceScalar(*scalar, vt, flags, out);
}

}  // namespace

// Overwrites without releasing anything, so it suits raw memory or a variant whose contents have
// been moved elsewhere. Use VariantClear for one that still owns something.
void VariantInit(VARIANT* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

// The variant needs a valid type beforehand; uninitialised memory may be refused or released
// wrongly. On failure it keeps its contents.
HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  if (!IsValidType(v->vt)) return DISP_E_BADVARTYPE;
  // A by-reference variant does not own what it points at, so just the pointer is forgotten.
  if (!(v->vt & VT_BYREF)) {
    if (v->vt & VT_ARRAY) {
      if (HRESULT hr = SafeArrayDestroy(v->parray); FAILED(hr)) return hr;
    } else if (v->vt == VT_BSTR) {
      SysFreeString(v->bstrVal);
    } else if (v->vt == VT_UNKNOWN) {
      if (v->punkVal) v->punkVal->Release();
    } else if (v->vt == VT_DISPATCH) {
      if (v->pdispVal) v->pdispVal->Release();
    }
  }
  VariantInit(v);
  return S_OK;
}

// Strings and arrays are duplicated, and objects gain a reference. A by-reference source stays
// one: its pointer is copied, and both variants then refer to the same storage.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest == src) return S_OK;
  if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
  // An array whose elements are not of the type its variant claims would be read wrongly by every receiver.
  if ((src->vt & (VT_ARRAY | VT_BYREF)) == VT_ARRAY && src->parray && src->parray->vt != (src->vt & VT_TYPEMASK))
    return DISP_E_BADVARTYPE;
  // Build the copy first so that a failure leaves `dest` as it was.
  VARIANT copy = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt & VT_ARRAY) {
      // Reset first so that a null array stays null and the source's pointer is not shared by
      // accident.
      copy.parray = nullptr;
      if (src->parray)
        if (HRESULT hr = SafeArrayCopy(src->parray, &copy.parray); FAILED(hr)) return hr;
    } else if (src->vt == VT_BSTR && src->bstrVal) {
      copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if (src->vt == VT_UNKNOWN && src->punkVal) {
      src->punkVal->AddRef();
    } else if (src->vt == VT_DISPATCH && src->pdispVal) {
      src->pdispVal->AddRef();
    }
  }
  // The old contents could not be released, so the new copy is given up again, including its
  // string, array or reference.
  if (HRESULT hr = VariantClear(dest); FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

// Follows one level of reference. If the variant behind VT_BYREF | VT_VARIANT is itself a
// reference, the copy remains one.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
  if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
  // The copy is complete before `dest` is cleared, so `dest` may be the source, or own the storage
  // it refers to.
  KORVariant copy;
  HRESULT hr = src->vt == (VT_BYREF | VT_VARIANT) ? VariantCopy(&copy, src->pvarVal)
                                                  : [&] {
                                                      const VARIANT view = Dereferenced(*src);
                                                      return VariantCopy(&copy, &view);
                                                    }();
  if (FAILED(hr)) return hr;
  return copy.Detach(dest);
}

// The source is copied, converted and then moved into `dest`, so `dest` may equal `src`, and a
// failed conversion leaves it unchanged.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  if (!IsValidType(src->vt) || !IsValidType(vt) || (vt & VT_BYREF)) return DISP_E_BADVARTYPE;
  KORVariant value;
  if (HRESULT hr = VariantCopyInd(&value, src); FAILED(hr)) return hr;
  KORVariant result;
  if (HRESULT hr = Coerce(value, flags, vt, result); FAILED(hr)) return hr;
  return result.Detach(dest);
}

// ---- KORVariant ----

KORVariant::KORVariant(SHORT value) : KORVariant() { vt = VT_I2, iVal = value; }
KORVariant::KORVariant(LONG value) : KORVariant() { vt = VT_I4, lVal = value; }
KORVariant::KORVariant(double value) : KORVariant() { vt = VT_R8, dblVal = value; }
KORVariant::KORVariant(bool value) : KORVariant() { vt = VT_BOOL, boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }

// The type is set after the allocation has succeeded, so an exception leaves the variant empty and
// not a VT_BSTR without a string.
KORVariant::KORVariant(std::u16string_view text) : KORVariant() {
  bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
  if (!bstrVal) throw std::bad_alloc();
  vt = VT_BSTR;
}

// A null pointer becomes an empty string here, unlike a null KORBstr, which stays null.
KORVariant::KORVariant(const OLECHAR* text) : KORVariant(std::u16string_view(text ? text : u"")) {}

KORVariant::KORVariant(const KORBstr& text) : KORVariant() {
  bstrVal = text.Copy();  // a null BSTR stays null: an absent text
  vt = VT_BSTR;
}

// The variant holds its own reference, so the caller keeps theirs. A null object still gives
// VT_DISPATCH, not VT_EMPTY.
KORVariant::KORVariant(IDispatch* object) : KORVariant() {
  if (object) object->AddRef();
  vt = VT_DISPATCH, pdispVal = object;
}

KORVariant::KORVariant(IUnknown* object) : KORVariant() {
  if (object) object->AddRef();
  vt = VT_UNKNOWN, punkVal = object;
}

KORVariant KORVariant::Null() {
  KORVariant v;
  v.vt = VT_NULL;
  return v;
}

KORVariant KORVariant::Date(DATE value) {
  KORVariant v;
  v.vt = VT_DATE, v.date = value;
  return v;
}

KORVariant KORVariant::Error(SCODE code) {
  KORVariant v;
  v.vt = VT_ERROR, v.scode = code;
  return v;
}

// Takes ownership of the array in every case, even when it throws. A null array is accepted with
// the given element type.
KORVariant KORVariant::Array(SAFEARRAY* array, VARTYPE elementType) {
  if (array && array->vt != elementType) {
    SafeArrayDestroy(array);  // ownership was handed over
    throw KORAutomationError(DISP_E_BADVARTYPE, u"array elements are not of the variant's type");
  }
  KORVariant v;
  v.vt = VT_ARRAY | elementType, v.parray = array;
  return v;
}

// The cast selects the VARIANT constructor; without it this constructor would call itself.
KORVariant::KORVariant(const KORVariant& other) : KORVariant(static_cast<const VARIANT&>(other)) {}

KORVariant::KORVariant(const VARIANT& other) : KORVariant() {
  if (HRESULT hr = VariantCopy(this, &other); FAILED(hr)) throw KORAutomationError(hr);
}

// The bits are taken over and the source is reset without a release, so ownership passes with no
// copy and no change of reference counts.
KORVariant::KORVariant(KORVariant&& other) noexcept : VARIANT(other) { VariantInit(&other); }

KORVariant& KORVariant::operator=(const KORVariant& other) {
  if (HRESULT hr = VariantCopy(this, &other); FAILED(hr)) throw KORAutomationError(hr);
  return *this;
}

KORVariant& KORVariant::operator=(KORVariant&& other) noexcept {
  // Without this test, a self-move would clear the value before taking it over.
  if (this != &other) {
    VariantClear(this);
    static_cast<VARIANT&>(*this) = other;
    VariantInit(&other);
  }
  return *this;
}

// Takes over what `source` owns and leaves it empty, so the caller must not free the contents
// afterwards.
void KORVariant::Attach(VARIANT& source) {
  if (&source == this) return;
  VariantClear(this);
  static_cast<VARIANT&>(*this) = source;
  VariantInit(&source);
}

// Moves the contents out and leaves this variant empty. `dest` must be initialised, because it is
// cleared first; if that fails, this variant keeps its value.
HRESULT KORVariant::Detach(VARIANT* dest) {
  if (!dest) return E_POINTER;
  if (dest == this) return S_OK;
  if (HRESULT hr = VariantClear(dest); FAILED(hr)) return hr;
  *dest = *this;
  VariantInit(this);
  return S_OK;
}

// For calls that write a VARIANT through a pointer: the old contents are released first, since
// such a call would overwrite them.
VARIANT* KORVariant::Out() {
  VariantClear(this);
  return this;
}

// Turns failures into KORAutomationError. The flags are 0, so an object is read through its
// default property, and a boolean becomes "-1" or "0" as text.
KORVariant KORVariant::Coerced(VARTYPE type) const {
  KORVariant result;
  if (HRESULT hr = VariantChangeType(&result, this, 0, type); FAILED(hr)) throw KORAutomationError(hr);
  return result;
}

SHORT KORVariant::ToShort() const { return Coerced(VT_I2).iVal; }
LONG KORVariant::ToLong() const { return Coerced(VT_I4).lVal; }
double KORVariant::ToDouble() const { return Coerced(VT_R8).dblVal; }
bool KORVariant::ToBool() const { return Coerced(VT_BOOL).boolVal != VARIANT_FALSE; }

KORBstr KORVariant::ToBstr() const {
  KORVariant text = Coerced(VT_BSTR);
  KORBstr result;
  // The string is taken out of `text` before it goes out of scope; otherwise both would free it.
  result.Attach(std::exchange(text.bstrVal, nullptr));
  return result;
}

std::u16string KORVariant::ToString() const { return std::u16string(ToBstr().View()); }

KORComPtr<IDispatch> KORVariant::ToDispatch() const {
  // An empty or null variant means no object and gives a null pointer, whereas a number or text
  // throws in Coerced.
  if (vt == VT_EMPTY || vt == VT_NULL) return nullptr;
  KORVariant object = Coerced(VT_DISPATCH);
  KORComPtr<IDispatch> result;
  // The reference obtained by the coercion passes to the result, so no AddRef or Release is
  // needed.
  result.Attach(std::exchange(object.pdispVal, nullptr));
  return result;
}
