// The sheet item, and the find, read and write of the drawing texts mapped to properties on one sheet.
#include "items/KORESheetDBItem.h"

#include "items/KORVtiPropertyReaders.h"
#include "items/KORVtiPropertyWriters.h"

#include <KORDocInterfaces.h>
#include <KORDocumentObject.h>
#include <KOREDBItemIntAdapter.h>
#include <KORIAlias.h>
#include <KORSpecInterfaces.h>
#include <KORVtiDocServices.h>
#include <KORVtiPerfoManager.h>

// Reads and writes named properties of one drawing sheet, and finds the drawing texts whose alias
// is a property name. GetProperties and SetProperty hand a lambda to the base item, which checks
// the caches, then runs the lambda when sheets are exposed and otherwise works on the drawing's
// document. A fill leaves its result in the inherited _cachedNames and _cachedValues, from which
// the base copies the answer; a write goes through the inherited parameter lists. The static text
// helpers touch no item state, so the document item can call them sheet by sheet.
KORVtiImplementClass(KORESheetDBItem, KORDataExtension, KOREZELVtiDBItem, "Sheet")
KORImplementTIE(KORIDBItem, KORESheetDBItem)

KORESheetDBItem::KORESheetDBItem() { KORVtiPerfoInstance probe("DBItem", "SheetDBItem::SheetDBItem"); }
KORESheetDBItem::~KORESheetDBItem() { KORVtiPerfoInstance probe("DBItem", "SheetDBItem::~SheetDBItem"); }

HRESULT KORESheetDBItem::GetTextIDOnSheet(const KORISheet_var& sheet, const KORUnicodeString& name,
                                          KORIDrwText_var& text) {
  // Cleared first, so a caller that tests text never sees one left from an earlier name or sheet.
  text = nullptr;
  if (!sheet) return E_FAIL;
  KORBaseUnknown_var viewObject;
  if (FAILED(sheet->GetView(viewObject)) || !viewObject) return E_FAIL;
  KORIDftView_var view(viewObject);
  if (!view) return E_FAIL;
  const std::string wanted = name.ToUTF8();
  for (const KORBaseUnknown_var& object : view->GetTexts()) {
    KORIAlias_var alias(object);
    std::string textName;
    // The alias must equal the name exactly, case included; an object without an alias is passed
    // over.
    if (!alias || FAILED(alias->GetAlias(textName)) || textName != wanted) continue;
    text = KORIDrwText_var(object);
    // An object that bears the alias but is no drawing text does not end the search: a later one
    // with the same alias may still answer.
    if (text) return S_OK;
  }
  return S_OK;  // a property with no text is no failure
}

HRESULT KORESheetDBItem::GetMappedTextIDValues(const KORISheet_var& sheet, KORListValKORUnicodeString& names,
                                               KORListValKORUnicodeString& values) {
  values.RemoveAll();
  if (names.IsEmpty()) return E_FAIL;
  // Built aside because names is still being walked. Asked for A, B and C on a sheet with texts
  // for A and C, both lists end with two entries in step.
  KORListValKORUnicodeString foundNames, foundValues;
  HRESULT result = S_OK;
  for (const KORUnicodeString& name : names) {
    KORIDrwText_var text;
    result = GetTextIDOnSheet(sheet, name, text);
    std::string string;
    if (SUCCEEDED(result) && text && SUCCEEDED(text->GetString(string))) {
      foundNames.Append(name);
      foundValues.Append(KORUnicodeString::FromUTF8(string));
    }
  }
  // The search fails only for the sheet or its view, which are the same for each name, so the last
  // result speaks for the whole list.
  if (FAILED(result)) {
    names.RemoveAll();
    return result;
  }
  names = foundNames;
  values = foundValues;
  return result;
}

