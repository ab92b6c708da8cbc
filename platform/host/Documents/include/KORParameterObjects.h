// Parameters in the component model: the publishers of a document's parameters and of a product's user
// properties (the root product's, or a component's), and one object per parameter asked for, all found
// again through the document each time.
#pragma once

#include "KORDocument.h"
#include "KORParmInterfaces.h"

#include <KORBaseUnknown.h>

// Which list of a document a publisher or parameter works on.
enum class KORParameterSource { Document, UserProperties };

// Where the list is: the document, and for a component's user properties the component, whose list is
// gone once the component is removed (never the root product's in its place).
struct KORParameterPlace {
  std::weak_ptr<KORDocument> document;
  KORParameterSource source = KORParameterSource::Document;
  std::weak_ptr<KORProduct> component;
  bool ofComponent = false;

  KORParameterList* List() const;
};

// What the document's object and the user-property publisher share: the KORIParmPublisher operations.
class KORParmPublisherBase {
 public:
  KORListValKORBaseUnknown_var GetParameters(bool visibleOnly);
  HRESULT FindParameter(const std::string& name, KORBaseUnknown_var& parameter);
  HRESULT AddParameter(const std::string& type, const std::string& name, const std::string& value,
                       KORBaseUnknown_var& parameter);

 protected:
  ~KORParmPublisherBase() = default;
  virtual const KORParameterPlace& PublisherPlace() const = 0;
};

class KORParmPublisherObject : public KORBaseUnknown, public KORParmPublisherBase {
  KORDeclareClass
 public:
  static KORBaseUnknown_var Make(const std::weak_ptr<KORDocument>& document, KORParameterSource source);
  static KORBaseUnknown_var Make(KORParameterPlace place);

 protected:
  const KORParameterPlace& PublisherPlace() const override { return _place; }

 private:
  KORParmPublisherObject() = default;
  KORParameterPlace _place;
};

class KORParameterObject : public KORBaseUnknown {
  KORDeclareClass
 public:
  static KORBaseUnknown_var Make(const std::weak_ptr<KORDocument>& document, KORParameterSource source,
                                 std::string name);
  static KORBaseUnknown_var Make(KORParameterPlace place, std::string name);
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

  KORParameterPlace _place;
  std::string _name;
};
