// KOREZELVtiDBItem: the module's document item behind KORIDBItem for parts, products and drawings (their
// properties read in the order the PDM mapping relies on, one property written, the preview), with its
// per-item property cache and the process-wide attribute cache mode that keeps it; the base of the variants.
#pragma once

#include "KORVtiAttributeCacheMode.h"
#include "KORVtiFramework.h"
#include "items/KORVtiPropertyReaders.h"

#include <KORDocument.h>
#include <KORIDBItem.h>
#include <KORIDBItemInt.h>
#include <KORListVal.h>
#include <KORParmInterfaces.h>
#include <KORUnicodeString.h>

#include <WinHResult.h>

#include <functional>

class KOREZELVtiDBItem : public KORBaseUnknown {
  KORDeclareClass
 public:
  KOREZELVtiDBItem();
  ~KOREZELVtiDBItem() override;

  // KORIDBItem, in slot order (the adapter exposes them in the interface's order).
  // While the cache mode holds a valid cache, the names asked are not looked at: the call answers the
  // names and values of the fill that made it valid.
  virtual HRESULT GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values, int keepInCache);
  virtual HRESULT SetProperty(const KORUnicodeString& name, const KORUnicodeString& value);
  // Always S_OK for a document item.
  virtual HRESULT GeneratePreview(const KORUnicodeString& format);

  // 1 or more enters the attribute cache mode, 0 or less leaves it; brackets nest, the counter never goes
  // below 0, and only an entry from 0 starts a new cache generation.
  static void SetAttributeCacheMode(int mode);
  // 1 while the mode is entered, else 0.
  static int GetAttributeCacheMode();
  static KORBaseUnknown* CreateItself();

 protected:
  // Reads the names asked of the document into the cache, in the order asked; names no source knows are
  // left out. E_FAIL for no document, or a drawing document whose drawing cannot be had.
  HRESULT FillPropertiesIn(const KORDocumentRef& document, const KORListValKORUnicodeString& names);
  HRESULT CreateDocumentPreview(const KORDocument* document, const KORUnicodeString& format);

  // The cache check every operation opens with: outside the mode, or in a new generation, both caches go.
  void CheckCache();
  // After a fill: the cache is kept when it succeeded inside the mode and the caller asked to keep it.
  void KeepCacheIfAllowed(HRESULT fill, int keepInCache);
  // The answer of GetProperties: both lists emptied, then the cache copied in on success.
  HRESULT AnswerFromCache(HRESULT result, KORListValKORUnicodeString& names, KORListValKORUnicodeString& values) const;
  // After a write: outside the mode the parameter cache is not kept, and a write that took its value makes
  // the next read read again, so that the item never answers what it has just overwritten.
  void AfterWrite(HRESULT written);

  // Knowledge parameters loaded once per fill from a publisher, then searched by name.
  struct ParameterSearch {
    using PublisherOf = std::function<HRESULT(KORIParmPublisher_var&)>;
    // E_FAIL when the publisher cannot be had (on the first call only: later calls search empty lists) or
    // the parameter cannot be read; a null publisher publishes nothing.
    HRESULT Find(const PublisherOf& publisherOf, const KORUnicodeString& name, KORUnicodeString& value, int& found);

    bool loaded = false;
    KORListValKORBaseUnknown_var parameters;
    KORListValKORUnicodeString names;
    KORNameIndex index;  // of names, so that a fill of many names reads the list once
  };

  // The two names every item answers from the host rather than from the document's content:
  // "CN_VERSION_TO_READ" and "OEM Environment". found stays 0 for other names or a failed read.
  static void ReadHostProperty(const KORDocumentRef& document, const KORUnicodeString& name, KORUnicodeString& value,
                               int& found);
  // The operations of an item with the cache check and cache keeping of every item: the item's own fill or
  // writer when `exposed` (a component or sheet that its expose mode makes an item of its own), else its
  // document's. E_FAIL without a document.
  HRESULT GetPropertiesOfPartOrDocument(int exposed, const std::function<HRESULT()>& ownFill,
                                        const KORDocumentRef& document, KORListValKORUnicodeString& names,
                                        KORListValKORUnicodeString& values, int keepInCache);
  HRESULT SetPropertyOfPartOrDocument(int exposed, const std::function<HRESULT()>& ownWriter,
                                      const KORDocumentRef& document, const KORUnicodeString& name,
                                      const KORUnicodeString& value);

  // The host's item view of the extended object, and the document the item stands for.
  KORIDBItemInt_var ItemInt() const;
  KORDocumentRef ExtendedDocument() const;

  // Fields, in the order the host's item has them.
  KORListValKORUnicodeString _sheetTextNames;
  KORListValKORUnicodeString _sheetTextValues;
  int _sheetTextsCollected = 0;
  KORListValKORUnicodeString _cachedValues;
  KORListValKORUnicodeString _cachedNames;
  int _propertyCacheValid = 0;
  KORListValKORBaseUnknown_var _parameterCache;
  KORListValKORUnicodeString _parameterCacheNames;
  int _parameterCacheValid = 0;
  int _generationSeen = 0;

 private:
  HRESULT GetSheets(KORListValKORBaseUnknown_var& sheets) const;
  HRESULT GetTextIDPropValueOnSheet(KORUnicodeString name, KORUnicodeString& value,
                                    const KORListValKORUnicodeString& names, int& found);
  HRESULT GetMappedTextIDValuesOnAllSheets(const KORListValKORUnicodeString& names);
  // `mapped` tells whether any sheet has a text mapped to the name.
  HRESULT SetMappedTextIDValuesOnSheets(KORUnicodeString name, KORUnicodeString value, int& mapped);
  // A drawing whose sheets are no items of their own answers its sheets' mapped texts.
  bool ReadsSheetTexts() const;

  static int s_cacheModeCounter;
  static int s_cacheGeneration;
};

KORDeclareTIECreator(KORIDBItem, KOREZELVtiDBItem);

// Whether any of the measures that need the document's space-analysis environment is asked.
bool KORVtiAsksForMeasures(const KORListValKORUnicodeString& names);

// The space-analysis environment of a document held open for a scope when measures are asked.
class KORVtiSpaEnvironmentScope {
 public:
  KORVtiSpaEnvironmentScope(const KORDocumentRef& document, const KORListValKORUnicodeString& names);
  ~KORVtiSpaEnvironmentScope();
  KORVtiSpaEnvironmentScope(const KORVtiSpaEnvironmentScope&) = delete;
  KORVtiSpaEnvironmentScope& operator=(const KORVtiSpaEnvironmentScope&) = delete;

 private:
  KORBaseUnknown_var _environment;
};
