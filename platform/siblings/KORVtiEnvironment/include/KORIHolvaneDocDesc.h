// KORIHolvaneDocDesc: what a descriptor of the Holvane environment answers beyond the host's descriptor
// interfaces: the PDM object it stands for, its load state, the documents that point to it and how it loads.
#pragma once

#include <KORDocId.h>
#include <KORTie.h>

#include <WinHResult.h>

#include <cstdint>

class KORIHolvaneDocDesc : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetObjectInfo(int16_t& classId, int32_t& objectId) = 0;
  virtual HRESULT SetClassId(int16_t classId) = 0;
  virtual HRESULT SetObjectId(int32_t objectId) = 0;
  // 1 once the file was found on disk by a load or a time stamp was computed, else 0.
  virtual HRESULT GetState(int32_t& state) = 0;
  virtual HRESULT AddPointingObject(const KORIDocId& pointing) = 0;
  virtual HRESULT RemovePointingObject(const KORIDocId& pointing) = 0;
  virtual HRESULT GetPointingObjectCount(int32_t& count) = 0;
  // 1 loads through the PDM file catalogue, anything else copies from the vault.
  virtual HRESULT SetLoadMode(int32_t mode) = 0;
  virtual HRESULT GetLoadMode(int32_t& mode) = 0;
  virtual HRESULT SetSecondMode(int32_t mode) = 0;
  virtual HRESULT GetSecondMode(int32_t& mode) = 0;
};
KORDeclareHandle(KORIHolvaneDocDesc);

template <class Impl>
class TIEKORIHolvaneDocDesc : public KORTieBase<KORIHolvaneDocDesc, Impl> {
  Impl* T() const { return this->Target(); }

 public:
  using KORTieBase<KORIHolvaneDocDesc, Impl>::KORTieBase;
  HRESULT GetObjectInfo(int16_t& classId, int32_t& objectId) override { return T()->GetObjectInfo(classId, objectId); }
  HRESULT SetClassId(int16_t classId) override { return T()->SetClassId(classId); }
  HRESULT SetObjectId(int32_t objectId) override { return T()->SetObjectId(objectId); }
  HRESULT GetState(int32_t& state) override { return T()->GetState(state); }
  HRESULT AddPointingObject(const KORIDocId& pointing) override { return T()->AddPointingObject(pointing); }
  HRESULT RemovePointingObject(const KORIDocId& pointing) override { return T()->RemovePointingObject(pointing); }
  HRESULT GetPointingObjectCount(int32_t& count) override { return T()->GetPointingObjectCount(count); }
  HRESULT SetLoadMode(int32_t mode) override { return T()->SetLoadMode(mode); }
  HRESULT GetLoadMode(int32_t& mode) override { return T()->GetLoadMode(mode); }
  HRESULT SetSecondMode(int32_t mode) override { return T()->SetSecondMode(mode); }
  HRESULT GetSecondMode(int32_t& mode) override { return T()->GetSecondMode(mode); }
};
