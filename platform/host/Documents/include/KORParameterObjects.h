// Parameters in the component model: the publishers of a document's parameters and of a product's user
// properties, and one object per parameter asked for, all found again through the document each time.
#pragma once

#include "KORDocument.h"
#include "KORParmInterfaces.h"

#include <KORBaseUnknown.h>

// Which list of a document a publisher or parameter works on.
enum class KORParameterSource { Document, UserProperties };

// What the document's object and the user-property publisher share: the KORIParmPublisher operations.
class KORParmPublisherBase {
 public:
  KORListValKORBaseUnknown_var GetParameters(bool visibleOnly);
  HRESULT FindParameter(const std::string& name, KORBaseUnknown_var& parameter);
  HRESULT AddParameter(const std::string& type, const std::string& name, const std::string& value,
                       KORBaseUnknown_var& parameter);

 protected:
  ~KORParmPublisherBase() = default;
  virtual KORDocumentRef PublisherDocument() const = 0;
  virtual KORParameterSource PublisherSource() const = 0;
};

class KORParmPublisherObject : public KORBaseUnknown, public KORParmPublisherBase {
  KORDeclareClass
 public:
  static KORBaseUnknown_var Make(const std::weak_ptr<KORDocument>& document, KORParameterSource source);

 protected:
  KORDocumentRef PublisherDocument() const override { return _document.lock(); }
  KORParameterSource PublisherSource() const override { return _source; }

 private:
  KORParmPublisherObject() = default;
  std::weak_ptr<KORDocument> _document;
  KORParameterSource _source = KORParameterSource::Document;
};

class KORParameterObject : public KORBaseUnknown {
  KORDeclareClass
 public:
  static KORBaseUnknown_var Make(const std::weak_ptr<KORDocument>& document, KORParameterSource source,
                                 std::string name);
  // KORICkeParm.
  std::string GetName() { return _name; }
  std::string GetType();
  HRESULT GetValueAsText(std::string& value);
  HRESULT SetValueFromText(const std::string& value);
  bool IsReadOnly();
  bool IsVisible();
  // KORIAlias.
  HRESULT GetAlias(std::string& alias);
  HRESULT SetAlias(const std::string& alias);

  // The list of a document a source names; null when the document has none of that kind.
  static KORParameterList* ListOf(const KORDocumentRef& document, KORParameterSource source);

 private:
  KORParameterObject() = default;
  const KORParameter* Find() const;

  std::weak_ptr<KORDocument> _document;
  KORParameterSource _source = KORParameterSource::Document;
  std::string _name;
};
