// The property writers of the document items: root-product attributes, user properties and knowledge
// parameters of a host document, each written only when its value changes and then signalled.
#include "items/KORVtiPropertyWriters.h"

#include "session/KORVtiFeatureSwitches.h"
#include "items/KORVtiPropertyReaders.h"

#include <KORDocInterfaces.h>
#include <KORMsgCatalog.h>
#include <KORVtiPerfoManager.h>

namespace {

bool Is(const KORUnicodeString& name, const char* text) { return name.ToUTF8() == text; }

// The user properties of the document's root product, as a publisher; E_FAIL when the document has no root
// product or it has no user properties.
HRESULT UserPropertiesOf(const KORDocumentRef& document, KORIParmPublisher_var& publisher,
                         KORILinkableObject_var& linkable) {
  publisher = nullptr;
  KORVAProduct_var root;
  if (FAILED(KORVtiGetRootProduct(document, root))) return E_FAIL;
  KORIPrdProperties_var properties(root);
  if (!properties) return E_FAIL;
  KORBaseUnknown_var object;
  if (FAILED(properties->GetUserPropertyPublisher(object)) || !object) return E_FAIL;
  publisher = KORIParmPublisher_var(object);
  linkable = KORILinkableObject_var(root);
  return publisher ? S_OK : E_FAIL;
}

// The first 30 characters, on which writes match parameter names; a view, since every listed name is cut.
std::u16string_view Cut(const KORUnicodeString& name) { return name.AsView().substr(0, 30); }

// The item's parameter cache filled from the document's publisher when not valid.
HRESULT FillParameterCache(const KORDocumentRef& document, KORListValKORBaseUnknown_var& parameters,
                           KORListValKORUnicodeString& names, int& valid) {
  if (valid) return S_OK;
  KORIParmPublisher_var publisher;
  if (FAILED(KORVtiGetParmPublisher(document, publisher))) return E_FAIL;
  if (FAILED(KORVtiGetVisibleParms(publisher, parameters, names))) return E_FAIL;
  valid = 1;
  return S_OK;
}

}  // namespace

HRESULT KORVtiSignalDocModification(const KORILinkableObject_var& linkable) {
  if (!linkable) return E_FAIL;
  KORDocumentRef document = linkable->GetDocument();
  if (!document) return E_FAIL;
  KORIDBProperty_var property(document->GetObject());
  if (!property) return E_FAIL;
  return property->SignalModification();
}

HRESULT KORVtiSetProductDocProperty(const KORVAProduct_var& product, const KORUnicodeString& name,
                                    const KORUnicodeString& value, int& found, KORUnicodeString& label) {
  KORVtiPerfoInstance probe("Mapping", "KORVtiSetProductDocProperty");
  found = 0;
  label = KORUnicodeString();
  if (!product) return E_FAIL;
  const char* text = KORVtiProductAttributes::TextOf(name);
  const bool source = Is(name, "CN_SOURCE");
  if (text || source) {
    found = 1;
    label = KORMsgCatalog::BuildMessage("KOREditorProduct", KORVtiProductAttributes::LabelKeyOf(name), KORUnicodeString());
    std::string current;
    const HRESULT read = product->GetText(text ? text : "Source", current);
    if (FAILED(read)) return read;
    std::string wanted = value.ToUTF8();
    if (source) {
      const int number = KORVtiProductAttributes::SourceNumberOfText(wanted);
      if (number == KORVtiProductAttributes::SourceNumberOfText(current)) return read;
      wanted = KORVtiProductAttributes::HostSourceTextOf(number);
    } else {
      // A part number is never emptied.
      if (wanted == current || (Is(name, "CN_PART_NUMBER") && wanted.empty())) return read;
    }
    if (HRESULT written = product->SetText(text ? text : "Source", wanted); FAILED(written)) return written;
    return KORVtiSignalDocModification(KORILinkableObject_var(product));
  }
  if (Is(name, "CN_VOLUME") || Is(name, "CN_MASS") || Is(name, "CN_SURFACE") || Is(name, "CN_CONTEXTUAL")) {
    found = 1;  // computed values are read-only
    return S_OK;
  }
  return S_OK;
}

