// SaveAsTypeManager: the save of a document as another document type, for exchange. The PDM gets a new
// document object of the exchange class, the host writes the document to a new file of the target type in
// the PDM's work folder, and, when asked, the source's PDM object is linked to the new one by an exchange link.
// The save-as-type command makes one on its stack for one save.
#pragma once

#include "IVt.h"
#include "KORIDBItemInt.h"
#include "KORTaskController.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

class SaveAsTypeManager {
 public:
  // `targetType` is a target type of the exchange table; a non-zero `link` links the source to the new document.
  SaveAsTypeManager(const KORIDBItemInt_var& item, const KORUnicodeString& targetType, int link);
  virtual ~SaveAsTypeManager();
  SaveAsTypeManager(const SaveAsTypeManager&) = delete;
  SaveAsTypeManager& operator=(const SaveAsTypeManager&) = delete;

  // The whole save as type, with the save report shown at its end. S_OK once the new object, its file and
  // (when asked) its link are made. E_FAIL with nothing done when not connected, without item, target type
  // or progress task, or for an item the PDM does not hold the type of. A refusal (the PDM's save dialog
  // cancelled, an existing file not to be replaced) answers E_ABORT; a failure its status, with its message
  // shown. A refusal or a failure of the disk save leaves neither the new PDM object nor a file behind.
  HRESULT VantorelSaveAsType(KORIProgressTaskUI* progress);

  // Binds and fills the source list (the item's standard row) and the new list (the row of the new document:
  // a path in the work folder at which neither a file nor a document of the PDM is, the target's file type
  // and behaviour, the exchange class when the PDM has one).
  HRESULT PrepareBothRecordLists(IVtRecordList& source, IVtRecordList& created);
  // The PDM's save of the new list's row, with its save dialog when the user interface is on; row 0 then
  // holds the path the PDM settled on. E_ABORT when the user cancelled; E_FAIL, with its message, otherwise.
  HRESULT SaveAsTypeInVantorel(const IVtRecordList& created);
  // Writes a copy of the item's document, of the type of the path's extension, at the path.
  HRESULT SaveAsTypeOnDisc(const KORUnicodeString& path);
  // The exchange link from the source's object to the new one, the source's other exchange links kept.
  HRESULT CreateAndUpdateLinks(const IVtRecordList& source, const IVtRecordList& created);
  // Adds to the new list one row per object the source is already linked to by an exchange link.
  HRESULT GetExistingChildrenOfExchangeType(const IVtRecordList& source, const IVtRecordList& created);

 private:
  // What the PDM save made: the object of the new document when this save made it, else nothing.
  struct NewObject {
    long objectId = 0;
    short classId = 0;
  };
  // Whether the settled path may be written: inside the work folder, with the target's extension, and, when
  // a file is there, the user's leave to replace it. S_OK, E_ABORT when refused.
  HRESULT CheckTarget(const KORUnicodeString& path, bool& replaces);
  // Takes back the PDM save: deletes the object the save made, if it made one.
  void DeleteNewObject(const NewObject& made);

  KORIDBItemInt_var _item;
  KORUnicodeString _targetType;
  int _link = 0;
  KORUnicodeString _workFolder;
  KORUnicodeString _extension;
};
