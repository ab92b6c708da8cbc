// KORVtiZELProvider's files: the client's file catalogue (which object a local file holds, its time stamp and
// identity), with the cached catalogue forgotten at every change of connection status; the CGR files, the
// fast-copied files and the document descriptors of pointed PDM objects; the work folder.
#include "engine/KORVtiZELProvider.h"
#include "engine/KORVtiZELProviderTrace.h"

#include <cctype>
#include <string>

#include "ZELEngine.h"
#include "KORHolvaneDocId.h"
#include "KORDocEnvironment.h"
#include "KORDocumentServices.h"
#include "display/KORVtiMaskServices.h"
#include "open/KORVtiZELHolvaneDocDesc.h"
#include "KORPath.h"
#include "items/KOREDBItemInPDM.h"
#include "session/KORVantorelServices.h"
#include "KORVtiDBConnection.h"
#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtil.h"
#include "WinAutomationError.h"

using KORVtiZELProviderTrace::kCategory;
using KORVtiZELProviderTrace::Trace;

namespace {

// The connection may be unbound, so it is tested before use, and a state other than 1 counts as
// not connected.
bool Connected() {
  KORIDBConnection_var connection = KORVtiGetDBConnection(0);
  return connection && connection->IsConnected() == 1;
}

// The name with ".cgr" appended unless its extension is "cgr" (in any letter case when `anyCase`).
KORUnicodeString WithCgrExtension(const KORUnicodeString& name, bool anyCase) {
  // The extension is added, not exchanged: "wheel.prt" becomes "wheel.prt.cgr". With `anyCase`,
  // "wheel.CGR" is kept as it stands; without it, the comparison is exact and the result is
  // "wheel.CGR.cgr". A name without a dot has an empty extension and so gets ".cgr" too.
  const std::string text = name.ToUTF8();
  const auto dot = text.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  if (anyCase)
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "cgr" ? name : KORUnicodeString((text + ".cgr").c_str());
}

// The connected session, with the traces of what is missing; false when there is none.
bool ConnectedSession(IVtSession& session) {
  KORIDBConnection_var connection = KORVtiGetDBConnection(0);
  if (!connection) {
    Trace("     KORVtiGetDBConnection FAILED ERROR!!!");
    return false;
  }
  if (connection->IsConnected() != 1) {
    Trace("     VANTOREL NOT connected ERROR!!!");
    return false;
  }
  IVtCADInterface cad;
  // `cad` is there only because the call fills both interfaces. The session is tested as well as
  // the status, so that a true answer means a bound session.
  if (FAILED(connection->GetVtSession(cad, session)) || !session) {
    Trace("     GetVtCADInterface FAILED ERROR!!!");
    return false;
  }
  return true;
}

// What a copy from the vault starts from: the connected session, its utility and the object's record; false
// when one of them cannot be had.
bool ObjectToCopy(int16_t classId, int32_t objectId, IVtSession& session, IVtSessionUtil& utility, IVtRecord& record) {
  // The session comes first because the object store is taken from it. On false some of the three
  // outputs may already be set, so callers use none of them.
  if (!ConnectedSession(session)) return false;
  IVtObjectStore store = session.GetObjectStore();
  if (!store || AttachVtSessionUtil(utility) != 0) return false;
  IVtObject object = store.RetrieveObject(classId, objectId);
  // An object that cannot be retrieved leaves the record unbound, and the last line turns that
  // into false.
  record = object ? object.GetData() : IVtRecord();
  return static_cast<bool>(record);
}

}  // namespace

// The connection is tested before the cache, so a catalogue kept from earlier is not handed out
// while disconnected. The cache is filled at the first successful call and lives until CleanDocEnv
// releases it.
HRESULT KORVtiZELProvider::GetClientContextService(IVtFileCatalog& catalog) {
  if (!Connected()) return E_FAIL;
  if (!_fileCatalog) {
    IVtSession session = VtCADInterface->GetSession();
    if (!session) return E_FAIL;
    IVtClientContextService service(session.GetService("VantaClientContextService.VtClientContextService"));
    if (!service) return E_FAIL;
    IVtClientContext context = service.GetClientContext();
    // The context must accept this integration's name before its catalogue is taken; a result
    // other than 0 is a failure and leaves the cache empty, so the next call starts over.
    if (!context || context.Initialize(KORVtiIntegrationApplicationName) != 0) return E_FAIL;
    _fileCatalog = context.FileCatalog();
  }
  catalog = _fileCatalog;
  return catalog ? S_OK : E_FAIL;
}