HRESULT KORVtiSetProductDocUserProperty(const KORDocumentRef& document, const KORUnicodeString& name,
                                        const KORUnicodeString& value, int& found) {
  KORVtiPerfoInstance probe("Mapping", "KORVtiSetProductDocUserProperty");
  found = 0;
  KORIParmPublisher_var publisher;
  KORILinkableObject_var linkable;
  if (FAILED(UserPropertiesOf(document, publisher, linkable))) return E_FAIL;
  HRESULT answer = S_OK;
  const std::string wanted = value.ToUTF8();
  for (const KORBaseUnknown_var& item : publisher->GetParameters(false)) {
    KORICkeParm_var parameter(item);
    if (!parameter) continue;
    if (KORVtiProductAttributes::UserPropertyShortName(parameter->GetName()) != name) continue;
    found = 1;
    std::string current;
    if (SUCCEEDED(parameter->GetValueAsText(current)) && current == wanted) continue;
    if (HRESULT set = parameter->SetValueFromText(wanted); SUCCEEDED(set)) {
      answer = KORVtiSignalDocModification(linkable);
    } else {
      answer = parameter->IsReadOnly() ? 1 : set;
    }
  }
  return answer;
}

HRESULT KORVtiSetCkeProperty(const KORListValKORBaseUnknown_var& parameters, const KORListValKORUnicodeString& names,
                             const KORUnicodeString& name, const KORUnicodeString& value, int& found,
                             const KORILinkableObject_var& linkable) {
  KORVtiPerfoInstance probe("Mapping", "KORVtiSetCkeProperty");
  found = 0;
  const std::u16string_view cut = Cut(name);
  const KORUnicodeString quotedName = KORUnicodeString("`") + name + KORUnicodeString("`");
  const std::u16string_view quoted = Cut(quotedName);
  int position = 0;
  for (int pass = 0; pass < 2 && !position; ++pass)
    for (int i = 1; i <= names.Size() && !position; ++i)
      if (Cut(names[i]) == (pass == 0 ? cut : quoted)) position = i;
  if (!position || position > parameters.Size()) return S_OK;
  KORICkeParm_var parameter(parameters[position]);
  std::string current;
  if (!parameter || FAILED(parameter->GetValueAsText(current))) return E_FAIL;
  found = 1;
  const std::string wanted = value.ToUTF8();
  if (current == wanted) return S_OK;
  if (parameter->IsReadOnly()) return E_FAIL;
  // A value the host refuses is no write, and nothing is signalled for it.
  if (FAILED(parameter->SetValueFromText(wanted))) return E_FAIL;
  (void)KORVtiSignalDocModification(linkable);  // the write stands whether or not the document hears of it
  return S_OK;
}

HRESULT KORVtiSetPropertyOfDoc(const KORDocumentRef& document, KORListValKORBaseUnknown_var& parameters,
                               KORListValKORUnicodeString& names, int& valid, const KORUnicodeString& name,
                               const KORUnicodeString& value) {
  KORVtiPerfoInstance probe("Mapping", "KORVtiSetPropertyOfDoc");
  if ((Is(name, "Material") || Is(name, "RefMaterial")) && value.IsEmpty()) return 1;

  KORVAProduct_var product;
  if (SUCCEEDED(KORVtiGetRootProduct(document, product))) {
    int found = 0;
    KORUnicodeString label;
    const HRESULT hr = KORVtiSetProductDocProperty(product, name, value, found, label);
    // A refused attribute write would go on to the parameter bearing its label only when a formula drives
    // that parameter; the host's parameters carry no formulas, so the refusal stands.
    if (found) return SUCCEEDED(hr) ? S_OK : E_FAIL;
  }

  const KORILinkableObject_var linkable(document ? document->GetObject() : nullptr);
  int found = 0;
  if (UseNewBehaviorZEL003ToManagerProperties()) {
    const HRESULT user = KORVtiSetProductDocUserProperty(document, name, value, found);
    if (found && user != 1) return user;
    if (FAILED(FillParameterCache(document, parameters, names, valid))) return E_FAIL;
    if (FAILED(KORVtiSetCkeProperty(parameters, names, name, value, found, linkable))) return E_FAIL;
    return found ? S_OK : E_FAIL;
  }
  if (FAILED(FillParameterCache(document, parameters, names, valid))) return E_FAIL;
  const HRESULT cke = KORVtiSetCkeProperty(parameters, names, name, value, found, linkable);
  if (SUCCEEDED(cke) && found) return S_OK;
  if (KORVtiSetProductDocUserProperty(document, name, value, found) != S_OK) return E_FAIL;
  return found ? S_OK : E_FAIL;
}
