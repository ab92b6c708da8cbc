// The document-structure interfaces the PDM integration reads documents through: the space-analysis
// environment of a document, its roots, its container and literals root (the publisher of its knowledge
// parameters), the document of any linkable object (document, product, sheet), and a sheet's format.
#pragma once

#include "KORDocument.h"

#include <KORBaseUnknown.h>
#include <KORTie.h>

#include <WinHResult.h>

#include <string>

// Asked of a document's object. Measures (mass, volume, surface) are taken inside an Init/Close bracket;
// brackets nest. Close without an open bracket is E_FAIL.
class KORISpaEnvironment : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT Init() = 0;
  virtual HRESULT Close() = 0;
  virtual int IsInitialized() = 0;
};
KORDeclareHandle(KORISpaEnvironment);

// Asked of a document's object: its roots, the root product of a part or product, the drawing of a drawing.
class KORIDocRoots : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual KORListValKORBaseUnknown_var GiveDocRoots() = 0;
};
KORDeclareHandle(KORIDocRoots);

// Asked of a document's object: the root of its literals, which publishes its knowledge parameters.
class KORIContainerOfDocument : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetLiteralsRoot(KORBaseUnknown_var& root) = 0;
};
KORDeclareHandle(KORIContainerOfDocument);

class KORILiteralsRoot : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // The publisher (KORIParmPublisher) of the document's knowledge parameters.
  virtual HRESULT GetPublisher(KORBaseUnknown_var& publisher) = 0;
};
KORDeclareHandle(KORILiteralsRoot);

// Asked of a document, a product (reference, component or instance), a drawing, sheet or view: the document it lives in;
// null once that document is gone.
class KORILinkableObject : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual KORDocumentRef GetDocument() = 0;
};
KORDeclareHandle(KORILinkableObject);

// Asked of a sheet: its format (KORIDftFormat); E_FAIL for a sheet without one.
class KORIDftSheetFormat : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetSheetFormat(KORBaseUnknown_var& format) = 0;
};
KORDeclareHandle(KORIDftSheetFormat);

class KORIDftFormat : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual std::string GetName() = 0;
};
KORDeclareHandle(KORIDftFormat);

// The adapter creators the documents library registers for these interfaces.
KORBaseUnknown* KORCreateSpaEnvironmentOfDocument(KORBaseUnknown* document);
KORBaseUnknown* KORCreateDocRootsOfDocument(KORBaseUnknown* document);
KORBaseUnknown* KORCreateContainerOfDocument(KORBaseUnknown* document);
KORBaseUnknown* KORCreateLiteralsRootOfDocument(KORBaseUnknown* document);
KORBaseUnknown* KORCreateLinkableDocument(KORBaseUnknown* document);
KORBaseUnknown* KORCreateLinkableProduct(KORBaseUnknown* product);
KORBaseUnknown* KORCreateLinkableSheet(KORBaseUnknown* sheet);
KORBaseUnknown* KORCreateLinkableDrawing(KORBaseUnknown* drawing);
KORBaseUnknown* KORCreateLinkableView(KORBaseUnknown* view);
KORBaseUnknown* KORCreateParmPublisherOfProduct(KORBaseUnknown* product);
KORBaseUnknown* KORCreateSheetFormatOfSheet(KORBaseUnknown* sheet);

template <class Impl>
class TIEKORIDftFormat : public KORTieBase<KORIDftFormat, Impl> {
 public:
  using KORTieBase<KORIDftFormat, Impl>::KORTieBase;
  std::string GetName() override { return this->Target()->GetName(); }
};

// A sheet's format as the component model gives it: its name, as the sheet had it when asked.
class KORDftFormatObject : public KORBaseUnknown {
  KORDeclareClass
 public:
  explicit KORDftFormatObject(std::string name) : _name(std::move(name)) {}
  std::string GetName() const { return _name; }

 private:
  std::string _name;
};
KORDeclareTIECreator(KORIDftFormat, KORDftFormatObject);