// The HRESULT carries the catalogue's answer, so 0 and 1 are both successes and callers test for a
// negative value. It has no handler for KORAutomationError: a PDM failure passes through to the
// public method that called, which reports it.
HRESULT KORVtiZELProvider::GetFileCatalogResult(const KORUnicodeString& fileId, IVtResultItem& result, IVtFile& file) {
  KORVtiPerfoInstance probe(kCategory, "GetFileCatalogResult");
  // Cleared first, so that a failure cannot leave the caller with the file of an earlier look-up.
  file = IVtFile();
  IVtFileCatalog catalog;
  if (!Connected() || FAILED(GetClientContextService(catalog))) return E_FAIL;
  IVtFileIdentifiers identifiers = catalog.NewVtFileIdentifiers();
  if (!identifiers) return E_FAIL;
  identifiers.SetKeyType(0);
  identifiers.Add(fileId);
  // The filter is made by the catalogue and kept for later calls; CleanDocEnv releases the two
  // together, so a filter does not stay behind when its catalogue goes.
  if (!_retrieveFilter) _retrieveFilter = catalog.NewVtRetrieveFilter();
  IVtResultItems items = catalog.GetFileItems(identifiers, _retrieveFilter);
  if (!items) return E_FAIL;
  // Only one identifier was added, so the first item is the answer for this path.
  result = items.GetItem(0);
  // The cast folds two tests into one: return codes 0 and 1 pass, while a negative code such as -1
  // becomes a very large number and is refused with the rest.
  if (static_cast<unsigned long>(result.GetReturnCode()) >= 2) return E_FAIL;
  IVtFile found = result.GetVtFile();
  // Success here does not promise a file: callers have to test `file` as well as the status.
  if (!found) return S_OK;
  if (!found.GetExistsInCatalog()) return E_FAIL;
  file = found;
  return found.GetExistsInFileSystem() ? 0 : 1;
}

// Goes from path to catalogue file, from there to file identity and component name, and with these
// to the PDM object. A status of 1 (file missing on disk) is passed on with the object, since the
// catalogue entry alone is enough to identify it. Like GetFileCatalogResult, it leaves
// KORAutomationError to its callers.
HRESULT KORVtiZELProvider::GetObjectFromFileCatalog(const KORUnicodeString& fileId, IVtObject& object) {
  KORVtiPerfoInstance probe(kCategory, "GetObjectFromFileCatalog");
  if (!Connected() || fileId.IsEmpty()) return E_FAIL;
  IVtSession session = VtCADInterface->GetSession();
  if (!session) return E_FAIL;
  IVtResultItem result;
  IVtFile file;
  const HRESULT answer = GetFileCatalogResult(fileId, result, file);
  if (answer > 1 || answer < 0 || !result) return answer;
  if (!file) return E_FAIL;
  const KORUnicodeString identity = file.GetFileId();
  const KORUnicodeString component = file.GetPrimaryComponentName();
  // A component name may be empty for a document of one component; the file identity may not.
  if (identity.IsEmpty()) return E_FAIL;
  IVtSessionUtil utility;
  if (AttachVtSessionUtil(utility) != 0 || !utility) return E_FAIL;
  object = utility.GetObjectByFileIdentityAndComponent(identity, component);
  // No object for that identity still returns the catalogue's success code, which is why the
  // callers test the object besides the status.
  if (!object) return answer;
  IVtObject clone = object.Clone();
  IVtRecord record = clone ? clone.GetData() : IVtRecord();
  // By this point `object` is already set, so a caller must look at the status before using it.
  // When the record cannot be read the state is not judged and the object is answered.
  if (record && record.GetValueAsInteger("STATE") == 0) return E_FAIL;
  return answer;
}

// The two numbers are written only on success. A return of 1 still delivers them: the file is
// catalogued but not on disk.
HRESULT KORVtiZELProvider::GetInfoFromFileCatalog(const KORUnicodeString& fileId, int32_t& classId, int32_t& objectId) {
  KORVtiPerfoInstance probe(kCategory, "GetInfoFromFileCatalog");
  if (!Connected()) return E_FAIL;
  try {
    IVtObject object;
    const HRESULT answer = GetObjectFromFileCatalog(fileId, object);
    if (answer < 0 || !object) return E_FAIL;
    classId = object.GetClassId();
    objectId = object.GetObjectId();
    return answer;
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("GetInfoFromFileCatalog");
    return E_FAIL;
  }
}

