// The document item: properties of parts, products and drawings read once per cache generation while the
// attribute cache mode holds, in the order of sources the PDM mapping relies on, and written back.
#include "items/KOREZELVtiDBItem.h"

#include "items/KORESheetDBItem.h"
#include "session/KORVtiFeatureSwitches.h"
#include "items/KORVtiPropertyReaders.h"
#include "items/KORVtiPropertyWriters.h"

#include <KORDftInterfaces.h>
#include <KORDocumentObject.h>
#include <KOREDBItemIntAdapter.h>
#include <KORSpecInterfaces.h>
#include <KORVtiDocServices.h>
#include <KORVtiItemManager.h>
#include <KORVtiPerfoManager.h>
#include <KORVtiPreviewServices.h>

#include <functional>

// Answers and writes named properties of a document, and supplies the cache and dispatch steps
// that derived items reuse. A read runs CheckCache, fills _cachedNames and _cachedValues if they
// are not valid, may mark them valid with KeepCacheIfAllowed, and copies them out in
// AnswerFromCache. A write runs CheckCache, passes the value to the writers and ends with
// AfterWrite, which drops what the write made stale. Two static counters, the depth of the cache
// mode and its generation, are shared by all items and decide how long a cache lives. For drawings
// whose sheets are not exposed, texts on the sheets serve as one more source and target.
KORVtiImplementClass(KOREZELVtiDBItem, KORDataExtension, KORBaseUnknown, "KORDocument", "KORProduct", "KORPart",
                     "KORDrawing")
KORImplementTIE(KORIDBItem, KOREZELVtiDBItem)

int KOREZELVtiDBItem::s_cacheModeCounter = 0;
// Raised at each outermost entry into the cache mode, which makes every item's cache stale without
// having to visit the items.
int KOREZELVtiDBItem::s_cacheGeneration = 1;

namespace {
bool Is(const KORUnicodeString& name, const char* text) { return name.ToUTF8() == text; }
}  // namespace

// One measure name is enough; the scope below uses this to skip the environment for reads that
// need no measures.
bool KORVtiAsksForMeasures(const KORListValKORUnicodeString& names) {
  for (const KORUnicodeString& name : names)
    if (Is(name, "CN_MASS") || Is(name, "CN_VOLUME") || Is(name, "CN_SURFACE")) return true;
  return false;
}

KORVtiSpaEnvironmentScope::KORVtiSpaEnvironmentScope(const KORDocumentRef& document,
                                                     const KORListValKORUnicodeString& names) {
  if (!document || !KORVtiAsksForMeasures(names)) return;
  KORISpaEnvironment_var environment(document->GetObject());
  // A document without the environment is read all the same: its measures are what its inertia holds.
  if (environment && SUCCEEDED(environment->Init())) _environment = KORBaseUnknown_var(environment);
}

KORVtiSpaEnvironmentScope::~KORVtiSpaEnvironmentScope() {
  if (KORISpaEnvironment_var environment{_environment}) environment->Close();
}

KOREZELVtiDBItem::KOREZELVtiDBItem() = default;

KOREZELVtiDBItem::~KOREZELVtiDBItem() {
  _cachedNames.RemoveAll();
  _cachedValues.RemoveAll();
  _parameterCache.RemoveAll();
  _parameterCacheNames.RemoveAll();
  _propertyCacheValid = 0;
  _parameterCacheValid = 0;
}

KORBaseUnknown* KOREZELVtiDBItem::CreateItself() { return KORObjectAllocator::New<KOREZELVtiDBItem>(); }

// Entries nest. From depth 0 and generation 1, a first entry gives depth 1 and generation 2; a
// nested one gives depth 2 and leaves the generation, so the inner user shares the caches. Two
// leaves return to 0, and the next entry starts generation 3.
void KOREZELVtiDBItem::SetAttributeCacheMode(int mode) {
  if (mode >= 1) {
    if (s_cacheModeCounter <= 0) {
      ++s_cacheGeneration;
      s_cacheModeCounter = 1;
    } else {
      ++s_cacheModeCounter;
    }
  } else if (s_cacheModeCounter > 0) {
    --s_cacheModeCounter;  // an unbalanced leave is harmless
  }
}

