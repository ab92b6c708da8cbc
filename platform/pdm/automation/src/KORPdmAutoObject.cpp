// The automation objects' shared state, value conversions and the read-only collection.
#include "KORPdmAutoObject.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "KORPdmTrace.h"
#include "KORTraceChannel.h"
#include "KORVtDispIds.h"
#include "KORUnicodeString.h"

// Backs the client's automation objects: it finds the core session behind an identifier, converts
// values both ways between the core and automation, and serves lists by index or name. Member
// calls reach the collection through the guarded table its constructor fills, so the fault
// injector runs before its functions do. Text crosses as UTF-8 on the core side and UTF-16 on the
// automation side. Failed statuses are traced here on their way out as numeric answers.
const IID IID_KORPdmAutoNative = *GuidFromString("{6B1C2E40-93A7-4F0B-8C1D-5A2E7F3B9D01}");

// The member guard lets an object without a client through, so a member that needs one fails here.
KORPdmClient& KORPdmAutoState::Client() const {
  if (!client) throw KORPdmError("the PDM client is not running");
  return *client;
}

// Follows one step only: with 7 joined to 3, both 7 and 3 give 3. An entry must therefore name the
// final session, not another joined one.
int32_t KORPdmAutoState::Resolve(int32_t usid) const {
  auto found = joined.find(usid);
  return found == joined.end() ? usid : found->second;
}

KORPdmSession& KORPdmAutoState::Session(int32_t usid) const {
  usid = Resolve(usid);
  KORPdmClient& running = Client();
  for (int i = 0; i < running.SessionCount(); ++i)
    if (running.Session(i).Usid() == usid) return running.Session(i);
  throw KORPdmError("no PDM session " + std::to_string(usid));
}

// A view need not end in a terminator, so the text is copied before its C string is taken.
std::u16string KORPdmAutoWide(std::string_view utf8) { return KORUnicodeString(std::string(utf8).c_str()).Std(); }

std::string KORPdmAutoNarrow(std::u16string_view utf16) {
  return KORUnicodeString(utf16).ConvertToChar();
}

KORVariant KORPdmAutoText(std::string_view utf8) { return KORVariant(std::u16string_view(KORPdmAutoWide(utf8))); }

// Passing both end iterators makes logins of different length unequal instead of reading past the
// shorter one.
bool KORPdmAutoSameLogin(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is undefined for negative values, which UTF-8 bytes above 127 are where char is
    // signed.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string KORPdmAutoArgText(const KORDispatchArgs& args, std::size_t i) {
  return args.IsMissing(i) ? std::string() : KORPdmAutoNarrow(args.String(i));
}

KORVariant KORPdmAutoFromValue(const KORPdmValue& value) {
  if (value.IsEmpty()) return KORVariant();
  if (value.IsText()) return KORPdmAutoText(value.AsString());
  if (value.IsDouble()) return KORVariant(*value.AsDouble());
  // Only an integer is left here, so the dereference relies on the three tests above.
  const int64_t number = *value.AsInteger();
  // LONG is 32 bits: 2147483647 stays an integer, while 2147483648 goes out as a double, exact up
  // to 2^53.
  if (number >= std::numeric_limits<LONG>::min() && number <= std::numeric_limits<LONG>::max())
    return KORVariant(static_cast<LONG>(number));
  return KORVariant(static_cast<double>(number));
}

KORPdmValue KORPdmAutoToValue(const KORVariant& value) {
  switch (value.Type()) {
    // Both become the core's empty value, so the difference between them is not kept.
    case VT_EMPTY:
    case VT_NULL:
      return KORPdmValue();
    case VT_BSTR:
      return KORPdmValue(KORPdmAutoNarrow(value.ToString()));
    case VT_R4:
    case VT_R8:
      return KORPdmValue(value.ToDouble());
    case VT_BOOL:
      return KORPdmValue::Boolean(value.ToBool());
    // Day 25569 is 1970-01-01, so 25570.5 becomes 1.5 * 86400 = 129600 seconds.
    case VT_DATE:
      // Dates travel as days since 1899-12-30; the core keeps seconds since 1970.
      return KORPdmValue(static_cast<int64_t>((value.ToDouble() - 25569.0) * 86400.0));
    default: {
      // ChangeType works in place, so it gets a copy; the untouched value is still there for the
      // text fallback.
      KORVariant number(value);
      if (SUCCEEDED(number.ChangeType(VT_I8))) return KORPdmValue(static_cast<int64_t>(number.llVal));
      return KORPdmValue(KORPdmAutoNarrow(value.ToString()));
    }
  }
}

namespace {
// A look-up that finds nothing is an answer, not a fault: its trace is a channel of its own, off unless
// asked for (KOR_TRACE=VantorelLookUp), so that it never reads as an error to a user.
KORTraceChannel gLookUpTrace("VantorelLookUp", "PDM look-ups that found nothing", 0);
// Likewise what the client did as asked (KOR_TRACE=VantorelNotes).
KORTraceChannel gNoteTrace("VantorelNotes", "what the PDM client did as asked", 0);
}  // namespace

void KORPdmAutoTraceNote(std::string_view line) {
  if (KORPdmTraceHooked())
    KORPdmTraceLine(line);
  else
    gNoteTrace.Write(1, std::string(line).c_str());
}

KORVariant KORPdmAutoStatus(const KORPdmStatus& status) {
  if (!status && status.Code() == KORPdmStatusCode::NothingFound)
    gLookUpTrace.Write(1, ("status " + std::to_string(status.Code()) + ": " + status.Message()).c_str());
  else if (!status)
    KORPdmTraceLine("status " + std::to_string(status.Code()) + ": " + status.Message());
  return KORVariant(static_cast<SHORT>(status.Code()));
}

KORPdmAutoCollection::KORPdmAutoCollection(std::u16string source, KORPdmAutoStateHandle state, int count, Make make,
                                           std::function<int(const std::u16string&)> indexOfName)
    : KORPdmAutoObject(std::move(source), std::move(state)),
      _count(count),
      _make(std::move(make)),
      _indexOfName(std::move(indexOfName)) {
  Register(this, {
      {kGet, u"Count", KORVtDispId::Collection::Count, 0, 0, &KORPdmAutoCollection::GetCount},
      {kGet, u"Item", KORVtDispId::Collection::Item, 1, 1, &KORPdmAutoCollection::GetItem},
  });
  // Tests the member, since the parameter has been moved from. Without a name look-up, ItemByName
  // is not registered at all.
  if (_indexOfName)
    Register(this, {
        {kCall, u"ItemByName", KORVtDispId::Collection::ItemByName, 1, 1, &KORPdmAutoCollection::ItemByName},
    });
}

KORVariant KORPdmAutoCollection::GetCount(const KORDispatchArgs&) { return KORVariant(LONG(_count)); }

KORVariant KORPdmAutoCollection::GetItem(const KORDispatchArgs& args) {
  const LONG index = args.Long(0);
  // With a count of 3, indexes 0 to 2 pass; an empty collection refuses every index.
  if (index < 0 || index >= _count)
    throw KORAutomationError(DISP_E_BADINDEX, u"no item at index " + KORPdmAutoWide(std::to_string(index)));
  // Nothing is cached: reading the same index twice runs the maker twice.
  return _make(index);
}

// An unknown name answers an empty value where Item would throw. The index is not checked against
// the count, so the look-up must return a negative number or a valid index.
KORVariant KORPdmAutoCollection::ItemByName(const KORDispatchArgs& args) {
  const int index = _indexOfName(args.String(0));
  return index < 0 ? KORVariant() : _make(index);
}
