// The Holvane descriptor of a pointed document missing from disk: its PDM object, its time stamp from the
// PDM, and its load, which brings the file from the PDM before it opens it.
#include "open/KORVtiZELHolvaneDocDesc.h"

#include "KORDocEnvironment.h"
#include "KORDocumentServices.h"
#include "KORFile.h"
#include "KORFmuServices.h"
#include "KORHolvaneDocId.h"
#include "KORIDBItemInPDM.h"
#include "KORIHolvaneDocEnv.h"
#include "KORIVtiEngineManager.h"
#include "KORIVtiProvider.h"
#include "KORPath.h"
#include "KORSession.h"
#include "KORVtiDBConnection.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "open/KORVtiOpenCopyFailures.h"
#include "session/KORVtiCopyFile.h"
#include "session/VTCOMUtil.h"

#include <algorithm>

// Stands for a PDM document until it is needed, then fetches its file, opens it and attaches it to
// the environment. The class and object ids have to be set first, since -1 in either means that
// nothing can be fetched. LoadDoc and CopyToFile share CopyFromPdm, whose route depends on the
// load mode. GetTimeStamp tries the base class, the kept stamp, the file catalogue and the dirty
// flag, in that order. The destructor calls remove, which drops the ids, the pointing paths and
// the kept stamp.
KORVtiImplementClass(KORVtiZELHolvaneDocDesc, KORImplementation, KORHolvaneDocDesc, KORNullLateType)
KORImplementTIE(KORIDocDescriptor, KORVtiZELHolvaneDocDesc)
KORImplementTIE(KORIDocDescExits, KORVtiZELHolvaneDocDesc)
KORImplementTIE(LifeCycleObject, KORVtiZELHolvaneDocDesc)
KORImplementTIE(KORIHolvaneDocDesc, KORVtiZELHolvaneDocDesc)

namespace {

constexpr int kTraceLevel = 4;
constexpr const char* kCategory = "KORVtiZELHolvaneDocDesc";
constexpr const char* kProviderCategory = "KORVtiZELProvider";

void Trace(const std::string& text) { GetTraceVtiEnv().Write(kTraceLevel, KORString(text)); }

// The current engine of the session's engine manager, as the provider; null when either is missing.
KORIVtiProvider_var CurrentProvider() {
  // The engine is looked up at each call and not kept, so a change of current engine is followed;
  // callers must test the result for null.
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return {};
  KORIVtiEngineManager_var manager(session);
  KORBaseUnknown_var engine;
  if (!manager || FAILED(manager->GetCurrentEngine(engine)) || !engine) return {};
  return KORIVtiProvider_var(engine.get());
}

// The full path a pointing document's identifier names; empty when it names none.
KORUnicodeString PointingPath(const KORIDocId& pointing) {
  if (pointing.IsEmpty()) return {};
  KORIDocId id;
  if (FAILED(KORHolvaneDocId::ComputeIdentifier(KORUnicodeString::FromUTF8(pointing.GetIdentifier()), id))) return {};
  KORUnicodeString path;
  // The tables' path comes first, then the environment's, and the identifier itself is the last
  // resort. Adding and removing both go through here, so that they compare the same text.
  if (KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv();
      tables && SUCCEEDED(tables->GetPathOfStorageName(KORUnicodeString::FromUTF8(id.GetIdentifier()), path)))
    return path;
  auto environment = KORDocEnvManager::GetEnvironment(id.GetEnvironment());
  const std::string file = environment ? environment->GetPathOf(id) : id.GetIdentifier();
  return KORUnicodeString::FromUTF8(file.empty() ? id.GetIdentifier() : file);
}

bool FileThere(const KORUnicodeString& path) { return !path.IsEmpty() && KORFileAccess(path, KORFileExists) == 0; }

}  // namespace

KORVtiZELHolvaneDocDesc::KORVtiZELHolvaneDocDesc(KORIDocId id) : KORHolvaneDocDesc(std::move(id)) {
  Trace("<--> KORVtiZELHolvaneDocDesc::KORVtiZELHolvaneDocDesc()");
}

KORVtiZELHolvaneDocDesc::~KORVtiZELHolvaneDocDesc() {
  // In a destructor this virtual call runs this class's own remove, while the members it clears
  // still exist.
  remove(0);
  Trace("<--> KORVtiZELHolvaneDocDesc::~KORVtiZELHolvaneDocDesc()");
}

