// KORAutomationApplication: the application object scripts start from (`app`): its documents, the active
// document, and the automation objects reachable by name through GetItem.
#pragma once

#include "KORBaseObject.h"
#include "KORDocument.h"

#include <map>

class KORAutomationApplication : public KORBaseObject {
  KORDeclareClass
 public:
  // The process's application object, made on first use; Reset drops it with what it holds (items, the
  // active document), as a new host session does.
  static KORAutomationApplication* Get();
  static void Reset();

  // Its own application and parent.
  HRESULT get_Parent(KORVABase** out) override;
  HRESULT put_Name(BSTR name) override;
  // Registered items first (by name, ignoring case), then an object the dictionary makes by that class name:
  // a create-by-name factory, else the KORICreateInstance of the code extension of that late type. The object
  // made answers through its KORIVBExtension when it has one, else through its own IDispatch.
  HRESULT GetItem(BSTR name, IDispatch** out) override;

  // Objects the host (or a test) publishes under a name; a second registration replaces the first.
  HRESULT RegisterItem(const KORUnicodeString& name, IUnknown* object);
  HRESULT UnregisterItem(const KORUnicodeString& name);

  // The document a user works in: that of the frame's current editor when the host runs a frame, else the
  // last one opened, added or activated that is still in session, else the newest of the session; null
  // when the session has none.
  KORDocumentRef GetActiveDocument() const;
  // Makes a document of the session the active one; with a frame, through an editor made current.
  HRESULT SetActiveDocument(const KORDocumentRef& document);

 private:
  KORAutomationApplication();
  ~KORAutomationApplication() override;

  std::map<std::u16string, KORComPtr<IUnknown>> _items;  // keyed by the folded name
  std::weak_ptr<KORDocument> _active;
};

class KORApplicationFrame;

// What the application frame answers when asked for the host's automation application: the application
// object with a reference for the caller; E_FAIL without a frame (a host running in batch has no
// application object to offer), E_POINTER for a null out.
HRESULT KORGetAutomationApplication(const KORApplicationFrame* frame, KORVABase** out);

// Makes the automation object of that name as GetItem does, without the registered items.
HRESULT KORCreateAutomationObject(const KORUnicodeString& name, KORComPtr<IDispatch>& out);
