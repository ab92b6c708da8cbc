// KORIDBItem: the host's PDM document item, through which the integration layer reads a document's
// properties, writes one and has its preview written.
#pragma once

#include <KORListVal.h>
#include <KORTie.h>
#include <KORUnicodeString.h>

class KORIDBItem : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // `format` is a file extension such as "cgm".
  virtual HRESULT GeneratePreview(const KORUnicodeString& format) = 0;
  virtual HRESULT SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) = 0;
  // In: the names asked; out: the names found and their values, parallel. Both empty on failure.
  virtual HRESULT GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values,
                                int keepInCache) = 0;
};
KORDeclareHandle(KORIDBItem);

template <class Impl>
class TIEKORIDBItem : public KORTieBase<KORIDBItem, Impl> {
 public:
  using KORTieBase<KORIDBItem, Impl>::KORTieBase;
  HRESULT GeneratePreview(const KORUnicodeString& format) override { return this->Target()->GeneratePreview(format); }
  HRESULT SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) override {
    return this->Target()->SetProperty(name, value);
  }
  HRESULT GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values,
                        int keepInCache) override {
    return this->Target()->GetProperties(names, values, keepInCache);
  }
};
