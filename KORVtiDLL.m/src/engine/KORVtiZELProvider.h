// KORVtiZELProvider: the engine's provider (a code extension of "ZELEngine") that the host's integration
// layer asks for PDM look-ups, and the one place where a fatal PDM exception is reported.
#pragma once

#include "IVt.h"
#include "KORCallbackManager.h"
#include "KORIVtiProvider.h"

#include <cstdint>

class KORVtiZELProvider : public KORBaseUnknown, private KORCallbackOwner {
  KORDeclareClass
 public:
  // Subscribes CleanDocEnv to the connection's status changes, so nothing cached outlives a connection.
  KORVtiZELProvider();
  ~KORVtiZELProvider() override;
  KORVtiZELProvider(const KORVtiZELProvider&) = delete;
  KORVtiZELProvider& operator=(const KORVtiZELProvider&) = delete;

  HRESULT IsObjectFound(int16_t classId, int32_t objectId, int32_t& found);
  HRESULT RetrieveDocDescriptor(const KORIDocId& pointed, KORBaseUnknown_var& descriptor,
                                const KORUnicodeString& pointingName, int16_t classId, int32_t objectId);
  HRESULT RetrieveDisplayableName(KORBaseUnknown* object, KORUnicodeString& name);
  // Records the error, probes the PDM session, then refreshes once or forces the disconnected state.
  void CatchFatalException(KORUnicodeString title);
  HRESULT GetCgrFile(int32_t objectId, int16_t classId, KORUnicodeString& folder, KORUnicodeString& fileName);
  HRESULT ExtractFastCopiedFile(int32_t objectId, int16_t classId, const KORUnicodeString& folder,
                                const KORUnicodeString& fileName);
  HRESULT GetWorkDirectory(KORUnicodeString& path);
  HRESULT GetLinkedObjects(int32_t objectId, int16_t classId, KORRawCollint& classIds, KORRawCollint& objectIds,
                           KORListValKORUnicodeString& names);
  HRESULT GetInfoFromFileCatalog(const KORUnicodeString& fileId, int32_t& classId, int32_t& objectId);
  HRESULT GetTimeStampFromFileCatalog(const KORUnicodeString& fileId, KORTime*& time);
  HRESULT GetUUID(const KORUnicodeString& fileId, int16_t classId, int32_t objectId, KORUnicodeString& uuid);
  // S_OK for a PDM client above 5.15.
  HRESULT GetVantorelCodeVersion();
  HRESULT SelecAVntGeneric(int32_t& objectId, int16_t& classId, KORUnicodeString& name, KORRawCollint& objectIds,
                           KORRawCollint& classIds);
  HRESULT GetGenericVariants(int32_t objectId, int16_t classId, KORUnicodeString& name, KORRawCollint& objectIds,
                             KORRawCollint& classIds);
  KORDocumentRef GetVntDocument(int32_t objectId, int16_t classId);
  HRESULT GetAllSolvedFromGeneric(int32_t objectId, int16_t classId, KORRawCollint& objectIds,
                                  KORRawCollint& classIds);
  HRESULT GetSolvedInfo(int32_t objectId, int16_t classId, KORRawCollint& objectIds, KORRawCollint& classIds);
  HRESULT GetGenericFromSolved(const KORUnicodeString& text, KORRawCollint& objectIds, KORRawCollint& classIds);

  // The client's file catalogue, initialised for this integration and cached until the connection changes.
  HRESULT GetClientContextService(IVtFileCatalog& catalog);
  // The catalogue's answer for a path: 0 catalogued and on disk, 1 catalogued but missing on disk, E_FAIL
  // when the catalogue does not know it (S_OK with `file` unbound when it gave no file).
  HRESULT GetFileCatalogResult(const KORUnicodeString& fileId, IVtResultItem& result, IVtFile& file);
  // The PDM object whose file the catalogue put at that path; E_FAIL for a new object (never stored).
  HRESULT GetObjectFromFileCatalog(const KORUnicodeString& fileId, IVtObject& object);
  // Takes "_<object id>" and "_<class id>" out of a target name.
  HRESULT ModifyTargetName(KORUnicodeString& name, int32_t objectId, int16_t classId);
  // Empties the "Holvane" environment's tables and forgets the catalogue and the multisite answer.
  void CleanDocEnv();

 private:
  void OnCallbackManagerGone(KORCallbackManager& manager) override;
  // The multisite answer, computed once per connection; false when it cannot be had.
  bool KnowMultisite(const IVtSession& session);
  // 0 when the vault holds the file (always on a single site); traces the answer.
  bool VaultFileMissing(const IVtSessionUtil& utility, long vaultId, const KORUnicodeString& folder,
                        const KORUnicodeString& fileName);

  IVtFileCatalog _fileCatalog;
  IVtRetrieveFilter _retrieveFilter;
  int32_t _multisite = -1;
  KORCallbackManager* _connectionCallbacks = nullptr;
  KORCallbackId _statusChangedId = 0;
};

// Whether the object exists and, for a new or checked-out one, its file is on disk.
HRESULT KORVtiIsVtObjectFound(int16_t classId, int32_t objectId, bool& found);

// 1 no PDM object bound, 2 every bound object answers, 3 one does not, 4 the PDM raised.
int KORVtiProbeVtSession();

KORDeclareTIECreator(KORIVtiProvider, KORVtiZELProvider);
