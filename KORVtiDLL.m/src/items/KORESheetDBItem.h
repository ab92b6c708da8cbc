// KORESheetDBItem: the item of a drawing sheet behind KORIDBItem. Exposed, a sheet answers its name, its
// format, its mapped texts and its parameters; not exposed, its drawing's properties. Its statics find, read
// and write the drawing texts mapped to a property on one sheet, for the drawing item too.
#pragma once

#include "items/KOREZELVtiDBItem.h"

#include <KORDftInterfaces.h>

class KORESheetDBItem : public KOREZELVtiDBItem {
  KORDeclareClass
 public:
  KORESheetDBItem();
  ~KORESheetDBItem() override;

  HRESULT GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values, int keepInCache) override;
  HRESULT SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) override;
  HRESULT GeneratePreview(const KORUnicodeString& format) override;

  // The first text of the sheet's view whose alias is the name; null (and S_OK) when none. E_FAIL only when
  // the sheet or its view cannot be had.
  static HRESULT GetTextIDOnSheet(const KORISheet_var& sheet, const KORUnicodeString& name, KORIDrwText_var& text);
  // In: the names; out: the names found on the sheet and, parallel, their texts' strings. Both lists empty
  // on failure or when no name was given (E_FAIL).
  static HRESULT GetMappedTextIDValues(const KORISheet_var& sheet, KORListValKORUnicodeString& names,
                                       KORListValKORUnicodeString& values);
  // Writes the text mapped to the name when it holds another value, redraws it and signals the sheet's
  // PDM properties as modified; an unchanged text is left alone. `found` (when given) tells whether the
  // sheet has a text mapped to the name.
  static HRESULT SetMappedTextIDValue(const KORISheet_var& sheet, const KORUnicodeString& name,
                                      const KORUnicodeString& value, int* found = nullptr);

 protected:
  HRESULT FillPropertiesInForSheet(const KORISheet_var& sheet, const KORListValKORUnicodeString& names);
  HRESULT SetPropertyOfSheet(const KORISheet_var& sheet, KORListValKORBaseUnknown_var& parameters,
                             KORListValKORUnicodeString& parameterNames, int& valid, const KORUnicodeString& name,
                             const KORUnicodeString& value);

 private:
  KORISheet_var Sheet() const;
  KORDocumentRef SheetDocument() const;
};

KORDeclareTIECreator(KORIDBItem, KORESheetDBItem);