int KOREZELVtiDBItem::GetAttributeCacheMode() { return s_cacheModeCounter > 0 ? 1 : 0; }

// The guard pairs each entry with a leave, also on an early return; a missed leave would keep the
// depth above 0, and no new generation would start.
KORVtiAttributeCacheModeGuard::KORVtiAttributeCacheModeGuard() { KOREZELVtiDBItem::SetAttributeCacheMode(1); }
KORVtiAttributeCacheModeGuard::~KORVtiAttributeCacheModeGuard() { KOREZELVtiDBItem::SetAttributeCacheMode(0); }

// Must run before either valid flag is trusted. Outside the mode it drops both caches on each
// call; inside, only on the item's first call in a new generation. An item filled in generation 2
// therefore reads afresh in generation 3.
void KOREZELVtiDBItem::CheckCache() {
  if (_generationSeen != s_cacheGeneration || s_cacheModeCounter <= 0) {
    _propertyCacheValid = 0;
    _parameterCacheValid = 0;
    _generationSeen = s_cacheGeneration;
  }
}

// Without this mark the lists still answer the current call, since AnswerFromCache does not look
// at the flag; the next call then fills them again.
void KOREZELVtiDBItem::KeepCacheIfAllowed(HRESULT fill, int keepInCache) {
  if (SUCCEEDED(fill) && s_cacheModeCounter > 0 && keepInCache) _propertyCacheValid = 1;
}

// Replaces the requested names with those found, parallel to their values; on failure both lists
// come back empty. A valid cache answers with the names it was filled for, whatever the present
// call asks.
HRESULT KOREZELVtiDBItem::AnswerFromCache(HRESULT result, KORListValKORUnicodeString& names,
                                          KORListValKORUnicodeString& values) const {
  names.RemoveAll();
  values.RemoveAll();
  if (SUCCEEDED(result)) {
    names = _cachedNames;
    values = _cachedValues;
  }
  return result;
}

// Within the mode the parameter lists survive, so a run of writes loads them once. The property
// cache goes only on S_OK: a failure, or the S_FALSE of an empty sheet write, leaves it.
void KOREZELVtiDBItem::AfterWrite(HRESULT written) {
  if (s_cacheModeCounter <= 0) _parameterCacheValid = 0;
  if (written == S_OK) _propertyCacheValid = 0;
}

// Loads the parameters at the first name that gets this far. If that load fails, only this name
// gets the E_FAIL; later names search whatever lists are there.
HRESULT KOREZELVtiDBItem::ParameterSearch::Find(const PublisherOf& publisherOf, const KORUnicodeString& name,
                                                KORUnicodeString& value, int& found) {
  if (!loaded) {
    loaded = true;  // once per fill, even when loading fails
    KORIParmPublisher_var publisher;
    if (FAILED(publisherOf(publisher)) || FAILED(KORVtiGetVisibleParms(publisher, parameters, names))) return E_FAIL;
    // The index is built from the loaded names, so it must follow the load and be rebuilt if the
    // list changes.
    index = KORVtiIndexOfNames(names);
  }
  return KORVtiGetCkeProperty(parameters, names, index, name, value, found);
}

void KOREZELVtiDBItem::ReadHostProperty(const KORDocumentRef& document, const KORUnicodeString& name,
                                        KORUnicodeString& value, int& found) {
  // Resets found for each name, which lets the later sources run only while it is still 0.
  found = 0;
  if (Is(name, "CN_VERSION_TO_READ")) {
    found = SUCCEEDED(KORVtjGetMinimalVersionToRead(document.get(), value)) ? 1 : 0;
  } else if (Is(name, "OEM Environment")) {
    found = SUCCEEDED(KORVtiGetKORVAEnvironment(value)) ? 1 : 0;
  }
}

