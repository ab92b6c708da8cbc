// Allocation of BSTRs with their byte-length prefix, and the owning KORBstr.
#include "WinBstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The prefix is a 32-bit byte count, so lengths beyond it cannot be represented.
constexpr UINT kMaxLength = (std::numeric_limits<std::uint32_t>::max() - 2 * sizeof(std::uint32_t)) / sizeof(OLECHAR);

// The byte count sits in the four bytes just before the first character, so `text` must be
// non-null and come from Allocate.
std::uint32_t* Header(BSTR text) { return reinterpret_cast<std::uint32_t*>(text) - 1; }

// One block holds the count, the characters and a terminator: "ab" takes 4 + 4 + 2 = 10 bytes with
// a count of 4, as the terminator is not counted. Null `text` gives `length` zero characters.
BSTR Allocate(const OLECHAR* text, UINT length) {
  if (length > kMaxLength) return nullptr;
  const std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
  void* block = std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR));
  if (!block) return nullptr;
  auto* header = static_cast<std::uint32_t*>(block);
  *header = static_cast<std::uint32_t>(bytes);
  BSTR result = reinterpret_cast<BSTR>(header + 1);
  if (text)
    std::memcpy(result, text, bytes);
  else
    std::memset(result, 0, bytes);
  result[length] = 0;
  return result;
}

UINT TerminatedLength(const OLECHAR* text) {
  UINT n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) { return text ? Allocate(text, TerminatedLength(text)) : nullptr; }

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) { return Allocate(text, length); }

UINT SysStringByteLen(BSTR text) { return text ? *Header(text) : 0; }

// Taken from the prefix rather than by scanning, so NULs inside the text count as characters.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
  if (!target) return FALSE;
  // Allocate before freeing: `text` may point into the string being replaced.
  BSTR fresh = Allocate(text, length);
  // On failure the old string stays in place and still belongs to the caller.
  if (!fresh) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

// Null `text` gives an empty string here, whereas SysAllocString answers null for it.
INT SysReAllocString(BSTR* target, const OLECHAR* text) {
  return SysReAllocStringLen(target, text ? text : u"", text ? TerminatedLength(text) : 0);
}

void SysFreeString(BSTR text) {
  if (text) std::free(Header(text));
}

KORBstr::KORBstr(std::u16string_view text) : _bstr(SysAllocStringLen(text.data(), UINT(text.size()))) {
  if (!_bstr) throw std::bad_alloc();
}

KORBstr::KORBstr(const KORBstr& other) : _bstr(other.Copy()) {}

KORBstr& KORBstr::operator=(const KORBstr& other) {
  // Copy runs, and may throw, before Attach frees the old string, so a failed assignment leaves
  // this object unchanged.
  if (this != &other) Attach(other.Copy());
  return *this;
}

KORBstr& KORBstr::operator=(KORBstr&& other) noexcept {
  if (this != &other) Attach(other.Detach());
  return *this;
}

void KORBstr::Attach(BSTR text) {
  // Attaching the string already held must do nothing, or it would be freed and then kept.
  if (text == _bstr) return;
  SysFreeString(_bstr);
  _bstr = text;
}

BSTR KORBstr::Copy() const {
  if (!_bstr) return nullptr;
  BSTR copy = SysAllocStringLen(_bstr, Length());
  if (!copy) throw std::bad_alloc();
  return copy;
}

BSTR* KORBstr::Out() {
  // The member is null before its address goes out, so a callee that writes nothing leaves no
  // dangling pointer.
  SysFreeString(std::exchange(_bstr, nullptr));
  return &_bstr;
}