// Only a successful answer is kept. After a failure the value stays -1 and the next call asks the
// PDM again; CleanDocEnv sets it back to -1 when the connection changes.
bool KORVtiZELProvider::KnowMultisite(const IVtSession& session) {
  if (_multisite != -1) return true;
  int multisite = 0;
  if (FAILED(KORVtiCheckMultisiteEnv(session, multisite))) return false;
  _multisite = multisite ? 1 : 0;
  return true;
}

// KnowMultisite must have succeeded before this is called: with the answer still at -1 the first
// test would report the file as present without asking the vault.
bool KORVtiZELProvider::VaultFileMissing(const IVtSessionUtil& utility, long vaultId, const KORUnicodeString& folder,
                                         const KORUnicodeString& fileName) {
  if (_multisite != 1) return false;
  // FileExists answers with a status, not a truth value: 0 means the file is there.
  if (utility.FileExists(vaultId, folder, fileName) != 0) {
    Trace("     FileExists ERROR!!!");
    return true;
  }
  Trace("     FileExists SUCCEEDED");
  return false;
}

// On success the caller receives a newly allocated KORTime and this class keeps no pointer to it;
// on each failure `time` stays null.
HRESULT KORVtiZELProvider::GetTimeStampFromFileCatalog(const KORUnicodeString& fileId, KORTime*& time) {
  KORVtiPerfoInstance probe(kCategory, "GetTimeStampFromFileCatalog");
  time = nullptr;
  if (!Connected()) return E_FAIL;
  try {
    IVtObject object;
    if (GetObjectFromFileCatalog(fileId, object) < 0 || !object) return E_FAIL;
    IVtSession session = VtCADInterface->GetSession();
    IVtSessionUtil utility;
    if (!session || AttachVtSessionUtil(utility) != 0) return E_FAIL;
    if (!KnowMultisite(session)) return E_FAIL;
    if (_multisite == 1) {
      IVtRecord record = object.GetData();
      if (!record) return E_FAIL;
      // Read as unsigned so that the single comparison below refuses negative states along with
      // those beyond Obsolete.
      const unsigned long state = static_cast<unsigned long>(record.GetValueAsInteger("STATE"));
      if (state > KORPdmState::Obsolete) {
        Trace("     Wrong Object State ERROR!!!");
        return E_FAIL;
      }
      // Only checked-in and released objects are looked for in the vault; in the other valid
      // states the date is asked for directly. On a single site this whole block is skipped.
      if ((state == KORPdmState::CheckedIn || state == KORPdmState::Released) &&
          VaultFileMissing(utility, record.GetValueAsInteger("VAULT_OBJECT_ID"), record.GetValueAsString("DIRECTORY"),
                           record.GetValueAsString("FILE_NAME")))
        return E_FAIL;
    }
    time = new KORTime(utility.GetReferencedFileModificationDate(object));
    return S_OK;
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("GetTimeStampFromFileCatalog");
    return E_FAIL;
  }
}

// The catalogue look-up is only a condition: the path must lead to an object, but the answer is
// the component name in the record of the `classId` and `objectId` passed in. `uuid` is left
// untouched on failure.
HRESULT KORVtiZELProvider::GetUUID(const KORUnicodeString& fileId, int16_t classId, int32_t objectId, KORUnicodeString& uuid) {
  KORVtiPerfoInstance probe(kCategory, "GetUUID");
  if (!Connected()) return E_FAIL;
  try {
    {
      // The inner block ends the life of this second probe and of the looked-up object before the
      // record is read.
      KORVtiPerfoInstance lookUp(kCategory, "GetInfoFromFileCatalog");
      IVtObject object;
      if (GetObjectFromFileCatalog(fileId, object) < 0 || !object) return E_FAIL;
    }
    IVtRecord record;
    if (FAILED(KORVtiItemInPdm::ReadObject(classId, objectId, record)) || !record) return E_FAIL;
    const KORUnicodeString component = record.GetValueAsString("RQX_COMPONENT_NAME");
    if (component.IsEmpty()) return E_FAIL;
    uuid = component;
    return S_OK;
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("GetUUID");
    return E_FAIL;
  }
}

