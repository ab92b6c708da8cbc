// KORIVtiProvider: what the integration layer asks the engine's provider: PDM look-ups for files and
// objects, document descriptors of missing documents, and the handling of fatal PDM exceptions.
#pragma once

#include <KORDocument.h>
#include <KORDocId.h>
#include <KORListVal.h>
#include <KORRawColl.h>
#include <KORTie.h>
#include <KORTime.h>
#include <KORUnicodeString.h>

#include <cstdint>

// Declares the PDM look-ups that the integration layer makes, and a template that forwards them to
// the provider's implementation. A PDM object is named by a 32-bit object id and a class id that
// is usually 16 bits wide, and results come back through reference parameters beside the HRESULT.
// The order of the two ids is not the same in all methods, and neither is the order of the id
// lists. Since integers convert silently and the lists share one type, a swap compiles, so each
// call has to be checked against its declaration.
class KORIVtiProvider : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // The class id comes first here, the reverse of GetCgrFile. With object 70000 and class 12
  // swapped, the call would ask for class 4464 and object 12. The verdict is in `found`, apart
  // from the HRESULT.
  virtual HRESULT IsObjectFound(int16_t classId, int32_t objectId, int32_t& found) = 0;
  // The output stands second, between the inputs: `descriptor` is filled for the document that
  // `pointed` names, while the pointing name and the ids only describe the request.
  virtual HRESULT RetrieveDocDescriptor(const KORIDocId& pointed, KORBaseUnknown_var& descriptor,
                                        const KORUnicodeString& pointingName, int16_t classId,
                                        int32_t objectId) = 0;
  virtual HRESULT RetrieveDisplayableName(KORBaseUnknown* object, KORUnicodeString& name) = 0;
  // Returns nothing, so a caller cannot learn from it whether the exception was handled.
  virtual void CatchFatalException(KORUnicodeString title) = 0;
  // The path comes back in two parts, folder and file name, which the caller has to join.
  virtual HRESULT GetCgrFile(int32_t objectId, int16_t classId, KORUnicodeString& folder,
                             KORUnicodeString& fileName) = 0;
  // Folder and file name are const inputs here, whereas GetCgrFile fills them, so the caller
  // chooses both.
  virtual HRESULT ExtractFastCopiedFile(int32_t objectId, int16_t classId, const KORUnicodeString& folder,
                                        const KORUnicodeString& fileName) = 0;
  virtual HRESULT GetWorkDirectory(KORUnicodeString& path) = 0;
  // The class id list comes before the object id list, the reverse of the input ids and of the
  // other list methods below. Passing them the other way round would compile and fill each with
  // the other's ids.
  virtual HRESULT GetLinkedObjects(int32_t objectId, int16_t classId, KORRawCollint& classIds,
                                   KORRawCollint& objectIds, KORListValKORUnicodeString& names) = 0;
  // The class id is an int32_t here, so an int16_t variable cannot bind to it. A caller has to
  // receive it in 32 bits and narrow it before passing it to GetUUID or the other look-ups.
  virtual HRESULT GetInfoFromFileCatalog(const KORUnicodeString& fileId, int32_t& classId, int32_t& objectId) = 0;
  // `time` receives a new KORTime that the caller owns.
  virtual HRESULT GetTimeStampFromFileCatalog(const KORUnicodeString& fileId, KORTime*& time) = 0;
  // Takes the class id before the object id, like IsObjectFound, and identifies the file by its id
  // as well.
  virtual HRESULT GetUUID(const KORUnicodeString& fileId, int16_t classId, int32_t objectId,
                          KORUnicodeString& uuid) = 0;
  // Has no out-parameter, so the HRESULT is all that a caller gets back.
  virtual HRESULT GetVantorelCodeVersion() = 0;
  // The two ids are non-const references, so the caller's variables may be changed;
  // GetGenericVariants takes the same ids by value and leaves them alone.
  virtual HRESULT SelecAVntGeneric(int32_t& objectId, int16_t& classId, KORUnicodeString& name,
                                   KORRawCollint& objectIds, KORRawCollint& classIds) = 0;
  virtual HRESULT GetGenericVariants(int32_t objectId, int16_t classId, KORUnicodeString& name,
                                     KORRawCollint& objectIds, KORRawCollint& classIds) = 0;
  // Returns a document handle in place of an HRESULT, so a failure has no code of its own and the
  // caller has to test the handle.
  virtual KORDocumentRef GetVntDocument(int32_t objectId, int16_t classId) = 0;
  virtual HRESULT GetAllSolvedFromGeneric(int32_t objectId, int16_t classId, KORRawCollint& objectIds,
                                          KORRawCollint& classIds) = 0;
  virtual HRESULT GetSolvedInfo(int32_t objectId, int16_t classId, KORRawCollint& objectIds,
                                KORRawCollint& classIds) = 0;
  // Starts from a text where its neighbours start from an id pair, but fills the lists in the same
  // order, object ids first.
  virtual HRESULT GetGenericFromSolved(const KORUnicodeString& text, KORRawCollint& objectIds,
                                       KORRawCollint& classIds) = 0;
};
KORDeclareHandle(KORIVtiProvider);