HRESULT KORVtiZELHolvaneDocDesc::GetDocLinks(std::vector<KORIDocId>& links) {
  links.clear();
  KORDocumentRef document = GetDocument();
  // With no document attached the answer is E_FAIL and a cleared list, which tells it apart from a
  // document that has no links.
  if (!document) return E_FAIL;
  for (const std::string& path : document->GetPointedPaths()) links.emplace_back("File", std::string(), path);
  return S_OK;
}

HRESULT KORVtiZELHolvaneDocDesc::GetObjectInfo(int16_t& classId, int32_t& objectId) {
  Trace("--> KORVtiZELHolvaneDocDesc::GetObjectInfo()");
  classId = _classId;
  objectId = _objectId;
  Trace("<-- KORVtiZELHolvaneDocDesc::GetObjectInfo()");
  return S_OK;
}

HRESULT KORVtiZELHolvaneDocDesc::SetClassId(int16_t classId) {
  Trace("--> KORVtiZELHolvaneDocDesc::SetClassId()");
  _classId = classId;
  Trace("     ClassID: " + std::to_string(classId));
  Trace("<-- KORVtiZELHolvaneDocDesc::SetClassId()");
  return S_OK;
}

HRESULT KORVtiZELHolvaneDocDesc::SetObjectId(int32_t objectId) {
  Trace("--> KORVtiZELHolvaneDocDesc::SetObjectId()");
  _objectId = objectId;
  Trace("     ObjectId: " + std::to_string(objectId));
  Trace("<-- KORVtiZELHolvaneDocDesc::SetObjectId()");
  return S_OK;
}

// The state is 0 at the start and after remove. It becomes 1 when LoadDoc finds the file on disk,
// or when GetTimeStamp gets a stamp from the catalogue or the dirty flag.
HRESULT KORVtiZELHolvaneDocDesc::GetState(int32_t& state) {
  Trace("--> KORVtiZELHolvaneDocDesc::GetState()");
  state = _state;
  Trace("<-- KORVtiZELHolvaneDocDesc::GetState()");
  return S_OK;
}

HRESULT KORVtiZELHolvaneDocDesc::AddPointingObject(const KORIDocId& pointing) {
  KORVtiPerfoInstance probe(kProviderCategory, "AddPointingObject");
  const KORUnicodeString path = PointingPath(pointing);
  // An identifier that names no path is passed over without an error, so S_OK does not prove that
  // the count grew.
  if (path.IsEmpty()) return S_OK;
  // A path is held once: added twice it counts as one, and a single RemovePointingObject takes it
  // out.
  if (std::find(_pointingObjects.begin(), _pointingObjects.end(), path) == _pointingObjects.end())
    _pointingObjects.push_back(path);
  return S_OK;
}

HRESULT KORVtiZELHolvaneDocDesc::RemovePointingObject(const KORIDocId& pointing) {
  KORVtiPerfoInstance probe(kProviderCategory, "RemovePointingObject");
  const KORUnicodeString path = PointingPath(pointing);
  // A path not in the list changes nothing, nor does an empty one, since AddPointingObject does
  // not store it.
  _pointingObjects.erase(std::remove(_pointingObjects.begin(), _pointingObjects.end(), path), _pointingObjects.end());
  return S_OK;
}

HRESULT KORVtiZELHolvaneDocDesc::GetPointingObjectCount(int32_t& count) {
  count = static_cast<int32_t>(_pointingObjects.size());
  return S_OK;
}

// Mode 1 selects the fast copy and makes LoadDoc consult the file catalogue first; other values go
// through KORVtiCopyFile. As remove puts it back to 0, it has to be set again after that.
HRESULT KORVtiZELHolvaneDocDesc::SetLoadMode(int32_t mode) {
  _loadMode = mode;
  return S_OK;
}
HRESULT KORVtiZELHolvaneDocDesc::GetLoadMode(int32_t& mode) {
  mode = _loadMode;
  return S_OK;
}
HRESULT KORVtiZELHolvaneDocDesc::SetSecondMode(int32_t mode) {
  _secondMode = mode;
  return S_OK;
}
HRESULT KORVtiZELHolvaneDocDesc::GetSecondMode(int32_t& mode) {
  mode = _secondMode;
  return S_OK;
}