HRESULT KORESheetDBItem::SetMappedTextIDValue(const KORISheet_var& sheet, const KORUnicodeString& name,
                                              const KORUnicodeString& value, int* mapped) {
  if (mapped) *mapped = 0;
  KORIDrwText_var text;
  const HRESULT found = GetTextIDOnSheet(sheet, name, text);
  // No text gives S_OK with mapped at 0, so a caller needs mapped to tell a text taken from
  // nothing to write.
  if (FAILED(found) || !text) return found;
  if (mapped) *mapped = 1;
  std::string current;
  const std::string wanted = value.ToUTF8();
  if (FAILED(text->GetString(current)) || current == wanted) return found;
  if (FAILED(text->SetString(wanted))) return E_FAIL;
  if (KORIDrwProperties_var properties{text}) properties->Update(0);
  if (KORIDBProperty_var property{sheet}) property->SignalModification();
  return found;
}

KORISheet_var KORESheetDBItem::Sheet() const { return KORISheet_var(GetExtendedObject()); }

// Null when the object is not linkable or is linked to no document; the callers then fail.
KORDocumentRef KORESheetDBItem::SheetDocument() const {
  KORILinkableObject_var linkable(GetExtendedObject());
  return linkable ? linkable->GetDocument() : nullptr;
}

HRESULT KORESheetDBItem::GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values,
                                       int keepInCache) {
  KORVtiPerfoInstance probe("DBItem", "SheetDBItem::GetProperties");
  // A sheet removed from its drawing is in no document: it fails whatever its expose mode.
  const KORDocumentRef document = SheetDocument();
  // The lambda reads names as the request; the base overwrites the same list with the answer only
  // after the fill has run.
  return GetPropertiesOfPartOrDocument(
      document && KOREDBItemIntAdapter::GetExposeModeSheet(), [&] { return FillPropertiesInForSheet(Sheet(), names); },
      document, names, values, keepInCache);
}

// Tries the sources in a fixed order for each name: host values, the sheet's name or format, a
// mapped text, the sheet's parameters, the document's parameters. The first to set found wins, so
// a text with alias X hides a parameter X. A name that no source answers is left out, so the
// answer can be shorter than the request.
HRESULT KORESheetDBItem::FillPropertiesInForSheet(const KORISheet_var& sheet, const KORListValKORUnicodeString& names) {
  KORVtiPerfoInstance probe("DBItem", "SheetDBItem::FillPropertiesInForSheet");
  if (!sheet) return E_FAIL;
  _cachedNames.RemoveAll();
  _cachedValues.RemoveAll();
  const KORDocumentRef document = SheetDocument();
  // The sheet's own parameters and those of its document, each loaded once per fill.
  ParameterSearch sheetParameters, documentParameters;
  // This lambda and the next run when a name first reaches their search, so names answered earlier
  // cost no parameter load.
  const auto ofSheet = [&](KORIParmPublisher_var& publisher) {
    publisher = KORIParmPublisher_var(sheet);  // a sheet that publishes nothing has no parameters to search
    return S_OK;
  };
  const auto ofDocument = [&](KORIParmPublisher_var& publisher) { return KORVtiGetParmPublisher(document, publisher); };

  for (const KORUnicodeString& name : names) {
    KORUnicodeString value;
    int found = 0;
    const std::string text = name.ToUTF8();
    ReadHostProperty(document, name, value, found);
    if (!found && text == "CN_SHEET_NAME") {
      value = KORUnicodeString::FromUTF8(sheet->GetName());
      found = 1;
    } else if (!found && text == "CN_SHEET_FORMAT") {
      // When the format cannot be had, found stays 0 and the name still goes on to the texts and
      // parameters.
      KORIDftSheetFormat_var sheetFormat(sheet);
      KORBaseUnknown_var formatObject;
      if (sheetFormat && SUCCEEDED(sheetFormat->GetSheetFormat(formatObject))) {
        if (KORIDftFormat_var format{formatObject}) {
          value = KORUnicodeString::FromUTF8(format->GetName());
          found = 1;
        }
      }
    }
    if (!found) {
      // A sheet without a view holds no texts; its parameters and its document's are still read.
      KORIDrwText_var mapped;
      std::string string;
      if (SUCCEEDED(GetTextIDOnSheet(sheet, name, mapped)) && mapped && SUCCEEDED(mapped->GetString(string))) {
        value = KORUnicodeString::FromUTF8(string);
        found = 1;
      }
    }
    // A failed search drops the name at once, without trying the document's parameters; only a
    // success with found still 0 goes on to them.
    if (!found && FAILED(sheetParameters.Find(ofSheet, name, value, found))) continue;
    if (!found && FAILED(documentParameters.Find(ofDocument, name, value, found))) continue;
    if (!found) continue;
    _cachedNames.Append(name);
    _cachedValues.Append(value);
  }
  return S_OK;
}

