// KORVtiZELHolvaneDocDesc: the descriptor of a document of the Holvane environment that a session document
// points to and whose file is not on disk. It stands for the PDM object (class id, object id) until the
// host needs the document, then brings its file from the PDM (from the vault, or through the file
// catalogue's fast copy), opens it and attaches it to the environment.
#pragma once

#include "KORDocDescriptor.h"
#include "KORHolvaneDocDesc.h"
#include "KORIHolvaneDocDesc.h"
#include "KORLifeCycleObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class KORVtiZELHolvaneDocDesc : public KORHolvaneDocDesc {
  KORDeclareClass
 public:
  explicit KORVtiZELHolvaneDocDesc(KORIDocId id = {});
  ~KORVtiZELHolvaneDocDesc() override;
  KORVtiZELHolvaneDocDesc(const KORVtiZELHolvaneDocDesc&) = delete;
  KORVtiZELHolvaneDocDesc& operator=(const KORVtiZELHolvaneDocDesc&) = delete;

  using KORHolvaneDocDesc::GetDocId;
  using KORHolvaneDocDesc::GetDocument;
  HRESULT GetDocLinks(std::vector<KORIDocId>& links);

  // The time the PDM gives the file (file catalogue, else the CAD dirty flag), kept once computed.
  HRESULT GetTimeStamp(KORTime*& time) override;
  // Brings the file from the PDM when it is not on disk, opens it and attaches it to the environment. A
  // copy that fails opens nothing, not even a file left at the path by an earlier copy.
  HRESULT LoadDoc(KORDocumentRef& document) override;
  HRESULT GetFilePath(KORUnicodeString& path) override;
  // Only to a path of the descriptor's own file name: the file is fetched from the vault into its own
  // folder first, then copied.
  HRESULT CopyToFile(const KORUnicodeString& target) override;
  void remove(int flag) override;

  HRESULT GetObjectInfo(int16_t& classId, int32_t& objectId);
  HRESULT SetClassId(int16_t classId);
  HRESULT SetObjectId(int32_t objectId);
  HRESULT GetState(int32_t& state);
  // Pointing documents are kept by their full path: two documents of one name in two folders are two.
  HRESULT AddPointingObject(const KORIDocId& pointing);
  HRESULT RemovePointingObject(const KORIDocId& pointing);
  HRESULT GetPointingObjectCount(int32_t& count);
  HRESULT SetLoadMode(int32_t mode);
  HRESULT GetLoadMode(int32_t& mode);
  HRESULT SetSecondMode(int32_t mode);
  HRESULT GetSecondMode(int32_t& mode);
  HRESULT GetUUID(KORUnicodeString& uuid);
  // The object's CAD dirty flag; E_FAIL unless it is above 0 (the value read is still given).
  HRESULT GetDirtyFlagValue(int32_t& value);

 private:
  // Fetches the object's file into `folder` under `fileName`, as the load mode says.
  HRESULT CopyFromPdm(const KORUnicodeString& folder, const KORUnicodeString& fileName);

  int16_t _classId = -1;
  int32_t _objectId = -1;
  int32_t _state = 0;
  int32_t _loadMode = 0;
  int32_t _secondMode = 0;
  std::vector<KORUnicodeString> _pointingObjects;
  std::unique_ptr<KORTime> _timeStamp;
};

KORDeclareTIECreator(KORIDocDescriptor, KORVtiZELHolvaneDocDesc);
KORDeclareTIECreator(KORIDocDescExits, KORVtiZELHolvaneDocDesc);
KORDeclareTIECreator(LifeCycleObject, KORVtiZELHolvaneDocDesc);
KORDeclareTIECreator(KORIHolvaneDocDesc, KORVtiZELHolvaneDocDesc);