HRESULT KORVtiZELHolvaneDocDesc::GetFilePath(KORUnicodeString& path) {
  Trace("--> KORVtiZELHolvaneDocDesc::GetFilePath()");
  KORVtiPerfoInstance probe(kCategory, "GetFilePath");
  path = KORUnicodeString();
  const HRESULT hr = KORHolvaneDocDesc::GetFilePath(path);
  // The path name replaces a missing base answer, and S_OK is returned even if that name is empty:
  // callers have to test the path, as GetTimeStamp does.
  if (FAILED(hr) || path.IsEmpty()) {
    GetPathName(path);
    Trace("<-- KORVtiZELHolvaneDocDesc::GetFilePath()");
    return S_OK;
  }
  Trace("<-- KORVtiZELHolvaneDocDesc::GetFilePath()");
  return hr;
}

HRESULT KORVtiZELHolvaneDocDesc::GetUUID(KORUnicodeString& uuid) {
  KORUnicodeString path;
  GetPathName(path);
  KORIVtiProvider_var provider = CurrentProvider();
  if (!provider) return E_FAIL;
  KORUnicodeString answer;
  const HRESULT hr = provider->GetUUID(path, _classId, _objectId, answer);
  // A success with an empty answer becomes E_FAIL, and `uuid` keeps its former value on failure.
  if (SUCCEEDED(hr) && !answer.IsEmpty()) {
    uuid = answer;
    return S_OK;
  }
  return FAILED(hr) ? hr : E_FAIL;
}

