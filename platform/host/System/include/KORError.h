// The host's errors (raised as C++ exceptions, messages from catalogues) and the error contexts that catch them.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "KORListVal.h"
#include "KORString.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

enum class KORErrorType { Information, Warning, Error, Fatal };

// Every error the host raises. Kinds are told apart by class name along the base chain (IsAKindOf), as the
// host does for its other objects; subclasses add KOR_DECLARE_ERROR_CLASS(Class, Base) to their body.
class KORException : public std::exception {
 public:
  KORException(const KORString& catalog, const KORString& key, KORErrorType type = KORErrorType::Error,
               const KORUnicodeString& defaultText = KORUnicodeString());
  KORException(const KORException&) = default;
  KORException& operator=(const KORException&) = default;
  ~KORException() override = default;

  const KORString& GetCatalogName() const { return _catalog; }
  const KORString& GetKey() const { return _key; }
  KORErrorType GetType() const { return _type; }
  const KORListValKORUnicodeString& GetParameters() const { return _parameters; }
  void SetParameters(const KORListValKORUnicodeString& parameters) { _parameters = parameters; }
  void AddParameter(const KORUnicodeString& parameter) { _parameters.Append(parameter); }
  const KORUnicodeString& GetDefaultText() const { return _defaultText; }
  void SetDefaultText(const KORUnicodeString& text) { _defaultText = text; }

  // The catalogue's text for the key with the parameters in place; the default text when the catalogue
  // has none; the key itself when there is no default either, so a message is never blank.
  KORUnicodeString GetMessageText() const;
  // The message text in UTF-8.
  const char* what() const noexcept override;

  virtual const char* ClassName() const { return "KORException"; }
  virtual bool IsAKindOf(const char* className) const;
  virtual std::unique_ptr<KORException> Clone() const { return std::make_unique<KORException>(*this); }
  // Raises a copy of the most derived error.
  [[noreturn]] virtual void Throw() const { throw *this; }
  // Writes the error to the channel "KORError"; called when an error is caught and discarded.
  void Flush() const;

 protected:
  static bool SameClassName(const char* asked, const char* mine);

 private:
  KORString _catalog;
  KORString _key;
  KORErrorType _type;
  KORUnicodeString _defaultText;
  KORListValKORUnicodeString _parameters;
  mutable std::string _what;
};

#define KOR_DECLARE_ERROR_CLASS(Class, Base)                                                              \
 public:                                                                                                   \
  const char* ClassName() const override { return #Class; }                                                \
  bool IsAKindOf(const char* className) const override {                                                   \
    return SameClassName(className, #Class) || Base::IsAKindOf(className);                                 \
  }                                                                                                        \
  std::unique_ptr<KORException> Clone() const override { return std::make_unique<Class>(*this); }          \
  [[noreturn]] void Throw() const override { throw *this; }

// The errors user-level code reports (bad input, refused operation); callers catch and flush these.
class KORError : public KORException {
  KOR_DECLARE_ERROR_CLASS(KORError, KORException)
 public:
  using KORException::KORException;
};

// A fault inside the host itself; error contexts that flush KORError raise these again.
class KORInternalError : public KORException {
  KOR_DECLARE_ERROR_CLASS(KORInternalError, KORException)
 public:
  using KORException::KORException;
};

// Runs code and keeps the host error it raises, if any; other exceptions pass through untouched.
// An error still held at destruction (neither flushed, released nor raised again) is flushed, so none
// disappears without a trace.
class KORErrorContext {
 public:
  KORErrorContext() = default;
  ~KORErrorContext();
  KORErrorContext(const KORErrorContext&) = delete;
  KORErrorContext& operator=(const KORErrorContext&) = delete;

  // True when `body` ended normally; false when it raised a host error, which is then held.
  template <class F>
  bool Run(F&& body) {
    _error.reset();
    try {
      std::forward<F>(body)();
      return true;
    } catch (const KORException& e) {
      _error = e.Clone();
      return false;
    }
  }
  KORException* GetError() const { return _error.get(); }
  void Flush();
  [[noreturn]] void Rethrow();
  std::unique_ptr<KORException> Release() { return std::move(_error); }

 private:
  std::unique_ptr<KORException> _error;
};

// The usual bracket: runs `body` (which answers a status); a KORError raised inside is flushed and gives
// E_FAIL, any other host error is raised again.
template <class F>
HRESULT KORRunFlushingErrors(F&& body) {
  HRESULT status = E_FAIL;
  KORErrorContext context;
  if (context.Run([&] { status = std::forward<F>(body)(); })) return status;
  if (!context.GetError()->IsAKindOf("KORError")) context.Rethrow();
  context.Flush();
  return E_FAIL;
}