// The exposed flag takes precedence over the document; with neither, the result is E_FAIL. ownFill
// must write the cached lists itself, and may be empty only when exposed is 0, as GetProperties
// below passes it.
HRESULT KOREZELVtiDBItem::GetPropertiesOfPartOrDocument(int exposed, const std::function<HRESULT()>& ownFill,
                                                        const KORDocumentRef& document,
                                                        KORListValKORUnicodeString& names,
                                                        KORListValKORUnicodeString& values, int keepInCache) {
  CheckCache();
  HRESULT result = S_OK;
  if (!_propertyCacheValid) {
    result = E_FAIL;
    if (exposed) {
      result = ownFill();
    } else if (document) {
      // The scope must outlive the fill, because its destructor closes the environment that the
      // measures are read with.
      KORVtiSpaEnvironmentScope measures(document, names);
      result = FillPropertiesIn(document, names);
    }
    KeepCacheIfAllowed(result, keepInCache);
  }
  return AnswerFromCache(result, names, values);
}

HRESULT KOREZELVtiDBItem::SetPropertyOfPartOrDocument(int exposed, const std::function<HRESULT()>& ownWriter,
                                                      const KORDocumentRef& document, const KORUnicodeString& name,
                                                      const KORUnicodeString& value) {
  // Comes before the writer, which would otherwise use parameter lists from an earlier generation.
  CheckCache();
  HRESULT result = E_FAIL;
  if (exposed) {
    result = ownWriter();
  } else if (document) {
    result = KORVtiSetPropertyOfDoc(document, _parameterCache, _parameterCacheNames, _parameterCacheValid, name, value);
  }
  AfterWrite(result);
  return result;
}

KORIDBItemInt_var KOREZELVtiDBItem::ItemInt() const { return KORIDBItemInt_var(GetExtendedObject()); }

KORDocumentRef KOREZELVtiDBItem::ExtendedDocument() const { return KORDocumentObject::DocumentOf(GetExtendedObject()); }

HRESULT KOREZELVtiDBItem::GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values,
                                        int keepInCache) {
  KORVtiPerfoInstance probe("DBItem", "VtiDBItem::GetProperties");
  return GetPropertiesOfPartOrDocument(0, nullptr, ExtendedDocument(), names, values, keepInCache);
}

HRESULT KOREZELVtiDBItem::FillPropertiesIn(const KORDocumentRef& document, const KORListValKORUnicodeString& names) {
  KORVtiPerfoInstance probe("DBItem", "VtiDBItem::FillPropertiesIn");
  if (!document) return E_FAIL;
  _cachedNames.RemoveAll();
  _cachedValues.RemoveAll();
  ParameterSearch parameters;
  KORVtiUserPropertySearch userProperties(document);
  // Forces one new collection of the sheet texts per fill; those of an earlier fill were gathered
  // for other names.
  _sheetTextsCollected = 0;

  // Each source answers S_OK (found or not), a failure that drops the name, or, for the mapped texts, a
  // failure that ends the fill.
  enum class Outcome { Go, Drop, Fail };
  using Source = std::function<Outcome(const KORUnicodeString&, KORUnicodeString&, int&)>;
  const Source userProperty = [&](const KORUnicodeString& name, KORUnicodeString& value, int& found) {
    return FAILED(userProperties.Find(name, value, found)) ? Outcome::Drop : Outcome::Go;
  };
  const Source mappedText = [&](const KORUnicodeString& name, KORUnicodeString& value, int& found) {
    return FAILED(GetTextIDPropValueOnSheet(name, value, names, found)) ? Outcome::Fail : Outcome::Go;
  };
  const Source knowledgeParameter = [&](const KORUnicodeString& name, KORUnicodeString& value, int& found) {
    const auto publisherOf = [&](KORIParmPublisher_var& publisher) { return KORVtiGetParmPublisher(document, publisher); };
    return FAILED(parameters.Find(publisherOf, name, value, found)) ? Outcome::Drop : Outcome::Go;
  };
  // Read once, so all names of a fill follow the same order.
  const bool userPropertiesFirst = UseNewBehaviorZEL003ToManagerProperties() != 0;

  for (const KORUnicodeString& name : names) {
    KORUnicodeString value;
    int found = 0;
    ReadHostProperty(document, name, value, found);
    // Values of the host and the product come before the three ordered sources, and a failure here
    // drops the name without trying them.
    if (!found && FAILED(KORVtiGetProductDocProperty(document, name, value, found))) continue;

    // With the switch off, a name held both as a parameter and as a user property takes the
    // parameter's value; with it on, the user property's. A mapped text precedes the parameter in
    // both orders.
    const Source* order[3] = {&mappedText, &knowledgeParameter, &userProperty};
    if (userPropertiesFirst) {
      order[0] = &userProperty;
      order[1] = &mappedText;
      order[2] = &knowledgeParameter;
    }
    Outcome outcome = Outcome::Go;
    for (const Source* source : order) {
      if (found) break;
      outcome = (*source)(name, value, found);
      if (outcome != Outcome::Go) break;
    }
    // The lists may be half filled by now, but the failure keeps them from being marked valid and
    // AnswerFromCache returns none of them.
    if (outcome == Outcome::Fail) {
      _sheetTextsCollected = 0;
      return E_FAIL;
    }
    if (outcome == Outcome::Drop || !found) continue;
    _cachedNames.Append(name);
    _cachedValues.Append(value);
  }
  _sheetTextsCollected = 0;
  return S_OK;
}