HRESULT KORVtiZELHolvaneDocDesc::GetDirtyFlagValue(int32_t& value) {
  Trace("--> KORVtiZELHolvaneDocDesc::GetDirtyFlagValue()");
  KORVtiPerfoInstance probe(kProviderCategory, "GetDirtyFlagValue");
  // Ids still at -1 stop here, before the PDM is asked.
  if (_objectId < 0 || _classId < 0) return E_FAIL;
  try {
    IVtRecordList list;
    if (AttachVtRecordList(list) != 0) return E_FAIL;
    // The attribute must be in the list before the query, because its value is read from the
    // resulting record by this name.
    RecListAddHeader(list, "RQX_CAD_DIRTYFLAG", 4, 3);
    IVtRecord record = S_GetObjectAttributes(list, _objectId, _classId);
    if (!record) return E_FAIL;
    value = static_cast<int32_t>(record.GetValueAsInteger("RQX_CAD_DIRTYFLAG"));
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  // A flag of 0 thus gives no time stamp when GetTimeStamp falls back on this method.
  if (value <= 0) return E_FAIL;
  Trace("<-- KORVtiZELHolvaneDocDesc::GetDirtyFlagValue()");
  return S_OK;
}

HRESULT KORVtiZELHolvaneDocDesc::GetTimeStamp(KORTime*& time) {
  Trace("--> KORVtiZELHolvaneDocDesc::GetTimeStamp()");
  KORVtiPerfoInstance probe(kCategory, "GetTimeStamp");
  const HRESULT base = KORHolvaneDocDesc::GetTimeStamp(time);
  // The base answer goes before the kept stamp, so a time it can give is not hidden by an older
  // PDM value.
  if (SUCCEEDED(base) && time) return base;
  time = nullptr;
  if (GetDocId().IsEmpty()) return E_FAIL;
  if (_timeStamp) {
    // The caller gets a copy, as the kept stamp still belongs to the descriptor and is freed by
    // remove.
    time = new KORTime(*_timeStamp);
    Trace("<-- KORVtiZELHolvaneDocDesc::GetTimeStamp()");
    return S_OK;
  }
  KORIVtiProvider_var provider = CurrentProvider();
  KORUnicodeString path;
  GetFilePath(path);
  if (!provider || path.IsEmpty()) {
    Trace("<-- KORVtiZELHolvaneDocDesc::GetTimeStamp()");
    return base;
  }
  KORTime* fromCatalogue = nullptr;
  if (SUCCEEDED(provider->GetTimeStampFromFileCatalog(path, fromCatalogue)) && fromCatalogue) {
    _state = 1;
    // The copy is kept here while the catalogue's own object goes to the caller, so the two are
    // freed apart.
    _timeStamp = std::make_unique<KORTime>(*fromCatalogue);
    time = fromCatalogue;
    Trace("<-- KORVtiZELHolvaneDocDesc::GetTimeStamp()");
    return S_OK;
  }
  // Covers a call that failed yet left an object; deleting null does nothing.
  delete fromCatalogue;
  Trace("     Doc identifier: " + GetDocId().GetIdentifier());
  int value = 0;
  bool keep = false;
  HRESULT read = E_FAIL;
  KORIDBItemInt_var item;
  if (SUCCEEDED(KORVtiDBItemFromFullPath(KORUnicodeString::FromUTF8(GetDocId().GetIdentifier()), item)) && item) {
    if (KORIDBItemInPDM_var inPdm(item.get()); inPdm) {
      read = inPdm->GetDirtyFlagValue(value);
      // Set even if the read just failed: the item's answer is then final, and the descriptor's
      // own flag is not tried in its place.
      keep = true;
    }
  }
  if (!keep) {
    int32_t own = 0;
    read = GetDirtyFlagValue(own);
    value = own;
  }
  if (FAILED(read)) {
    Trace("     GetDirtyFlagValue FAILED !!! ");
    return E_FAIL;
  }
  _state = 1;
  // The flag's number serves directly as the time: a flag of 1200 gives KORTime(1200).
  time = new KORTime(static_cast<int64_t>(value));
  // Only a value read through the item is kept. One from the descriptor's own flag is read again
  // from the PDM at the next call.
  if (keep) _timeStamp = std::make_unique<KORTime>(*time);
  Trace("     Dirty Flag value: " + std::to_string(value));
  Trace("<-- KORVtiZELHolvaneDocDesc::GetTimeStamp()");
  return S_OK;
}

HRESULT KORVtiZELHolvaneDocDesc::CopyFromPdm(const KORUnicodeString& folder, const KORUnicodeString& fileName) {
  KORUnicodeString target;
  KORMakePath(folder, fileName, target);
  // The fast copy needs both a provider and the Holvane tables, and its own failure code goes back
  // to the caller; failures of the other route all become E_FAIL.
  if (_loadMode == 1) {
    KORIVtiProvider_var provider = CurrentProvider();
    if (!provider || !KORGetHolvaneDocEnv()) return E_FAIL;
    const HRESULT hr = provider->ExtractFastCopiedFile(_objectId, _classId, folder, fileName);
    if (FAILED(hr)) {
      Trace("     !!! ERROR !!!.....impossible to copy File: " + target.ToUTF8());
      return hr;
    }
    Trace("     DONE.....destination full name: " + target.ToUTF8());
    return S_OK;
  }
  KORUnicodeString copied, into = folder;
  const HRESULT hr = KORVtiCopyFile(_objectId, _classId, copied, into, 1);
  // FAILED(1) is false, so the code 1 needs its own test to count as no copy.
  if (FAILED(hr) || hr == 1) return E_FAIL;
  // The copy answers the file it made: only that one counts as the document's file.
  KORUnicodeString copiedFolder, copiedName;
  // The names are compared without case, so "Part1.x" matches "PART1.X". The folder is not
  // compared, which is why LoadDoc still looks for the file at its own path.
  if (copied.IsEmpty() || KORSplitPath(copied, copiedFolder, copiedName) != 0 || !copiedName.EqualsIgnoringCase(fileName))
    return E_FAIL;
  return S_OK;
}

HRESULT KORVtiZELHolvaneDocDesc::LoadDoc(KORDocumentRef& document) {
  Trace("--> KORVtiZELHolvaneDocDesc::LoadDoc()");
  KORVtiPerfoInstance probe(kCategory, "LoadDoc");
  // The PDM is turned to only when the base class gives no document.
  if (SUCCEEDED(KORHolvaneDocDesc::LoadDoc(document)) && document) return S_OK;
  document = nullptr;
  const KORIDocId& id = GetDocId();
  if (id.IsEmpty()) return E_FAIL;
  Trace("     Doc identifier:" + id.GetIdentifier());
  KORUnicodeString path;
  GetPathName(path);
  if (path.IsEmpty()) return E_FAIL;

  // Missing ids skip the copy but do not end the load: a file already at the path can still be
  // opened below.
  if (_classId == -1 || _objectId == -1) {
    Trace("     Wrong information impossible to retrieve file");
  } else {
    if (KORVtiIsConnected() != 1) return E_FAIL;
    if (_loadMode == 1) {
      KORIVtiProvider_var provider = CurrentProvider();
      if (!provider || FAILED(provider->GetVantorelCodeVersion())) return E_FAIL;
      int32_t classId = 0, objectId = 0;
      // The ids read here are not used afterwards; the call only serves to learn whether the
      // catalogue knows the path.
      if (provider->GetInfoFromFileCatalog(path, classId, objectId) == E_FAIL) {
        Trace("     !!! No File Catalog For this document -> cannot be loaded");
        return E_FAIL;
      }
    }
    Trace("     File Not on local disk");
    KORUnicodeString folder, fileName;
    KORSplitPath(path, folder, fileName);
    Trace("     Copy File :");
    Trace("         - objectID :" + std::to_string(_objectId));
    Trace("         - classID :" + std::to_string(_classId));
    Trace("         -To be copied in:" + folder.ToUTF8());
    // A failed copy opens nothing: a file an earlier copy left at the path is not the PDM's answer now. The
    // user is told which document is missing, the open going on with the others.
    if (FAILED(CopyFromPdm(folder, fileName))) {
      KORVtiOpenCopyFailures::NoteOrTell(fileName);
      return E_FAIL;
    }
  }
  // Both branches meet here, so a file is needed whether or not a copy was made.
  if (!FileThere(path)) {
    Trace("     File NOT on local disk even after a copy ->ERROR !!!");
    return E_FAIL;
  }
  _state = 1;
  Trace("     File copied on local disk");
  // The identifier's own type wins, and the extension is used only when it has none. A negative
  // answer for that type stops the load before anything is opened.
  const std::string type = id.GetType().empty() ? KORFmuServices::GetFileExtension(path.ToUTF8()) : id.GetType();
  if (KORDocumentServices::IsKnownAsAPersistentType(type) < 0) {
    Trace("     Document OPEN FAILED !!!");
    return E_FAIL;
  }
  Trace("     Document OPEN");
  KORDocumentRef opened;
  HRESULT hr = KORDocumentServices::Open(path.ToUTF8(), opened);
  // A success without a document is turned into E_FAIL, so callers need not test for that case.
  if (FAILED(hr) || !opened) {
    Trace("     Document OPEN FAILED !!!");
    Trace("<-- KORVtiZELHolvaneDocDesc::LoadDoc()");
    return FAILED(hr) ? hr : E_FAIL;
  }
  Trace("     Document update DocEnv");
  hr = PutHolvaneEnv(opened, id);
  // The document is kept and handed out only once it is attached to the environment; if that
  // fails, the caller's reference stays null.
  if (SUCCEEDED(hr)) {
    SetDocument(opened);
    document = opened;
  }
  Trace("<-- KORVtiZELHolvaneDocDesc::LoadDoc()");
  return hr;
}

HRESULT KORVtiZELHolvaneDocDesc::CopyToFile(const KORUnicodeString& target) {
  Trace("--> KORVtiZELHolvaneDocDesc::CopyToFile()");
  KORVtiPerfoInstance probe(kCategory, "CopyToFile");
  if (target.IsEmpty()) return E_FAIL;
  KORUnicodeString own, ownFolder, ownName, targetFolder, targetName;
  GetPathName(own);
  KORSplitPath(own, ownFolder, ownName);
  KORSplitPath(target, targetFolder, targetName);
  // Case counts here, unlike in CopyFromPdm. From "a\P1.x" a copy to "b\P1.x" goes on, while
  // "b\P2.x" is refused before anything is fetched.
  if (ownName.IsEmpty() || !(ownName == targetName)) return E_FAIL;
  // Without ids nothing is fetched, and the base class copies from what it has.
  if (_objectId != -1 && _classId != -1 && FAILED(CopyFromPdm(ownFolder, ownName))) return E_FAIL;
  const HRESULT hr = KORHolvaneDocDesc::CopyToFile(target);
  Trace("<-- KORVtiZELHolvaneDocDesc::CopyToFile()");
  return hr;
}

void KORVtiZELHolvaneDocDesc::remove(int flag) {
  Trace("--> KORVtiZELHolvaneDocDesc::remove()");
  KORHolvaneDocDesc::remove(flag);
  // Back at -1, the ids keep a later LoadDoc from fetching the former object; they must be set
  // again before the descriptor is reused.
  _classId = -1;
  _objectId = -1;
  _state = 0;
  _loadMode = 0;
  _pointingObjects.clear();
  _timeStamp.reset();
  Trace("<-- KORVtiZELHolvaneDocDesc::remove()");
}
