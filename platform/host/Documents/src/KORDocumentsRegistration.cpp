// The library's one registration routine, run by its one static object at load: the interfaces of the
// session and of documents and the adapters through which they answer them.
#include "KORDocumentTypes.h"
#include "KORDocInterfaces.h"
#include "KORDftInterfaces.h"
#include "KORDocumentObject.h"
#include "KORLifeCycleObject.h"
#include "KORParameterObjects.h"
#include "KORParmInterfaces.h"
#include "KORDraftingObjects.h"
#include "KORPrdInterfaces.h"
#include "KORProductObject.h"
#include "KORSession.h"
#include "KORSpecInterfaces.h"
#include "KORTreeProviderInterfaces.h"
#include "KORTreeView.h"

#include <KORDictionary.h>

// Connects interfaces to the classes that answer them, filling the component dictionary at load
// and removing the entries at unload. The first macros give the interfaces their identifiers; the
// TIE macros make adapters between an interface and a class. RegisterDocuments enters the
// identifiers, then a creation function for each pair of class and interface, and last declares
// the document types as kinds of KORDocument. Adding an interface takes its macro, a row in the
// table and an entry for each class that answers it, with a TIE line where the adapter is made
// here.
KORImplementInterface(KORIDocLifeEvents, "{6E2A9C41-5B3D-4F7A-9E18-C04D7B2A6F35}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIDocModificationEvents, "{A1D47E93-2C6B-4E05-8B7F-3E9C15D8A260}", KORBaseUnknown,
                      "KORDocuments")
KORImplementInterface(KORIDBProperty, "{4F8B2D16-9A7E-4C31-B5D0-7E2A6C9F1B84}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIProviders, "{F4A83C19-62D7-4E0B-9C35-B81E7D2A06F5}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIRedrawEvent, "{C73E5A08-1F94-4B6D-A2C7-95B0E3D41F6A}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIProduct, "{2D8E61A4-7B39-4C0F-9A5E-14F7C3B08D92}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORVAProduct, "{8B41C7E2-06DA-4F93-B27C-5E9A3D1F4068}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIProductInSession, "{E5F09B37-4A12-4D8C-8E61-B7C2A95D30F4}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIMovable, "{91C3D5A8-E27F-4B46-A0D9-6F84B1E72C35}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIAProducts, "{5A7D2E19-C84B-4F60-93E1-2B6F08D4A7C3}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIDftDocumentServices, "{0C6B93E4-58A1-4D27-B3F8-A91E2D7C5046}", KORBaseUnknown,
                      "KORDocuments")
KORImplementInterface(KORIDrawing, "{7F2A4C60-D91B-4E38-85A7-3C0E6B9D2F17}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORISheet, "{B3E81D25-6C4F-4A90-9D72-E5A0F83C164B}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIDftView, "{4D9C07A3-B26E-4F15-A8D4-71E3C52B9A08}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIDrwText, "{E82F5B16-3A7D-4C49-B0E5-9D6C14A7F320}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIAlias, "{19A6E4D7-C35B-4E82-96F0-2B8D7A1C5E93}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIDrwProperties, "{6C1D8F42-A07E-4B53-8E9A-D4F21B6C3078}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIParmPublisher, "{A4E7B219-5D80-4C3F-9B61-E28D0C7F4A95}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORICkeParm, "{3F91C6D4-8E2B-4A07-B5D3-6C1A9E40F782}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIPrdProperties, "{D06B5A83-1C9E-4F24-A7E8-5B3F2D91C0E6}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIInertia, "{8E23F07A-B4C1-4D96-8F5E-0A7D6C2B3E19}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORISpaEnvironment, "{5C0E7A92-3B18-4D6F-A4E2-9F71B0C8D356}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIDocRoots, "{A8D13F64-72C5-4E09-B1A7-6E2C94F05D81}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIContainerOfDocument, "{2E6F9B07-D45A-4C83-97E1-0B8A3C6D2F54}", KORBaseUnknown,
                      "KORDocuments")
