// BSTR: the length-prefixed UTF-16 string of the COM boundary, and KORBstr, the owner that frees it.
#pragma once

#include "WinTypes.h"

#include <string_view>
#include <utility>

// Points at the first code unit; the byte length sits in the four bytes before it and a NUL follows the text.
// A null BSTR is distinct from an empty one, yet both count as length 0.
using BSTR = OLECHAR*;

// Copies a NUL-terminated string; null in gives null out.
BSTR SysAllocString(const OLECHAR* text);
// Copies `length` code units (embedded NULs kept); a null `text` gives an allocated string of that length, zeroed.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
// Replaces *target by a copy of `text` (null `text` gives an empty string); FALSE and unchanged on a null target.
INT SysReAllocString(BSTR* target, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);

// Owns one BSTR (or none). Copying duplicates the text; null and empty stay distinct through copies.
class KORBstr {
 public:
  KORBstr() = default;
  explicit KORBstr(std::u16string_view text);
  explicit KORBstr(const OLECHAR* text) : _bstr(SysAllocString(text)) {}
  KORBstr(const KORBstr& other);
  KORBstr(KORBstr&& other) noexcept : _bstr(std::exchange(other._bstr, nullptr)) {}
  KORBstr& operator=(const KORBstr& other);
  KORBstr& operator=(KORBstr&& other) noexcept;
  ~KORBstr() { SysFreeString(_bstr); }

  // Takes ownership of a string allocated by SysAllocString*, freeing the one held.
  void Attach(BSTR text);
  // Gives up ownership; the caller frees what is returned.
  [[nodiscard]] BSTR Detach() { return std::exchange(_bstr, nullptr); }
  // A copy the caller owns, e.g. for an [out] parameter.
  [[nodiscard]] BSTR Copy() const;
  // Frees what is held and gives the slot to a callee filling an [out] BSTR*.
  BSTR* Out();

  BSTR Get() const { return _bstr; }
  bool IsNull() const { return _bstr == nullptr; }
  UINT Length() const { return SysStringLen(_bstr); }
  std::u16string_view View() const { return {_bstr ? _bstr : u"", Length()}; }

  friend bool operator==(const KORBstr& a, const KORBstr& b) {
    return a.IsNull() == b.IsNull() && a.View() == b.View();
  }

 private:
  BSTR _bstr = nullptr;
};
