// Document descriptors: a document known by its identifier before it is loaded, which the host asks for its
// time stamp, its file and, when the document is really needed, to load it. And the loader of pointed
// documents whose file is not on disk, which an environment library registers so that an open can have the
// missing document loaded through a descriptor.
#pragma once

#include "KORDocId.h"
#include "KORDocument.h"

#include <KORTie.h>
#include <KORTime.h>
#include <KORUnicodeString.h>

#include <WinHResult.h>

#include <functional>
#include <string>

class KORIDocDescriptor : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetDocId(KORIDocId& id) = 0;
  virtual HRESULT GetDocument(KORDocumentRef& document) = 0;
  // `time` receives a new KORTime the caller owns.
  virtual HRESULT GetTimeStamp(KORTime*& time) = 0;
  // The document, in session once loaded.
  virtual HRESULT LoadDoc(KORDocumentRef& document) = 0;
};
KORDeclareHandle(KORIDocDescriptor);

class KORIDocDescExits : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetFilePath(KORUnicodeString& path) = 0;
  // Copies the document's file to the target path.
  virtual HRESULT CopyToFile(const KORUnicodeString& target) = 0;
  virtual int IsVolatile() = 0;
};
KORDeclareHandle(KORIDocDescExits);

template <class Impl>
class TIEKORIDocDescriptor : public KORTieBase<KORIDocDescriptor, Impl> {
 public:
  using KORTieBase<KORIDocDescriptor, Impl>::KORTieBase;
  HRESULT GetDocId(KORIDocId& id) override { return this->Target()->GetDocId(id); }
  HRESULT GetDocument(KORDocumentRef& document) override { return this->Target()->GetDocument(document); }
  HRESULT GetTimeStamp(KORTime*& time) override { return this->Target()->GetTimeStamp(time); }
  HRESULT LoadDoc(KORDocumentRef& document) override { return this->Target()->LoadDoc(document); }
};

template <class Impl>
class TIEKORIDocDescExits : public KORTieBase<KORIDocDescExits, Impl> {
 public:
  using KORTieBase<KORIDocDescExits, Impl>::KORTieBase;
  HRESULT GetFilePath(KORUnicodeString& path) override { return this->Target()->GetFilePath(path); }
  HRESULT CopyToFile(const KORUnicodeString& target) override { return this->Target()->CopyToFile(target); }
  int IsVolatile() override { return this->Target()->IsVolatile(); }
};

// Asked by an open for a pointed document whose file is neither where the pointing document says nor found
// by a locator: answers the document, loaded into session, or null (the link then stays unresolved).
// `pointingPath` is the file of the pointing document.
using KORPointedDocumentLoader =
    std::function<KORDocumentRef(const std::string& pointedPath, const std::string& pointingPath)>;

class KORPointedDocumentLoaders {
 public:
  // One loader per name (the environment that registers it); an empty function removes it.
  static void Set(const std::string& name, KORPointedDocumentLoader loader);
  // The first loader's document, or null.
  static KORDocumentRef Load(const std::string& pointedPath, const std::string& pointingPath);

  // An open asks for all its missing pointed documents in one batch (the loads they start run inside it), so
  // that a loader may keep what it asked about a pointing document for the rest of the batch instead of asking
  // again for each pointed one. Batches are numbered from 1 as they start; 0 while none runs.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
  };
  static unsigned CurrentBatch();
};