KORImplementInterface(KORILiteralsRoot, "{F1B7C4A0-69E2-4D35-8C0B-A53E7D19F628}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORILinkableObject, "{7A3D0E5C-B819-4F62-A6D4-C2E05B9F8173}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIDftSheetFormat, "{C4E92B18-0F7D-4A56-9B3E-815D6A2C70F9}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIDftFormat, "{0B5F8D23-E6A4-4C17-B290-4D7C3E81A6F5}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIIconProvider, "{3B7E1C94-A2D5-4F68-9E03-D15C8B7A4F26}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIDftVantorelProvider, "{C81F4A27-5E9B-4D30-B6A2-7F0E3D94C518}", KORBaseUnknown,
                      "KORDocuments")
KORImplementInterface(KORIDftShortHelpProvider, "{9D25B6E3-07C4-4A81-8F1D-E4A6C2B95037}", KORBaseUnknown,
                      "KORDocuments")
KORImplementInterface(LifeCycleObject, "{5E0B7C31-8A4D-4F26-B9E3-D17A60C2F48B}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIPrdNodeShortHelpProvider, "{6A40E8D1-B93F-4C27-A5E6-0D8B71F2C94A}", KORBaseUnknown,
                      "KORDocuments")

namespace {

// A line makes the adapter for one interface on one class, with a creation function named from
// both: KORIAlias on KORTextObject gives CreateTIEKORIAliasKORTextObject. This lets several
// classes answer one interface, as documents and sheets do for KORIDBProperty. The anonymous
// namespace keeps these names local to this file, so an adapter is reached through the address
// entered in the dictionary, and a TIE line needs its matching entry below.
KORImplementTIE(KORIDocLifeEvents, KORSession)
KORImplementTIE(KORIDocModificationEvents, KORDocumentObject)
KORImplementTIE(KORIDBProperty, KORDocumentObject)
KORImplementTIE(KORIRedrawEvent, KORDocumentObject)
KORImplementTIE(KORIProviders, KORDocumentObject)
KORImplementTIE(KORIProduct, KORProductObject)
KORImplementTIE(KORVAProduct, KORProductObject)
KORImplementTIE(KORIProductInSession, KORProductObject)
KORImplementTIE(KORIMovable, KORProductObject)
KORImplementTIE(KORIAProducts, KORProductObject)
KORImplementTIE(KORIDftDocumentServices, KORDocumentObject)
KORImplementTIE(KORIDrawing, KORDrawingObject)
KORImplementTIE(KORISheet, KORSheetObject)
KORImplementTIE(KORIDBProperty, KORSheetObject)
KORImplementTIE(KORIDftView, KORViewObject)
KORImplementTIE(KORIDrwText, KORTextObject)
KORImplementTIE(KORIAlias, KORTextObject)
KORImplementTIE(KORIDrwProperties, KORTextObject)
KORImplementTIE(KORIParmPublisher, KORDocumentObject)
KORImplementTIE(KORIParmPublisher, KORParmPublisherObject)
KORImplementTIE(KORICkeParm, KORParameterObject)
KORImplementTIE(KORIAlias, KORParameterObject)
KORImplementTIE(KORIPrdProperties, KORProductObject)
KORImplementTIE(KORIInertia, KORProductObject)

// Interfaces with their identifiers, then each class with the adapters it answers through, in order.
struct InterfaceOf {
  // Functions rather than values: the identifier and the metaobject are asked for when the loop
  // reaches the row, not while the table is built.
  const IID& (*id)();
  KORMetaClass* (*meta)();
};

// Runs during static initialization, so it can use only what is ready by then. The type table
// qualifies because it is a function-local static, built on first call, whatever the order in
// which source files are initialized. An exception leaving this routine would end in
// std::terminate, as no caller is there to catch it.
void RegisterDocuments() {
  // A named object, so it lasts to the end of the routine and covers the entries below; an unnamed
  // temporary would be gone after this line. ~Registration removes entries by the same name, so
  // the strings must change together.
  KORDictionaryOwnerScope owner("KORDocuments", "KORDocuments");
  // One row for each interface given an identifier above; one left out would get no entry under
  // its identifier. KORIIconProvider, KORIDftVantorelProvider, the two short help interfaces and
  // LifeCycleObject are paired with no class in this routine, which just makes them known by
  // identifier.
  const InterfaceOf interfaces[] = {
      {&KORIDocLifeEvents::ClassId, &KORIDocLifeEvents::MetaObject},
      {&KORIDocModificationEvents::ClassId, &KORIDocModificationEvents::MetaObject},
      {&KORIDBProperty::ClassId, &KORIDBProperty::MetaObject},
      {&KORIRedrawEvent::ClassId, &KORIRedrawEvent::MetaObject},
      {&KORIProviders::ClassId, &KORIProviders::MetaObject},
      {&KORIProduct::ClassId, &KORIProduct::MetaObject},
      {&KORVAProduct::ClassId, &KORVAProduct::MetaObject},
      {&KORIProductInSession::ClassId, &KORIProductInSession::MetaObject},
      {&KORIMovable::ClassId, &KORIMovable::MetaObject},
      {&KORIAProducts::ClassId, &KORIAProducts::MetaObject},
      {&KORIDftDocumentServices::ClassId, &KORIDftDocumentServices::MetaObject},
      {&KORIDrawing::ClassId, &KORIDrawing::MetaObject},
      {&KORISheet::ClassId, &KORISheet::MetaObject},
      {&KORIDftView::ClassId, &KORIDftView::MetaObject},
      {&KORIDrwText::ClassId, &KORIDrwText::MetaObject},
      {&KORIAlias::ClassId, &KORIAlias::MetaObject},
      {&KORIDrwProperties::ClassId, &KORIDrwProperties::MetaObject},
      {&KORIParmPublisher::ClassId, &KORIParmPublisher::MetaObject},
      {&KORICkeParm::ClassId, &KORICkeParm::MetaObject},
      {&KORIPrdProperties::ClassId, &KORIPrdProperties::MetaObject},
      {&KORIInertia::ClassId, &KORIInertia::MetaObject},
      {&KORISpaEnvironment::ClassId, &KORISpaEnvironment::MetaObject},
      {&KORIDocRoots::ClassId, &KORIDocRoots::MetaObject},
      {&KORIContainerOfDocument::ClassId, &KORIContainerOfDocument::MetaObject},
      {&KORILiteralsRoot::ClassId, &KORILiteralsRoot::MetaObject},
      {&KORILinkableObject::ClassId, &KORILinkableObject::MetaObject},
      {&KORIDftSheetFormat::ClassId, &KORIDftSheetFormat::MetaObject},
      {&KORIDftFormat::ClassId, &KORIDftFormat::MetaObject},
      {&KORIIconProvider::ClassId, &KORIIconProvider::MetaObject},
      {&KORIDftVantorelProvider::ClassId, &KORIDftVantorelProvider::MetaObject},
      {&KORIDftShortHelpProvider::ClassId, &KORIDftShortHelpProvider::MetaObject},
      {&KORIPrdNodeShortHelpProvider::ClassId, &KORIPrdNodeShortHelpProvider::MetaObject},
      {&LifeCycleObject::ClassId, &LifeCycleObject::MetaObject},
  };
  // These entries lead from an identifier to the interface's metaobject. The ones after the loop
  // name their interfaces by metaobject directly.
  for (const auto& entry : interfaces) KORFillDictionary(entry.id(), KORMetaClass::ClassId(), entry.meta());
  // From here an entry reads class, interface, creation function. Just the function's address is
  // passed, so registering builds no adapter.
  KORFillDictionary(KORSession::MetaObject(), KORIDocLifeEvents::MetaObject(), &CreateTIEKORIDocLifeEventsKORSession);
  KORFillDictionary(KORDocumentObject::MetaObject(), KORIDocModificationEvents::MetaObject(),
                    &CreateTIEKORIDocModificationEventsKORDocumentObject);
  KORFillDictionary(KORDocumentObject::MetaObject(), KORIDBProperty::MetaObject(),
                    &CreateTIEKORIDBPropertyKORDocumentObject);
  KORFillDictionary(KORDocumentObject::MetaObject(), KORIRedrawEvent::MetaObject(),
                    &CreateTIEKORIRedrawEventKORDocumentObject);
  KORFillDictionary(KORDocumentObject::MetaObject(), KORIProviders::MetaObject(),
                    &CreateTIEKORIProvidersKORDocumentObject);
  // Interface and function have to be changed as a pair: the metaobject says what is asked for,
  // the function decides what is handed back.
  KORFillDictionary(KORProductObject::MetaObject(), KORIProduct::MetaObject(), &CreateTIEKORIProductKORProductObject);
  KORFillDictionary(KORProductObject::MetaObject(), KORVAProduct::MetaObject(), &CreateTIEKORVAProductKORProductObject);
  KORFillDictionary(KORProductObject::MetaObject(), KORIProductInSession::MetaObject(),
                    &CreateTIEKORIProductInSessionKORProductObject);
  KORFillDictionary(KORProductObject::MetaObject(), KORIMovable::MetaObject(), &CreateTIEKORIMovableKORProductObject);
  KORFillDictionary(KORProductObject::MetaObject(), KORIAProducts::MetaObject(), &CreateTIEKORIAProductsKORProductObject);
  KORFillDictionary(KORDocumentObject::MetaObject(), KORIDftDocumentServices::MetaObject(),
                    &CreateTIEKORIDftDocumentServicesKORDocumentObject);
  KORFillDictionary(KORDrawingObject::MetaObject(), KORIDrawing::MetaObject(), &CreateTIEKORIDrawingKORDrawingObject);
  KORFillDictionary(KORSheetObject::MetaObject(), KORISheet::MetaObject(), &CreateTIEKORISheetKORSheetObject);
  // Second entry for KORIDBProperty, kept apart from the document's because the class is part of
  // the key.
  KORFillDictionary(KORSheetObject::MetaObject(), KORIDBProperty::MetaObject(), &CreateTIEKORIDBPropertyKORSheetObject);
  KORFillDictionary(KORViewObject::MetaObject(), KORIDftView::MetaObject(), &CreateTIEKORIDftViewKORViewObject);
  KORFillDictionary(KORTextObject::MetaObject(), KORIDrwText::MetaObject(), &CreateTIEKORIDrwTextKORTextObject);
  KORFillDictionary(KORTextObject::MetaObject(), KORIAlias::MetaObject(), &CreateTIEKORIAliasKORTextObject);
  KORFillDictionary(KORTextObject::MetaObject(), KORIDrwProperties::MetaObject(),
                    &CreateTIEKORIDrwPropertiesKORTextObject);
  // Three classes answer KORIParmPublisher: documents and KORParmPublisherObject through adapters
  // made above, and products through KORCreateParmPublisherOfProduct further down.
  KORFillDictionary(KORDocumentObject::MetaObject(), KORIParmPublisher::MetaObject(),
                    &CreateTIEKORIParmPublisherKORDocumentObject);
  KORFillDictionary(KORParmPublisherObject::MetaObject(), KORIParmPublisher::MetaObject(),
                    &CreateTIEKORIParmPublisherKORParmPublisherObject);
  KORFillDictionary(KORParameterObject::MetaObject(), KORICkeParm::MetaObject(), &CreateTIEKORICkeParmKORParameterObject);
  KORFillDictionary(KORParameterObject::MetaObject(), KORIAlias::MetaObject(), &CreateTIEKORIAliasKORParameterObject);
  KORFillDictionary(KORProductObject::MetaObject(), KORIPrdProperties::MetaObject(),
                    &CreateTIEKORIPrdPropertiesKORProductObject);
  KORFillDictionary(KORProductObject::MetaObject(), KORIInertia::MetaObject(), &CreateTIEKORIInertiaKORProductObject);
  // Most entries from here on name creation functions declared in the included headers, so they
  // have no TIE line above to keep in step with. They are entered like the adapters, under class
  // and interface.
  KORFillDictionary(KORDocumentObject::MetaObject(), KORISpaEnvironment::MetaObject(), &KORCreateSpaEnvironmentOfDocument);
  KORFillDictionary(KORDocumentObject::MetaObject(), KORIDocRoots::MetaObject(), &KORCreateDocRootsOfDocument);
  KORFillDictionary(KORDocumentObject::MetaObject(), KORIContainerOfDocument::MetaObject(), &KORCreateContainerOfDocument);
  KORFillDictionary(KORDocumentObject::MetaObject(), KORILiteralsRoot::MetaObject(), &KORCreateLiteralsRootOfDocument);
  // Documents, products, sheets, drawings and views answer KORILinkableObject, each through a
  // function of its own. Texts and parameters get no entry for it here.
  KORFillDictionary(KORDocumentObject::MetaObject(), KORILinkableObject::MetaObject(), &KORCreateLinkableDocument);
  KORFillDictionary(KORProductObject::MetaObject(), KORILinkableObject::MetaObject(), &KORCreateLinkableProduct);
  KORFillDictionary(KORSheetObject::MetaObject(), KORILinkableObject::MetaObject(), &KORCreateLinkableSheet);
  KORFillDictionary(KORDrawingObject::MetaObject(), KORILinkableObject::MetaObject(), &KORCreateLinkableDrawing);
  KORFillDictionary(KORViewObject::MetaObject(), KORILinkableObject::MetaObject(), &KORCreateLinkableView);
  KORFillDictionary(KORProductObject::MetaObject(), KORIParmPublisher::MetaObject(), &KORCreateParmPublisherOfProduct);
  KORFillDictionary(KORSheetObject::MetaObject(), KORIDftSheetFormat::MetaObject(), &KORCreateSheetFormatOfSheet);
  KORFillDictionary(KORDftFormatObject::MetaObject(), KORIDftFormat::MetaObject(), &CreateTIEKORIDftFormatKORDftFormatObject);
  // Tree nodes are drawn again one by one.
  KORFillDictionary(KORProductObject::MetaObject(), KORIRedrawEvent::MetaObject(), &KORCreateRedrawOfProduct);
  // Counting the document's entry above, five classes answer KORIRedrawEvent. The document's
  // adapter forwards to KORDocumentObject, whose Redraw passes the call to the document, while
  // products, drawings, sheets and views each have their own function. Another kind of node to be
  // redrawn by itself needs its own line here.
  KORFillDictionary(KORDrawingObject::MetaObject(), KORIRedrawEvent::MetaObject(), &KORCreateRedrawOfDrawing);
  KORFillDictionary(KORSheetObject::MetaObject(), KORIRedrawEvent::MetaObject(), &KORCreateRedrawOfSheet);
  KORFillDictionary(KORViewObject::MetaObject(), KORIRedrawEvent::MetaObject(), &KORCreateRedrawOfView);
  // A document's object has its type as late type; what extends documents in general extends each type.
  for (const KORDocumentTypeInfo& type : KORDocumentTypes::All()) KORDeclareLateTypeKindOf(type.type, "KORDocument");
}

// Ties the life of the entries to that of the library: they hold addresses of functions inside it,
// which would dangle if they stayed in the dictionary after an unload.
struct Registration {
  Registration() { RegisterDocuments(); }
  ~Registration() { KORRemoveDictionaryEntries("KORDocuments"); }
};
// Defined last on purpose of order: objects of one source file are initialized from top to bottom,
// so whatever the macros above define is ready when this constructor runs. Destruction goes the
// other way, so the entries are removed before those objects end. Nothing uses the object by name;
// it exists for its constructor and destructor.
const Registration registration;

}  // namespace