HRESULT KORESheetDBItem::SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) {
  KORVtiPerfoInstance probe("DBItem", "SheetDBItem::SetProperty");
  const KORDocumentRef document = SheetDocument();
  return SetPropertyOfPartOrDocument(
      document && KOREDBItemIntAdapter::GetExposeModeSheet(),
      [&] { return SetPropertyOfSheet(Sheet(), _parameterCache, _parameterCacheNames, _parameterCacheValid, name, value); },
      document, name, value);
}

HRESULT KORESheetDBItem::SetPropertyOfSheet(const KORISheet_var& sheet, KORListValKORBaseUnknown_var& parameters,
                                            KORListValKORUnicodeString& parameterNames, int& valid,
                                            const KORUnicodeString& name, const KORUnicodeString& value) {
  KORVtiPerfoInstance probe("DBItem", "SheetDBItem::SetPropertyOfSheet");
  // 1 is S_FALSE, a success that is not S_OK, so AfterWrite keeps the property cache: nothing was
  // written.
  if (name.IsEmpty() && value.IsEmpty()) return 1;
  // A sheet without a view has no text to write; its parameters and its document's still are.
  int textMapped = 0;
  (void)SetMappedTextIDValue(sheet, name, value, &textMapped);
  // The lists and the flag are the item's own caches, passed by reference. The flag is set only
  // after a successful load, so a failed one is tried again at the next write.
  if (!valid) {
    parameters.RemoveAll();
    parameterNames.RemoveAll();
    KORIParmPublisher_var publisher(sheet);  // a sheet that publishes nothing has no parameters to write
    if (publisher && FAILED(KORVtiGetVisibleParms(publisher, parameters, parameterNames))) return E_FAIL;
    valid = 1;
  }
  int found = 0;
  if (FAILED(KORVtiSetCkeProperty(parameters, parameterNames, name, value, found, KORILinkableObject_var(sheet))))
    return E_FAIL;
  if (found) return S_OK;
  // As reading does, a name that is none of the sheet's parameters is written to its document's.
  const KORDocumentRef document = SheetDocument();
  // Local lists, since the item's cache holds the sheet's parameters; mixing the document's into
  // it would make later writes take them for the sheet's.
  KORIParmPublisher_var publisher;
  KORListValKORBaseUnknown_var documentParameters;
  KORListValKORUnicodeString documentParameterNames;
  if (SUCCEEDED(KORVtiGetParmPublisher(document, publisher)) &&
      SUCCEEDED(KORVtiGetVisibleParms(publisher, documentParameters, documentParameterNames))) {
    // The document may be dereferenced here because SetProperty runs this writer only when there
    // is one.
    const KORILinkableObject_var linkable(document->GetObject());
    if (FAILED(KORVtiSetCkeProperty(documentParameters, documentParameterNames, name, value, found, linkable)))
      return E_FAIL;
    if (found) return S_OK;
  }
  // A text mapped to the name took the value; a name nothing holds is a failure.
  return textMapped ? S_OK : E_FAIL;
}

// The preview is made from the whole document, not the single sheet, and its result is returned,
// whereas the base item ignores it.
HRESULT KORESheetDBItem::GeneratePreview(const KORUnicodeString& format) {
  KORVtiPerfoInstance probe("DBItem", "SheetDBItem::GeneratePreview");
  KORDocumentRef document = SheetDocument();
  return document ? CreateDocumentPreview(document.get(), format) : E_FAIL;
}