HRESULT KORVtiZELProvider::ModifyTargetName(KORUnicodeString& name, int32_t objectId, int16_t classId) {
  Trace("--> KORVtiZELProvider::ModifyTargetName");
  KORVtiPerfoInstance probe(kCategory, "ModifyTargetName");
  std::u16string text = name.Std();
  // Each number is handled in turn. With object 4711 and class 12, "wheel_4711_12.prt" first
  // becomes "wheel_12.prt" and then "wheel.prt".
  for (const std::string& id : {std::to_string(objectId), std::to_string(classId)}) {
    if (text.find(KORUnicodeString(id.c_str()).Std()) == std::u16string::npos) continue;
    const std::u16string part = KORUnicodeString(("_" + id).c_str()).Std();
    // After an erase the rest of the text has moved up to `at`, so the search goes on from the
    // same position; this also catches a repeated part, as in "wheel_4711_4711".
    for (auto at = text.find(part); at != std::u16string::npos; at = text.find(part, at)) text.erase(at, part.size());
  }
  name = KORUnicodeString(text);
  Trace("<-- KORVtiZELProvider::ModifyTargetName");
  return S_OK;
}

// An empty `folder` or `fileName` asks the provider to choose. S_OK and 1 are both successes, and
// 1 means that nothing was copied because the document is being worked on.
HRESULT KORVtiZELProvider::GetCgrFile(int32_t objectId, int16_t classId, KORUnicodeString& folder,
                                      KORUnicodeString& fileName) {
  Trace("--> KORVtiZELProvider::GetCgrFile");
  KORVtiPerfoInstance probe(kCategory, "GetCgrFile");
  if (objectId < 0 || classId < 0) return E_FAIL;
  try {
    IVtSession session;
    IVtSessionUtil utility;
    IVtRecord record;
    if (!ObjectToCopy(classId, objectId, session, utility, record)) return E_FAIL;
    const KORUnicodeString directory = record.GetValueAsString("DIRECTORY");
    const KORUnicodeString vaultFileName = record.GetValueAsString("FILE_NAME");
    const unsigned long state = static_cast<unsigned long>(record.GetValueAsInteger("STATE"));

    const KORUnicodeString target = folder.IsEmpty() ? VtCADInterface->GetTemporaryFolder() : folder;
    KORUnicodeString name;
    if (fileName.IsEmpty()) {
      // A name derived from the vault loses its identifiers: for object 4711 of class 12,
      // "wheel_4711_12.prt" gives "wheel_4711_12.prt.cgr" and then "wheel.prt.cgr". A name given
      // by the caller, in the other branch, keeps all its parts.
      name = WithCgrExtension(vaultFileName, true);
      ModifyTargetName(name, objectId, classId);
    } else {
      name = WithCgrExtension(fileName, false);
    }
    KORUnicodeString full;
    KORMakePath(target, name, full);

    if (state > KORPdmState::Obsolete) {
      Trace("     Wrong Object State ERROR!!!");
      return E_FAIL;
    }
    // An obsolete object is a success without a copy, and `folder` and `fileName` stay as the
    // caller passed them.
    if (state == KORPdmState::Obsolete) {
      Trace("<-- KORVtiZELProvider::GetCgrFile");
      return S_OK;
    }
    if (state == KORPdmState::New || state == KORPdmState::CheckedOut) {
      // The document is worked on where it lies: the caller learns where, nothing is copied.
      Trace("     Document state is either NEW or CHECKEDOUT");
      KORUnicodeString vaultPath;
      KORMakePath(directory, vaultFileName, vaultPath);
      if (folder.IsEmpty()) folder = vaultPath;
      if (fileName.IsEmpty()) fileName = full;
      return 1;
    }
    const long vaultId = record.GetValueAsInteger("VAULT_OBJECT_ID");
    // The source keeps the identifiers in its name, because it has to match the file in the vault;
    // only the target name is shortened.
    const KORUnicodeString vaultName = WithCgrExtension(vaultFileName, true);
    // The order matters: VaultFileMissing relies on the multisite answer that KnowMultisite has
    // just settled.
    if (!KnowMultisite(session) || VaultFileMissing(utility, vaultId, directory, vaultName)) return E_FAIL;
    if (utility.CopyFileFromVault(vaultId, directory, vaultName, target, name) != 0) {
      Trace("     CopyFileFromVault ERROR!!!");
      return E_FAIL;
    }
    // The caller gets the full path, not the bare name, so the copy can be found even when the
    // temporary folder was chosen here.
    if (fileName.IsEmpty()) fileName = full;
    Trace("     CopyFileFromVault SUCCEEDED");
    Trace("<-- KORVtiZELProvider::GetCgrFile");
    return S_OK;
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("GetCgrFile");
    return E_FAIL;
  }
}

