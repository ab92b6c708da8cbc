// The host's errors: messages built from catalogues, kind tests by class name and error contexts.
#include "KORError.h"

#include <cstring>
#include <exception>

#include "KORMsgCatalog.h"
#include "KORTraceChannel.h"

namespace {

// Made at load so that it can be listed and switched on before the first error.
KORTraceChannel gErrorTrace("KORError", "Host errors caught and discarded", 0);
KORTraceChannel& ErrorTrace() { return gErrorTrace; }

const char* TypeName(KORErrorType type) {
  switch (type) {
    case KORErrorType::Information:
      return "Information";
    case KORErrorType::Warning:
      return "Warning";
    case KORErrorType::Error:
      return "Error";
    case KORErrorType::Fatal:
      return "Fatal";
  }
  return "Error";
}

}  // namespace

KORException::KORException(const KORString& catalog, const KORString& key, KORErrorType type,
                           const KORUnicodeString& defaultText)
    : _catalog(catalog), _key(key), _type(type), _defaultText(defaultText) {}

KORUnicodeString KORException::GetMessageText() const {
  const KORUnicodeString fallback = _defaultText.IsNull() ? KORUnicodeString(_key) : _defaultText;
  return KORMsgCatalog::BuildMessage(_catalog, _key, fallback, _parameters);
}

const char* KORException::what() const noexcept {
  try {
    _what = GetMessageText().ToUTF8();
  } catch (...) {
    _what = _key.Std();
  }
  return _what.c_str();
}

bool KORException::SameClassName(const char* asked, const char* mine) {
  return asked && std::strcmp(asked, mine) == 0;
}

bool KORException::IsAKindOf(const char* className) const { return SameClassName(className, "KORException"); }

void KORException::Flush() const {
  ErrorTrace().Write(1, KORString::Format("%s %s %s.%s: %s", TypeName(_type), ClassName(), _catalog.ConvertToChar(),
                                          _key.ConvertToChar(), what()));
}

KORErrorContext::~KORErrorContext() {
  if (_error) _error->Flush();
}

void KORErrorContext::Flush() {
  if (_error) _error->Flush();
  _error.reset();
}

void KORErrorContext::Rethrow() {
  std::unique_ptr<KORException> error = std::move(_error);
  if (!error) throw KORInternalError("KORSystem", "RethrowWithoutError", KORErrorType::Fatal,
                                     "An error context was asked to raise an error it does not hold");
  error->Throw();
  std::terminate();  // Throw never returns; this keeps an override that forgot to throw from going on
}
