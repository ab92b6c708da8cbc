// The sheet item, and the find, read and write of the drawing texts mapped to properties on one sheet.
#include "KORESheetDBItem.h"

#include "KORVtiPropertyReaders.h"
#include "KORVtiPropertyWriters.h"

#include <KORDocInterfaces.h>
#include <KORDocumentObject.h>
#include <KOREDBItemIntAdapter.h>
#include <KORIAlias.h>
#include <KORSpecInterfaces.h>
#include <KORVtiDocServices.h>
#include <KORVtiPerfoManager.h>

// Reads and writes the properties of one drawing sheet, or those of its document when sheets are
// not exposed. In expose mode a property may live in a drawing text whose alias is the property
// name, in a parameter of the sheet or, for reading only, in a parameter of the document. Reads
// fill and answer from the inherited property cache, while writes keep a separate parameter cache.
// The text helpers take the sheet as an argument and touch none of these caches.
KORVtiImplementClass(KORESheetDBItem, KORDataExtension, KOREZELVtiDBItem, "Sheet")
KORImplementTIE(KORIDBItem, KORESheetDBItem)

KORESheetDBItem::KORESheetDBItem() { KORVtiPerfoInstance probe("DBItem", "SheetDBItem::SheetDBItem"); }
KORESheetDBItem::~KORESheetDBItem() { KORVtiPerfoInstance probe("DBItem", "SheetDBItem::~SheetDBItem"); }

// Callers must test both the result and the text: failure means the sheet or its view could not be
// had, while S_OK with a null text means that no text carries the name.
HRESULT KORESheetDBItem::GetTextIDOnSheet(const KORISheet_var& sheet, const KORUnicodeString& name,
                                          KORIDrwText_var& text) {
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
    // Objects without an alias are passed over, and the alias must equal the name exactly, case
    // included.
    if (!alias || FAILED(alias->GetAlias(textName)) || textName != wanted) continue;
    text = KORIDrwText_var(object);
    // An object with the right alias that is no drawing text does not end the search.
    if (text) return S_OK;
  }
  return S_OK;  // a property with no text is no failure
}

// Narrows names to those that have a readable text, with values in the same order. For names A, B
// and C where B has no text, the caller gets back A and C with two values. An empty request fails,
// and a failed search empties both lists.
HRESULT KORESheetDBItem::GetMappedTextIDValues(const KORISheet_var& sheet, KORListValKORUnicodeString& names,
                                               KORListValKORUnicodeString& values) {
  values.RemoveAll();
  if (names.IsEmpty()) return E_FAIL;
  KORListValKORUnicodeString foundNames, foundValues;
  HRESULT result = S_OK;
  for (const KORUnicodeString& name : names) {
    KORIDrwText_var text;
    // Only the last result survives the loop, which is enough because a failure depends on the
    // sheet and its view and not on the name.
    result = GetTextIDOnSheet(sheet, name, text);
    std::string string;
    if (SUCCEEDED(result) && text && SUCCEEDED(text->GetString(string))) {
      foundNames.Append(name);
      foundValues.Append(KORUnicodeString::FromUTF8(string));
    }
  }
  if (FAILED(result)) {
    names.RemoveAll();
    return result;
  }
  // Assigned after the loop, since the loop is still walking through names.
  names = foundNames;
  values = foundValues;
  return result;
}

// A sheet without a matching text is left as it is and the call succeeds, so the caller can go on
// to the parameters.
HRESULT KORESheetDBItem::SetMappedTextIDValue(const KORISheet_var& sheet, const KORUnicodeString& name,
                                              const KORUnicodeString& value) {
  KORIDrwText_var text;
  const HRESULT found = GetTextIDOnSheet(sheet, name, text);
  if (FAILED(found) || !text) return found;
  std::string current;
  const std::string wanted = value.ToUTF8();
  // An equal text is not written again, so that the sheet is not marked as modified for nothing.
  if (FAILED(text->GetString(current)) || current == wanted) return found;
  if (FAILED(text->SetString(wanted))) return E_FAIL;
  // The drawn text is updated before the sheet signals its modification.
  if (KORIDrwProperties_var properties{text}) properties->Update(0);
  if (KORIDBProperty_var property{sheet}) property->SignalModification();
  return found;
}