// Needs the pointing document open in the session and known as a PDM item, and builds a descriptor
// that carries the pointed object's class and object numbers. `descriptor` is null on every
// failure, as it is set only at the end.
HRESULT KORVtiZELProvider::RetrieveDocDescriptor(const KORIDocId& pointed, KORBaseUnknown_var& descriptor,
                                                 const KORUnicodeString& pointingName, int16_t classId,
                                                 int32_t objectId) {
  Trace("--> KORVtiZELProvider::RetrieveDocDescriptor");
  KORVtiPerfoInstance probe(kCategory, "RetrieveDocDescriptor");
  descriptor = nullptr;
  Trace("     1. Locate pointed document and copy it on local disk");
  KORDocumentRef pointing;
  const std::string pointingText = pointingName.ToUTF8();
  // The status of the second attempt is not looked at; whether `pointing` is bound decides below.
  if (FAILED(KORDocumentServices::GetDocumentInSession(pointingText, pointing)))
    KORDocumentServices::GetDocumentInSession(pointingText, pointing);
  KORIDBItemInt_var pointingItem;
  if (pointing) KORVtiDBItemFromFullPath(KORUnicodeString::FromUTF8(pointing->GetPhysicalPath()), pointingItem);
  if (!pointingItem) {
    Trace("     !!!ERROR ponting object not in KORVA session ERROR!!!");
    return E_FAIL;
  }
  if (pointed.IsEmpty()) {
    Trace("     !!!ERROR pointed identifier is NULL ERROR!!!");
    return E_FAIL;
  }
  const KORUnicodeString identifier = KORUnicodeString::FromUTF8(pointed.GetIdentifier());
  // An identifier that is not of the Holvane form must resolve to a real path. `real` serves only
  // as that test; the identifier goes on unchanged.
  if (!IsAHolvaneIdentifier(identifier)) {
    KORUnicodeString real;
    if (KORGetRealPath(identifier, real) != 0) {
      Trace("     !!!ERROR Impossible to get real path ERROR!!!");
      return E_FAIL;
    }
  }
  Trace("     2. Create dedicated DocDescriptor");
  if (!KORDocEnvManager::GetEnvironment(KORHolvaneEnvironmentName)) {
    Trace("     !!!ERROR GetEnvironment FAILED ERROR!!!");
    return E_FAIL;
  }
  KORIDocId id;
  const HRESULT recovered = KORHolvaneDocId::ComputeIdentifier(identifier, id);
  if (FAILED(recovered) || id.IsEmpty()) {
    Trace("     !!!ERROR RecoverDocId FAILED ERROR!!!");
    return E_FAIL;
  }
  // The computed identifier may lack a type; the one of the pointed document is then taken over,
  // with environment and identifier kept.
  if (id.GetType().empty() && !pointed.GetType().empty()) id = KORIDocId(id.GetEnvironment(), pointed.GetType(), id.GetIdentifier());
  KORBaseUnknown_var made;
  // `made` holds the descriptor and `desc` is only a typed view of it, so the early returns below
  // need no clean-up of their own.
  made.Attach(KORObjectAllocator::New<KORVtiZELHolvaneDocDesc>(id));
  auto* desc = static_cast<KORVtiZELHolvaneDocDesc*>(made.get());
  if (!desc) {
    Trace("     !!!ERROR creation of KORVtiZELHolvaneDocDesc FAILED ERROR!!!");
    return E_FAIL;
  }
  if (classId < 0 || objectId < 0) {
    Trace("     !!!ERROR Wrong ObjectId or ClassID returned ERROR!!!");
    return E_FAIL;
  }
  KORIDocId pointingId;
  KORHolvaneDocId::ComputeIdentifier(KORUnicodeString::FromUTF8(pointing->GetPhysicalPath()), pointingId);
  desc->AddPointingObject(pointingId);
  desc->SetClassId(classId);
  desc->SetObjectId(objectId);
  KORIDocDescriptor_var asDescriptor(made.get());
  if (!asDescriptor) {
    Trace("     !!!ERROR DocDesc returned is NULL ERROR!!!");
    return E_FAIL;
  }
  descriptor = KORBaseUnknown_var(asDescriptor.get());
  Trace("<-- KORVtiZELProvider::RetrieveDocDescriptor");
  // Returns the status of ComputeIdentifier, so that a success code other than S_OK reaches the
  // caller.
  return recovered;
}

