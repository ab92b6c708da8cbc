// Previews of documents: a file "<document file>.<format>" beside the document describing what it shows,
// and the test whether it is as recent as the document's file.
#pragma once

#include <KORBaseUnknown.h>
#include <KORDocument.h>
#include <KORListVal.h>
#include <KORUnicodeString.h>

class KORVtiPreviewServices {
 public:
  // The preview file of the document in that format ("cgm", "jpg"); E_FAIL for a document never saved
  // or an empty format.
  static HRESULT GetPreviewPath(const KORDocument* document, const KORUnicodeString& format, KORUnicodeString& path);
  // Writes the preview; E_FAIL when it cannot be written (an older preview stays as it was).
  static HRESULT CreateDocumentPreview(const KORDocument* document, const KORUnicodeString& format);
  // The preview of a file that may not be loaded: of its document in session, else of the file's content
  // read outside the session. E_FAIL when the file cannot be read as a document.
  static HRESULT CreateFilePreview(const KORUnicodeString& path, const KORUnicodeString& format);
  // 1 when the preview exists and is not older than the document's file; 0 otherwise.
  static int IsPreviewUpToDate(const KORDocument* document, const KORUnicodeString& format);
};

// 1 when a preview of the document in one of the formats is missing or older than its file; 0 otherwise (also
// for no format at all).
int KORVtiIsPreviewTSDirty(const KORDocument* document, const KORListValKORUnicodeString& extensions);
// The check before save of a document that may need a save for its previews alone: the document's item is
// appended to `checked` (a document checked already is not checked again) and, when a preview in one of the
// formats is out of date, to `itemsToSave` unless it is there. E_FAIL for a document without item.
HRESULT KORVtiCheckPreviewTSDirtyBeforeSave(const KORDocumentRef& document, const KORListValKORUnicodeString& extensions,
                                            KORListValKORBaseUnknown_var& itemsToSave,
                                            KORListValKORBaseUnknown_var& checked);