KORISheet_var KORESheetDBItem::Sheet() const { return KORISheet_var(GetExtendedObject()); }

KORDocumentRef KORESheetDBItem::SheetDocument() const {
  KORILinkableObject_var linkable(GetExtendedObject());
  return linkable ? linkable->GetDocument() : nullptr;
}

// Takes the sheet road or the document road by the sheet expose switch; the steps around the cache
// are the same for both. The measure scope is opened only for the document road.
HRESULT KORESheetDBItem::GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values,
                                       int keepInCache) {
  KORVtiPerfoInstance probe("DBItem", "SheetDBItem::GetProperties");
  CheckCache();
  HRESULT result = S_OK;
  if (!_propertyCacheValid) {
    if (KOREDBItemIntAdapter::GetExposeModeSheet()) {
      result = FillPropertiesInForSheet(Sheet(), names);
    } else {
      KORDocumentRef document = SheetDocument();
      KORVtiSpaEnvironmentScope measures(document, names);
      result = document ? FillPropertiesIn(document, names) : E_FAIL;
    }
    KeepCacheIfAllowed(result, keepInCache);
  }
  return AnswerFromCache(result, names, values);
}

// Searches each name in a fixed order: computed names, mapped text, sheet parameters, document
// parameters. The first hit wins, so a mapped text hides a parameter of the same name. Names found
// nowhere are left out, and the fill still returns S_OK.
HRESULT KORESheetDBItem::FillPropertiesInForSheet(const KORISheet_var& sheet, const KORListValKORUnicodeString& names) {
  KORVtiPerfoInstance probe("DBItem", "SheetDBItem::FillPropertiesInForSheet");
  if (!sheet) return E_FAIL;
  _cachedNames.RemoveAll();
  _cachedValues.RemoveAll();
  const KORDocumentRef document = SheetDocument();
  // The sheet's own parameters and those of its document, each loaded once per fill.
  KORListValKORBaseUnknown_var sheetParameters, documentParameters;
  KORListValKORUnicodeString sheetParameterNames, documentParameterNames;
  bool sheetLoaded = false, documentLoaded = false;

  for (const KORUnicodeString& name : names) {
    KORUnicodeString value;
    int found = 0;
    const std::string text = name.ToUTF8();
    if (text == "CN_VERSION_TO_READ") {
      found = SUCCEEDED(KORVtjGetMinimalVersionToRead(document.get(), value)) ? 1 : 0;
    } else if (text == "OEM Environment") {
      found = SUCCEEDED(KORVtiGetKORVAEnvironment(value)) ? 1 : 0;
    } else if (text == "CN_SHEET_NAME") {
      value = KORUnicodeString::FromUTF8(sheet->GetName());
      // Counts as found even when the sheet's name is empty, so no text or parameter can replace
      // it.
      found = 1;
    } else if (text == "CN_SHEET_FORMAT") {
      KORIDftSheetFormat_var sheetFormat(sheet);
      KORBaseUnknown_var formatObject;
      // A sheet with no readable format leaves found at 0, and the name is then searched among the
      // texts and parameters.
      if (sheetFormat && SUCCEEDED(sheetFormat->GetSheetFormat(formatObject))) {
        if (KORIDftFormat_var format{formatObject}) {
          value = KORUnicodeString::FromUTF8(format->GetName());
          found = 1;
        }
      }
    }
    if (!found) {
      KORIDrwText_var mapped;
      // Fails for a sheet without a view, and the name is then dropped before its parameters are
      // looked at. On such a sheet only the computed names can be answered.
      if (FAILED(GetTextIDOnSheet(sheet, name, mapped))) continue;
      std::string string;
      // A text that exists but cannot be read does not stop the search; the parameters come next.
      if (mapped && SUCCEEDED(mapped->GetString(string))) {
        value = KORUnicodeString::FromUTF8(string);
        found = 1;
      }
    }
    if (!found) {
      if (!sheetLoaded) {
        // Set before the load so that a failure is not repeated for each name. The current name is
        // dropped, and later ones go on to the document's parameters.
        sheetLoaded = true;
        // A sheet that publishes nothing has no parameters to search.
        KORIParmPublisher_var publisher(sheet);
        if (publisher && FAILED(KORVtiGetVisibleParms(publisher, sheetParameters, sheetParameterNames))) continue;
      }
      if (FAILED(KORVtiGetCkeProperty(sheetParameters, sheetParameterNames, name, value, found))) continue;
    }
    if (!found) {
      // Reached only by names the sheet does not know, so the document's parameters are often not
      // loaded at all.
      if (!documentLoaded) {
        documentLoaded = true;
        KORIParmPublisher_var publisher;
        if (FAILED(KORVtiGetParmPublisher(document, publisher)) ||
            FAILED(KORVtiGetVisibleParms(publisher, documentParameters, documentParameterNames)))
          continue;
      }
      if (FAILED(KORVtiGetCkeProperty(documentParameters, documentParameterNames, name, value, found))) continue;
    }
    if (!found) continue;
    _cachedNames.Append(name);
    _cachedValues.Append(value);
  }
  return S_OK;
}