// Copies the vault file into `folder` and then enters the copy in the client's catalogue. Both
// have to succeed for S_OK, but a failure in the second half does not remove the file already
// copied.
HRESULT KORVtiZELProvider::ExtractFastCopiedFile(int32_t objectId, int16_t classId, const KORUnicodeString& folder,
                                                 const KORUnicodeString& fileName) {
  Trace("--> KORVtiZELHolvaneDocDesc::ExtractFastCopiedFile");
  KORVtiPerfoInstance probe(kCategory, "CopyFileFromVault");
  if (folder.IsEmpty() || fileName.IsEmpty()) return E_FAIL;
  try {
    IVtSession session;
    IVtSessionUtil utility;
    IVtRecord record;
    if (!ObjectToCopy(classId, objectId, session, utility, record)) return E_FAIL;
    const KORUnicodeString directory = record.GetValueAsString("DIRECTORY");
    const KORUnicodeString vaultFileName = record.GetValueAsString("FILE_NAME");
    const KORUnicodeString fileId = record.GetValueAsString("RQX_FILE_ID");
    const unsigned long state = static_cast<unsigned long>(record.GetValueAsInteger("STATE"));
    if (state > KORPdmState::Obsolete) {
      Trace("     Wrong Object State ERROR!!!");
      return E_FAIL;
    }
    // A new or checked-out document is worked on where it lies, and an obsolete one is not fetched.
    if (state == KORPdmState::New || state == KORPdmState::CheckedOut || state == KORPdmState::Obsolete) return S_OK;
    KORUnicodeString target = fileName;
    // A failure here is only traced: the copy goes ahead under whatever name `target` then holds.
    if (FAILED(ModifyTargetName(target, objectId, classId))) Trace("     ModifyTargetName FAILED ERROR!!!");
    const long vaultId = record.GetValueAsInteger("VAULT_OBJECT_ID");
    if (!KnowMultisite(session) || VaultFileMissing(utility, vaultId, directory, vaultFileName)) return E_FAIL;
    if (utility.CopyFileFromVault(vaultId, directory, vaultFileName, folder, target) != 0) {
      Trace("     ExtractFastCopiedFile ERROR!!!");
      return E_FAIL;
    }
    Trace("     ExtractFastCopiedFile SUCCEEDED");

    // The copy is the catalogue's from now on, so that its time stamp and identity are answered.
    IVtFileCatalog catalog;
    if (FAILED(GetClientContextService(catalog))) return E_FAIL;
    IVtSmFiles files = catalog.NewSmFiles();
    if (!files) return E_FAIL;
    KORUnicodeString copied;
    KORMakePath(folder, target, copied);
    IVtFile file = files.Add(copied);
    if (!file) return E_FAIL;
    // This is the identity GetObjectFromFileCatalog later reads back from the file to find the PDM
    // object.
    file.SetFileId(fileId);
    file.MarkToSynchronizeWithServer(true);
    int fileTypeId = static_cast<int>(record.GetValueAsInteger("FILE_TYPE"));
    KORListValKORUnicodeString masks;
    // Masks are optional: when none can be had, the file is catalogued without them.
    if (SUCCEEDED(KORVtiMaskServices::GetPreviewMasks(fileTypeId, masks)) && masks.Size() > 0) {
      IVtFileMasks fileMasks = file.GetMasks();
      if (!fileMasks) return E_FAIL;
      // This list counts from 1, hence the bounds. Each mask is stored with the prefix "$F", so
      // "abc" is added as "$Fabc".
      for (int i = 1; i <= masks.Size(); ++i) fileMasks.Add(KORUnicodeString("$F") + masks[i]);
    }
    // The update comes last, when the entry has its identity, synchronisation mark and masks;
    // until then they are set only on the collection made above.
    if (catalog.Update(files, catalog.NewSmReferences(), false, false) != 0) return E_FAIL;
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("ExtractFastCopiedFile");
    return E_FAIL;
  }
  Trace("<-- KORVtiZELProvider::ExtractFastCopiedFile");
  return S_OK;
}
HRESULT KORVtiZELProvider::GetWorkDirectory(KORUnicodeString& path) {
  KORVtiPerfoInstance probe(kCategory, "GetWorkDirectory");
  // Without a PDM session there is no work folder: an empty path answered as found would have callers
  // write into whatever folder the process runs in.
  path = KORUnicodeString();
  if (!VtCADInterface->IsBound()) return E_FAIL;
  try {
    path = VtCADInterface->GetDefaultWorkFolder();
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("GetWorkDirectory");
    return E_FAIL;
  }
  // An unset default work folder is a failure as well, so S_OK means a path that is not empty.
  return path.IsEmpty() ? E_FAIL : S_OK;
}
