// ZELEngine: the module's integration engine, found by the host's engine manager under "ZELEngine", with its
// creator: connect, disconnect, the user-interface mode and the refresh of PDM information. Its provider,
// a code extension of the same type, is KORVtiZELProvider.
#pragma once

#include "KORICreateInstance.h"
#include "KORIVtiEngineInt.h"
#include "KORVtiItemServices.h"

#include "KORDocument.h"

#include <cstdint>
#include <vector>

class ZELEngine : public KORVtiEngineAdapterInt {
  KORDeclareClass
 public:
  HRESULT Connect(const KORUnicodeString& user, const KORUnicodeString& password);
  HRESULT Disconnect();
  int32_t IsConnected();
  // The save of the item into the PDM, a PDM failure reported through the provider.
  HRESULT Save(KORIDBItemInt_var item, KORIProgressTaskUI* progress);
  // The life-cycle and copy slots come with the life-cycle subsystem: until then they refuse with E_NOTIMPL.
  HRESULT LifeCycleCheckIn(KORIDBItemInt_var item, KORIProgressTaskUI* progress);
  HRESULT LifeCycleRelease(KORIDBItemInt_var item, KORIProgressTaskUI* progress);
  HRESULT LifeCycleCheckOut(KORIDBItemInt_var item);
  HRESULT LifeCycleCheckOutEx(KORIDBItemInt_var item);
  HRESULT LifeCycleNewRelease(KORIDBItemInt_var item);
  HRESULT LifeCycleNewReleaseEx(KORIDBItemInt_var item);
  HRESULT LifeCycleUndoCheckOut(KORIDBItemInt_var item);
  HRESULT ReplaceSelectedRevision(KORIDBItemInt_var item, const KORUnicodeString& revision);
  HRESULT GetItemObjectID(KORIDBItemInt_var item, int32_t& objectId);
  HRESULT GetItemClassID(KORIDBItemInt_var item, int16_t& classId);
  HRESULT CopyAndOpenObject(int32_t objectId, int16_t classId, KORIDBItemInt_var& item);
  HRESULT CopyObjectFile(int32_t objectId, int16_t classId, KORIDBItemInt_var& item);
  int32_t GetUIMode();
  HRESULT SetUIMode(int32_t mode);
  HRESULT RefreshInfo();
  HRESULT GetStorageName(KORIDBItemInt_var item, KORUnicodeString& storageName);

  // The component a script asked to insert, read by the select-and-add of the open path.
  static void SetInsertComponentClassId(int16_t classId);
  static void SetInsertComponentObjectId(int32_t objectId);
  static int16_t GetInsertComponentClassId();
  static int32_t GetInsertComponentObjectId();

  // Documents the PDM holds follow their PDM state: writable when checked out, read-only when checked in,
  // released or obsolete; unsaved documents and those without a state are left as they are.
  static void UpdateReadWriteByState(const std::vector<KORDocumentRef>& documents);

  // Hands a caught automation exception to the current engine's provider, titled by the operation.
  static void ReportFatalException(const KORUnicodeString& title);
};

class ZELEngineCreate : public KORBaseUnknown {
  KORDeclareClass
 public:
  HRESULT CreateInstance(void** out);
};

// The adapter creators the registration pass names (pairs 16, 17, 20).
KORDeclareTIECreator(KORIVtiEngineInt, ZELEngine);
KORDeclareTIECreator(KORICreateInstance, ZELEngineCreate);
