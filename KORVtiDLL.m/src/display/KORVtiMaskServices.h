// KORVtiMaskServices: the PDM's file types as the state display and the preview writers need them: the
// object identifier of a file type, its preview masks and the preview extensions derived from them, each
// asked of the PDM once and kept.
#pragma once

#include "KORListVal.h"
#include "KORRawColl.h"
#include "KORUnicodeString.h"
#include "KORVtiStatic.h"
#include "WinHResult.h"

class KORVtiMaskServices {
 public:
  // The object identifier of the PDM's "File Type" object of that name; -1 when there is not exactly one or
  // the PDM fails. Found identifiers are kept for the life of the process.
  static int GetFileTypeObjectId(const KORUnicodeString& fileTypeName);
  // The preview mask text of a file type ("*.jpg, *.cgm"), kept until ResetAll; E_FAIL when the file type
  // has no preview tool or the PDM fails.
  static HRESULT GetMasksFromVantorel(int& fileTypeObjectId, KORUnicodeString& maskText);
  // The masks of that text, split at ",", stripped of blanks, each once in order of first appearance.
  static HRESULT GetPreviewMasks(int& fileTypeObjectId, KORListValKORUnicodeString& masks);
  // What follows the first dot of each mask ("jpg" for "*.jpg"); E_FAIL for an unknown file type.
  static HRESULT GetPreviewExtension(const KORUnicodeString& fileTypeName, KORListValKORUnicodeString& extensions);
  // Forgets the mask texts (at disconnection: another database may give other masks).
  static HRESULT ResetAll();
  // Forgets the file-type identifiers too, as a new process would (tests run many cases in one process).
  static void ForgetFileTypes();

  // Mask texts by file-type object identifier; file-type object identifiers by name.
  static KORVtiStatic<KORRawCollint> _MaskFileTypeIds;
  static KORVtiStatic<KORListValKORUnicodeString> _MaskTexts;
  static KORVtiStatic<KORRawCollint> _FileTypeObjectIds;
  static KORVtiStatic<KORListValKORUnicodeString> _FileTypeNames;
};