// The same switch as in GetProperties picks the target, so a value is written to the side it is
// read from.
HRESULT KORESheetDBItem::SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) {
  KORVtiPerfoInstance probe("DBItem", "SheetDBItem::SetProperty");
  CheckCache();
  HRESULT result = E_FAIL;
  if (KOREDBItemIntAdapter::GetExposeModeSheet()) {
    result = SetPropertyOfSheet(Sheet(), _parameterCache, _parameterCacheNames, _parameterCacheValid, name, value);
  } else if (KORDocumentRef document = SheetDocument()) {
    result = KORVtiSetPropertyOfDoc(document, _parameterCache, _parameterCacheNames, _parameterCacheValid, name, value);
  }
  DropParameterCacheOutsideMode();
  return result;
}

// Writes the value to the mapped text and then to the sheet parameter of the same name, not to one
// or the other. Document parameters are not tried, though reading falls back on them. Returns 1, a
// success code other than S_OK, when name and value are both empty.
HRESULT KORESheetDBItem::SetPropertyOfSheet(const KORISheet_var& sheet, KORListValKORBaseUnknown_var& parameters,
                                            KORListValKORUnicodeString& parameterNames, int& valid,
                                            const KORUnicodeString& name, const KORUnicodeString& value) {
  KORVtiPerfoInstance probe("DBItem", "SheetDBItem::SetPropertyOfSheet");
  if (name.IsEmpty() && value.IsEmpty()) return 1;
  if (HRESULT written = SetMappedTextIDValue(sheet, name, value); FAILED(written)) return written;
  if (!valid) {
    // The flag being off means the lists may hold stale entries, so they are emptied before a new
    // load.
    parameters.RemoveAll();
    parameterNames.RemoveAll();
    KORIParmPublisher_var publisher(sheet);
    if (publisher && FAILED(KORVtiGetVisibleParms(publisher, parameters, parameterNames))) return E_FAIL;
    // Also set when the sheet publishes nothing: the empty lists then count as loaded, and the
    // next write does not ask again.
    valid = 1;
  }
  int found = 0;
  if (FAILED(KORVtiSetCkeProperty(parameters, parameterNames, name, value, found, KORILinkableObject_var(sheet))))
    return E_FAIL;
  // A name that is none of the sheet's parameters fails, even when a mapped text took the value.
  return found ? S_OK : E_FAIL;
}

// Shows the document that holds the sheet, as no sheet is passed on.
HRESULT KORESheetDBItem::GeneratePreview(const KORUnicodeString& format) {
  KORVtiPerfoInstance probe("DBItem", "SheetDBItem::GeneratePreview");
  KORDocumentRef document = SheetDocument();
  return document ? CreateDocumentPreview(document.get(), format) : E_FAIL;
}