template <class Impl>
class TIEKORIVtiProvider : public KORTieBase<KORIVtiProvider, Impl> {
  // Reaches the target through `this->` because the base class depends on Impl.
  Impl* T() const { return this->Target(); }

 public:
  using KORTieBase<KORIVtiProvider, Impl>::KORTieBase;
  HRESULT IsObjectFound(int16_t classId, int32_t objectId, int32_t& found) override {
    return T()->IsObjectFound(classId, objectId, found);
  }
  HRESULT RetrieveDocDescriptor(const KORIDocId& pointed, KORBaseUnknown_var& descriptor,
                                const KORUnicodeString& pointingName, int16_t classId, int32_t objectId) override {
    return T()->RetrieveDocDescriptor(pointed, descriptor, pointingName, classId, objectId);
  }
  HRESULT RetrieveDisplayableName(KORBaseUnknown* object, KORUnicodeString& name) override {
    return T()->RetrieveDisplayableName(object, name);
  }
  void CatchFatalException(KORUnicodeString title) override { T()->CatchFatalException(std::move(title)); }
  HRESULT GetCgrFile(int32_t objectId, int16_t classId, KORUnicodeString& folder, KORUnicodeString& fileName) override {
    return T()->GetCgrFile(objectId, classId, folder, fileName);
  }
  HRESULT ExtractFastCopiedFile(int32_t objectId, int16_t classId, const KORUnicodeString& folder,
                                const KORUnicodeString& fileName) override {
    return T()->ExtractFastCopiedFile(objectId, classId, folder, fileName);
  }
  HRESULT GetWorkDirectory(KORUnicodeString& path) override { return T()->GetWorkDirectory(path); }
  HRESULT GetLinkedObjects(int32_t objectId, int16_t classId, KORRawCollint& classIds, KORRawCollint& objectIds,
                           KORListValKORUnicodeString& names) override {
    // The list order of the declaration, class ids first, has to be kept here; the compiler would
    // accept the reverse.
    return T()->GetLinkedObjects(objectId, classId, classIds, objectIds, names);
  }
  HRESULT GetInfoFromFileCatalog(const KORUnicodeString& fileId, int32_t& classId, int32_t& objectId) override {
    return T()->GetInfoFromFileCatalog(fileId, classId, objectId);
  }
  HRESULT GetTimeStampFromFileCatalog(const KORUnicodeString& fileId, KORTime*& time) override {
    // The pointer is passed by reference, so the target sets the caller's own variable; the
    // template neither keeps nor deletes the KORTime.
    return T()->GetTimeStampFromFileCatalog(fileId, time);
  }
  HRESULT GetUUID(const KORUnicodeString& fileId, int16_t classId, int32_t objectId, KORUnicodeString& uuid) override {
    return T()->GetUUID(fileId, classId, objectId, uuid);
  }
  HRESULT GetVantorelCodeVersion() override { return T()->GetVantorelCodeVersion(); }
  HRESULT SelecAVntGeneric(int32_t& objectId, int16_t& classId, KORUnicodeString& name, KORRawCollint& objectIds,
                           KORRawCollint& classIds) override {
    // The ids are passed on as references, so a change made by the target reaches the caller.
    return T()->SelecAVntGeneric(objectId, classId, name, objectIds, classIds);
  }
  HRESULT GetGenericVariants(int32_t objectId, int16_t classId, KORUnicodeString& name, KORRawCollint& objectIds,
                             KORRawCollint& classIds) override {
    return T()->GetGenericVariants(objectId, classId, name, objectIds, classIds);
  }
  KORDocumentRef GetVntDocument(int32_t objectId, int16_t classId) override {
    return T()->GetVntDocument(objectId, classId);
  }
  HRESULT GetAllSolvedFromGeneric(int32_t objectId, int16_t classId, KORRawCollint& objectIds,
                                  KORRawCollint& classIds) override {
    return T()->GetAllSolvedFromGeneric(objectId, classId, objectIds, classIds);
  }
  HRESULT GetSolvedInfo(int32_t objectId, int16_t classId, KORRawCollint& objectIds, KORRawCollint& classIds) override {
    return T()->GetSolvedInfo(objectId, classId, objectIds, classIds);
  }
  HRESULT GetGenericFromSolved(const KORUnicodeString& text, KORRawCollint& objectIds,
                               KORRawCollint& classIds) override {
    return T()->GetGenericFromSolved(text, objectIds, classIds);
  }
};
