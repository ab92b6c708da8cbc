// KORVtiLifeCycleServices: the life-cycle services on lists of document items that go through the PDM's
// own screens (multiple check out and new release), and the copies of objects' files from the vault.
#pragma once

#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "WinHResult.h"

// What a multiple operation did, document by document: the file paths of the items whose objects the PDM
// carried the operation out on, and of those it did not (refused, failed, or cancelled by the user).
struct KORVtiMultipleOutcome {
  KORListValKORUnicodeString done;
  KORListValKORUnicodeString notDone;
};

class KORVtiLifeCycleServices {
 public:
  // ---- Multiple operations. The items' objects that are checked in or released are checked out (or given
  // a new release) by the PDM, each into its own item's folder (the work folder for an item without one):
  // the PDM's life-cycle dialog unless `noDialog`, the light life-cycle screen when the session prefers it.
  // Items in other states are left alone. 1 (S_FALSE) for an empty list or no item in such a state, S_OK
  // when the PDM carried the operation out, E_ABORT when the user cancelled it, E_FAIL when it refused or
  // failed (a refusal changes nothing). The PDM runs once per folder: when one folder's run fails, the others'
  // stand, and `outcome`, when given, names each item done and not done; a cancel leaves the folders after it
  // not done.
  static HRESULT MultipleCheckOut(const KORListValKORBaseUnknown_var& items, unsigned char noDialog,
                                  KORVtiMultipleOutcome* outcome = nullptr);
  static HRESULT MultipleNewRelease(const KORListValKORBaseUnknown_var& items, unsigned char noDialog,
                                    KORVtiMultipleOutcome* outcome = nullptr);

  // ---- Copies from the vault, of objects given as parallel lists of object ids and class ids, each into its
  // target folder (one per object, or none: the PDM work folder). An empty folder or the work folder takes the
  // copy to the work folder; another folder the copy with children there, after the notice "CopyNotifyDlg"
  // when the user interface is on. `paths` gets one path per object, in order. Light-weight option -1 or 1
  // sets the PDM's light-weight copy default off or on for the tree copy; a non-zero pause flag keeps the
  // PDM's events from the sink during the copies; single-revision flag 0 lets the tree copy treat several
  // revisions. S_OK when every object has its path; E_INVALIDARG for lists of unequal length; E_FAIL when a
  // copy failed or an object could not be brought to disk (`paths` emptied); without folders the work-folder
  // copy's answer.
  static HRESULT CopyFilesFromVault(const KORRawCollint& objectIds, const KORRawCollint& classIds,
                                    const KORListValKORUnicodeString& targetFolders, KORListValKORUnicodeString& paths,
                                    int lightWeight, int pause, unsigned char singleRevision);
  // The copy with children alone: S_OK, 1 (S_FALSE) for empty lists, E_FAIL for lists of unequal length, a
  // target folder that cannot be written, an object the PDM does not hold or in no known state (its entry
  // stays empty), or a failed copy (`paths` emptied: the trees are copied whole or not at all).
  static HRESULT CopyFilesFromVaultPropagate(const KORRawCollint& objectIds, const KORRawCollint& classIds,
                                             const KORListValKORUnicodeString& targetFolders,
                                             KORListValKORUnicodeString& paths, int lightWeight, int pause,
                                             unsigned char singleRevision);

 private:
  static HRESULT Multiple(const KORListValKORBaseUnknown_var& items, unsigned char noDialog, const char* operation,
                          KORVtiMultipleOutcome* outcome);
};
