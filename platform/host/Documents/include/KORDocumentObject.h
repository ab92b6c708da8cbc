// The document as a component-model object: its late type is the document type ("KORPart", ...), so that
// extensions registered for that type attach to it, and it publishes the document's notifications.
#pragma once

#include "KORDocument.h"
#include "KORParameterObjects.h"

#include <KORBaseUnknown.h>

class KORDocumentObject : public KORBaseUnknown, public KORParmPublisherBase {
  KORDeclareClass
 public:
  // Null once the document is gone (a handle on this object may outlive it).
  KORDocumentRef GetDocument() const { return _document.lock(); }
  // The document of an object answered by the host (or of one of its adapters or extensions); null when
  // the object is no document.
  static KORDocumentRef DocumentOf(KORBaseUnknown* object);

  // KORIDocModificationEvents.
  const char* GetNameChangeEvent() { return "KORNameModificationNotification"; }
  const char* GetFirstModificationEvent() { return "KORFirstModificationNotification"; }
  // KORIDBProperty: E_FAIL once the document is gone.
  const char* GetModificationEvent() { return "KORDBPropertyModificationNotification"; }
  HRESULT SignalModification();
  // KORIRedrawEvent: both redraws ask the session to draw the document again.
  HRESULT Redraw();
  HRESULT RedrawNodeVisualisation() { return Redraw(); }
  // KORIProviders: the document's providers list; E_FAIL once the document is gone.
  HRESULT AddProvider(const std::string& interfaceName, KORBaseUnknown* provider);
  HRESULT RemoveProvider(const std::string& interfaceName, KORBaseUnknown* provider);
  KORListValKORBaseUnknown_var GetProviders(const std::string& interfaceName);
  // KORIDftDocumentServices: the drawing of a drawing document.
  HRESULT GetDrawing(KORBaseUnknown_var& drawing);
  // KORIParmPublisher (from KORParmPublisherBase): the document's knowledge parameters.

 protected:
  const KORParameterPlace& PublisherPlace() const override { return _parameters; }

 private:
  friend class KORDocument;
  KORDocumentObject() = default;
  std::weak_ptr<KORDocument> _document;
  KORParameterPlace _parameters;  // the document's knowledge parameters
};
KORDeclareHandle(KORDocumentObject);
