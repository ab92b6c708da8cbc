// KORIVtiEngineInt: the integration engine the host's PDM-integration layer asks to carry out operations
// on the CAD side (connect, save, life cycle) and to find items; found by name through the engine manager.
#pragma once

#include "KORIDBItemInt.h"

#include <KORTaskController.h>

#include <cstdint>

// Declares the engine's operations and a template that forwards them to an implementation. A
// caller first obtains an item handle, from a path, an object, the current selection or a pair of
// PDM ids, and then gives that handle to the save, life-cycle or id calls. Those take the handle
// by value, while the finding and copying calls fill one by reference. The template passes
// arguments on unchecked, so null handles and pointers reach the implementation as they are.
class KORIVtiEngineInt : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT Connect(const KORUnicodeString& user, const KORUnicodeString& password) = 0;
  virtual HRESULT Disconnect() = 0;
  // Returns the answer itself and not an HRESULT, so it must be compared with zero; SUCCEEDED(0)
  // is true.
  virtual int32_t IsConnected() = 0;
  // Save, check-in and release are the operations that take a progress interface. It is a raw
  // pointer, and nothing in this interface passes its ownership.
  virtual HRESULT Save(KORIDBItemInt_var item, KORIProgressTaskUI* progress) = 0;
  virtual HRESULT LifeCycleCheckIn(KORIDBItemInt_var item, KORIProgressTaskUI* progress) = 0;
  virtual HRESULT LifeCycleRelease(KORIDBItemInt_var item, KORIProgressTaskUI* progress) = 0;
  virtual HRESULT LifeCycleCheckOut(KORIDBItemInt_var item) = 0;
  // Has the same signature as LifeCycleCheckOut, so the compiler will not notice if one is called
  // for the other. The same holds for the two new-release calls.
  virtual HRESULT LifeCycleCheckOutEx(KORIDBItemInt_var item) = 0;
  virtual HRESULT LifeCycleNewRelease(KORIDBItemInt_var item) = 0;
  virtual HRESULT LifeCycleNewReleaseEx(KORIDBItemInt_var item) = 0;
  virtual HRESULT LifeCycleUndoCheckOut(KORIDBItemInt_var item) = 0;
  // The revision is given as text, not as an object id, and the item is the one whose revision is
  // to be replaced.
  virtual HRESULT ReplaceSelectedRevision(KORIDBItemInt_var item, const KORUnicodeString& revision) = 0;
  virtual HRESULT GetVtiDBItemIntFromKORUnicodeString(const KORUnicodeString& path, KORIDBItemInt_var& item) = 0;
  // Takes a raw object pointer where its sibling takes a path; both deliver the item through the
  // last parameter.
  virtual HRESULT GetVtiDBItemIntFromKORBaseUnknown(KORBaseUnknown* object, KORIDBItemInt_var& item) = 0;
  virtual HRESULT GetCurrentItem(KORIDBItemInt_var& item) = 0;
  // The list holds base handles, so each element has to be cast to KORIDBItemInt before it can be
  // given to Save or a life-cycle call.
  virtual HRESULT GetCurrentItems(KORListValKORBaseUnknown_var& items) = 0;
  virtual HRESULT GetCurrentDocAsItem(KORIDBItemInt_var& item) = 0;
  virtual HRESULT GetCurrentDocsAsItems(KORListValKORBaseUnknown_var& items) = 0;
  // Together with GetItemClassID this gives the pair of ids that CopyAndOpenObject and
  // CopyObjectFile take, object id first. Each call has its own HRESULT, so one may succeed while
  // the other fails.
  virtual HRESULT GetItemObjectID(KORIDBItemInt_var item, int32_t& objectId) = 0;
  virtual HRESULT GetItemClassID(KORIDBItemInt_var item, int16_t& classId) = 0;
  // Starts from PDM ids instead of an item handle, and `item` carries the result back.
  virtual HRESULT CopyAndOpenObject(int32_t objectId, int16_t classId, KORIDBItemInt_var& item) = 0;
  virtual HRESULT CopyObjectFile(int32_t objectId, int16_t classId, KORIDBItemInt_var& item) = 0;
  // The mode is the return value, so there is no separate failure code; SetUIMode does report one.
  virtual int32_t GetUIMode() = 0;
  virtual HRESULT SetUIMode(int32_t mode) = 0;
  virtual HRESULT RefreshInfo() = 0;
  virtual HRESULT GetStorageName(KORIDBItemInt_var item, KORUnicodeString& storageName) = 0;
};
KORDeclareHandle(KORIVtiEngineInt);