// Once sheets are exposed, their own items answer for the texts, so the drawing leaves them alone.
// An item whose type cannot be read counts as no drawing.
bool KOREZELVtiDBItem::ReadsSheetTexts() const {
  KORIDBItemInt_var item = ItemInt();
  KORUnicodeString type;
  if (!item || FAILED(item->GetFileType(type))) return false;
  return type.ToUTF8() == "KORDrawing" && KOREDBItemIntAdapter::GetExposeModeSheet() == 0;
}

// Goes from the item's document through its drawing services to the drawing; a break in that chain
// is E_FAIL, while a drawing with no sheets is S_OK and an empty list.
HRESULT KOREZELVtiDBItem::GetSheets(KORListValKORBaseUnknown_var& sheets) const {
  sheets.RemoveAll();
  KORIDBItemInt_var item = ItemInt();
  KORDocumentRef document;
  if (!item || FAILED(item->GetDocument(document)) || !document) return E_FAIL;
  KORIDftDocumentServices_var services(document->GetObject());
  KORBaseUnknown_var drawingObject;
  if (!services || FAILED(services->GetDrawing(drawingObject)) || !drawingObject) return E_FAIL;
  KORIDrawing_var drawing(drawingObject);
  if (!drawing) return E_FAIL;
  sheets = drawing->GetSheets();
  return S_OK;
}

// The first call gathers the texts for all the names of the fill, so the sheets are walked once
// and not once per name. Later calls only look the name up.
HRESULT KOREZELVtiDBItem::GetTextIDPropValueOnSheet(KORUnicodeString name, KORUnicodeString& value,
                                                    const KORListValKORUnicodeString& names, int& found) {
  if (!ReadsSheetTexts()) return S_OK;
  if (!_sheetTextsCollected) {
    if (HRESULT hr = GetMappedTextIDValuesOnAllSheets(names); FAILED(hr)) return hr;
    _sheetTextsCollected = 1;
  }
  // Positions count from 1 and 0 means absent, so the position serves as the condition; found is
  // left as it was when there is no text.
  if (const int position = _sheetTextNames.Locate(name)) {
    value = _sheetTextValues[position];
    found = 1;
  }
  return S_OK;
}

