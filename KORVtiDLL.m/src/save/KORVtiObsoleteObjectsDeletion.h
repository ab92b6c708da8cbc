// KORVtiObsoleteObjectsDeletion: the PDM objects of sheets and components that vanished from a document,
// collected during one save (the objects kept in the document's file, less those saved again) and deleted
// from the PDM at its end.
#pragma once

#include <cstdint>

#include "KORIDBItemInt.h"
#include "KORRawColl.h"
#include "WinHResult.h"

class KORVtiObsoleteObjectsDeletion {
 public:
  KORVtiObsoleteObjectsDeletion() = default;
  virtual ~KORVtiObsoleteObjectsDeletion() = default;
  KORVtiObsoleteObjectsDeletion(const KORVtiObsoleteObjectsDeletion&) = delete;
  KORVtiObsoleteObjectsDeletion& operator=(const KORVtiObsoleteObjectsDeletion&) = delete;

  // Lists the other objects of a drawing's or product's file (latest revisions), each once.
  HRESULT AddAllChildrenList(const KORIDBItemInt_var& item);
  // Takes a sheet's or component's object out of the list: it still exists. A sheet or component whose PDM
  // identity cannot be read may be any listed object, so nothing is deleted afterwards (E_FAIL).
  HRESULT RemoveObjectToBeDeleted(const KORIDBItemInt_var& item);
  // Keeps in the list only the objects that were never checked in (state new): on the undo of a check out
  // they are those made while it lasted, which the restored file no longer holds. An object whose state
  // cannot be read is kept off the list.
  HRESULT KeepOnlyNewObjects();
  // Deletes the listed objects, without the PDM's scripts and refusing objects still linked; a refused
  // deletion leaves that object and goes on. S_FALSE without deleting anything when an item could not be
  // told apart; E_FAIL when a PDM object cannot be bound.
  HRESULT DeleteObsoleteObjects();
  // Position (from 1) of the pair, 0 when absent.
  int Find(int16_t classId, int32_t objectId) const;

  const KORRawCollint& ClassIds() const { return _classIds; }
  const KORRawCollint& ObjectIds() const { return _objectIds; }

 private:
  KORRawCollint _classIds;
  KORRawCollint _objectIds;
  bool _unknownItemSaved = false;
};