template <class Impl>
class TIEKORIVtiEngineInt : public KORTieBase<KORIVtiEngineInt, Impl> {
  // Gives the forwarders a short name for the target; the dependent base makes `this->` necessary.
  Impl* T() const { return this->Target(); }

 public:
  using KORTieBase<KORIVtiEngineInt, Impl>::KORTieBase;
  HRESULT Connect(const KORUnicodeString& user, const KORUnicodeString& password) override {
    return T()->Connect(user, password);
  }
  HRESULT Disconnect() override { return T()->Disconnect(); }
  int32_t IsConnected() override { return T()->IsConnected(); }
  HRESULT Save(KORIDBItemInt_var item, KORIProgressTaskUI* progress) override {
    // Only the handle is moved, since it is this function's own copy; the progress pointer is
    // passed on as received.
    return T()->Save(std::move(item), progress);
  }
  HRESULT LifeCycleCheckIn(KORIDBItemInt_var item, KORIProgressTaskUI* progress) override {
    return T()->LifeCycleCheckIn(std::move(item), progress);
  }
  HRESULT LifeCycleRelease(KORIDBItemInt_var item, KORIProgressTaskUI* progress) override {
    // Each by-value handle is moved exactly once, as the last use of the parameter; code added
    // after the call must not read `item`.
    return T()->LifeCycleRelease(std::move(item), progress);
  }
  HRESULT LifeCycleCheckOut(KORIDBItemInt_var item) override { return T()->LifeCycleCheckOut(std::move(item)); }
  HRESULT LifeCycleCheckOutEx(KORIDBItemInt_var item) override { return T()->LifeCycleCheckOutEx(std::move(item)); }
  HRESULT LifeCycleNewRelease(KORIDBItemInt_var item) override { return T()->LifeCycleNewRelease(std::move(item)); }
  HRESULT LifeCycleNewReleaseEx(KORIDBItemInt_var item) override {
    return T()->LifeCycleNewReleaseEx(std::move(item));
  }
  HRESULT LifeCycleUndoCheckOut(KORIDBItemInt_var item) override {
    return T()->LifeCycleUndoCheckOut(std::move(item));
  }
  HRESULT ReplaceSelectedRevision(KORIDBItemInt_var item, const KORUnicodeString& revision) override {
    return T()->ReplaceSelectedRevision(std::move(item), revision);
  }
  HRESULT GetVtiDBItemIntFromKORUnicodeString(const KORUnicodeString& path, KORIDBItemInt_var& item) override {
    return T()->GetVtiDBItemIntFromKORUnicodeString(path, item);
  }
  HRESULT GetVtiDBItemIntFromKORBaseUnknown(KORBaseUnknown* object, KORIDBItemInt_var& item) override {
    return T()->GetVtiDBItemIntFromKORBaseUnknown(object, item);
  }
  HRESULT GetCurrentItem(KORIDBItemInt_var& item) override { return T()->GetCurrentItem(item); }
  HRESULT GetCurrentItems(KORListValKORBaseUnknown_var& items) override { return T()->GetCurrentItems(items); }
  HRESULT GetCurrentDocAsItem(KORIDBItemInt_var& item) override { return T()->GetCurrentDocAsItem(item); }
  HRESULT GetCurrentDocsAsItems(KORListValKORBaseUnknown_var& items) override {
    return T()->GetCurrentDocsAsItems(items);
  }
  HRESULT GetItemObjectID(KORIDBItemInt_var item, int32_t& objectId) override {
    return T()->GetItemObjectID(std::move(item), objectId);
  }
  HRESULT GetItemClassID(KORIDBItemInt_var item, int16_t& classId) override {
    return T()->GetItemClassID(std::move(item), classId);
  }
  HRESULT CopyAndOpenObject(int32_t objectId, int16_t classId, KORIDBItemInt_var& item) override {
    return T()->CopyAndOpenObject(objectId, classId, item);
  }
  HRESULT CopyObjectFile(int32_t objectId, int16_t classId, KORIDBItemInt_var& item) override {
    return T()->CopyObjectFile(objectId, classId, item);
  }
  int32_t GetUIMode() override { return T()->GetUIMode(); }
  HRESULT SetUIMode(int32_t mode) override { return T()->SetUIMode(mode); }
  HRESULT RefreshInfo() override { return T()->RefreshInfo(); }
  HRESULT GetStorageName(KORIDBItemInt_var item, KORUnicodeString& storageName) override {
    return T()->GetStorageName(std::move(item), storageName);
  }
};