HRESULT KOREZELVtiDBItem::GetMappedTextIDValuesOnAllSheets(const KORListValKORUnicodeString& names) {
  _sheetTextNames.RemoveAll();
  _sheetTextValues.RemoveAll();
  // A copy that shrinks as names are found. With A and B wanted, A on the first sheet and both on
  // the second, A keeps the first sheet's text and B takes the second's.
  KORListValKORUnicodeString wanted = names;
  KORListValKORBaseUnknown_var sheets;
  if (FAILED(GetSheets(sheets))) return E_FAIL;
  // A drawing without sheets, or a sheet without a view, holds no mapped texts: that is no reason to fail
  // the whole read, which would leave every other property of the drawing unread.
  for (const KORBaseUnknown_var& object : sheets) {
    // An empty request would make GetMappedTextIDValues fail, and no further sheet could add
    // anything.
    if (wanted.IsEmpty()) break;
    KORISheet_var sheet(object);
    if (!sheet) continue;
    // The call replaces this list with the names found, so it gets a copy and wanted stays whole
    // for the next sheet.
    KORListValKORUnicodeString foundNames = wanted, foundValues;
    if (FAILED(KORESheetDBItem::GetMappedTextIDValues(sheet, foundNames, foundValues))) continue;
    // A property mapped on several sheets keeps the first sheet's text: it is no longer wanted after it.
    for (int i = 1; i <= foundNames.Size(); ++i) {
      _sheetTextNames.Append(foundNames[i]);
      _sheetTextValues.Append(foundValues[i]);
      wanted.RemoveValue(foundNames[i]);
    }
  }
  return S_OK;
}

// Writes the text on each sheet that has one, whereas reading keeps the first sheet's.
HRESULT KOREZELVtiDBItem::SetMappedTextIDValuesOnSheets(KORUnicodeString name, KORUnicodeString value, int& mapped) {
  mapped = 0;
  KORListValKORBaseUnknown_var sheets;
  if (FAILED(GetSheets(sheets)) || name.IsEmpty()) return E_FAIL;
  // Stands when there is no sheet to write, so the caller sees that the texts took nothing.
  HRESULT result = E_FAIL;
  for (const KORBaseUnknown_var& object : sheets) {
    KORISheet_var sheet(object);
    if (!sheet) continue;
    int onSheet = 0;
    result = KORESheetDBItem::SetMappedTextIDValue(sheet, name, value, &onSheet);
    if (onSheet) mapped = 1;
  }
  return result;
}

HRESULT KOREZELVtiDBItem::SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) {
  KORVtiPerfoInstance probe("DBItem", "VtiDBItem::SetProperty");
  CheckCache();
  HRESULT result = KORVtiSetPropertyOfDoc(ExtendedDocument(), _parameterCache, _parameterCacheNames,
                                          _parameterCacheValid, name, value);
  if (ReadsSheetTexts()) {
    // The texts are written as well. The write succeeded when the document's writers or a mapped text took
    // the value: a parameter written on a drawing without sheets is no failure, nor is a name nothing
    // holds a success because the sheets could be walked.
    int mapped = 0;
    const HRESULT texts = SetMappedTextIDValuesOnSheets(name, value, mapped);
    // If the document's writers fail but a sheet has the text and takes it, the result turns to
    // S_OK. If the sheets were walked without a mapped text, the writers' own result stands.
    if (mapped && SUCCEEDED(texts))
      result = S_OK;
    else if (FAILED(result) && FAILED(texts))
      result = texts;
  }
  // Must come after the texts, since they can turn a failure into S_OK and the property cache has
  // to be dropped then.
  AfterWrite(result);
  return result;
}

// Also used by the sheet item, which returns this result to its caller.
HRESULT KOREZELVtiDBItem::CreateDocumentPreview(const KORDocument* document, const KORUnicodeString& format) {
  return KORVtiPreviewServices::CreateDocumentPreview(document, format);
}

HRESULT KOREZELVtiDBItem::GeneratePreview(const KORUnicodeString& format) {
  KORVtiPerfoInstance probe("DBItem", "VtiDBItem::GeneratePreview");
  if (KORDocumentRef document = ExtendedDocument())
    (void)CreateDocumentPreview(document.get(), format);  // a preview that cannot be written is no failure of the item
  if (KORIDBItemInt_var item = ItemInt()) {
    KORUnicodeString identifier;
    item->GetFilePath(identifier);
    // The preview file is no item of its own for the item manager.
    (void)KORVtiItemManager::Delete(identifier + KORUnicodeString(".") + format);
  }
  return S_OK;
}
