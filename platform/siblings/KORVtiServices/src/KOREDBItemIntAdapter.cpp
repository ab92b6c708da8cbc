// The item views of host documents and of files: path, document, children (links of the document with
// their type, instance, position and activity), kinds, and the items below.
#include "KOREDBItemIntAdapter.h"

#include "KORVtiDocServices.h"
#include "KORVtiItemManager.h"

#include <KORDocDescriptor.h>
#include <KORDocumentObject.h>
#include <KORDocumentServices.h>
#include <KORDrawing.h>
#include <KORFile.h>
#include <KORLinkType.h>
#include <KORPath.h>
#include <KORProduct.h>
#include <KORProductObject.h>
#include <KORSession.h>

#include <filesystem>
#include <set>
#include <vector>

// Presents session documents, files on disk, drawing sheets and product components as items that
// can be walked from parent to child. The adapter base answers most questions from Document() and
// Path(), which the item classes supply for their own kind of object. GetChildren takes a snapshot
// of the links into a KORVtiDBChildren, and a child becomes an item only when GetChild asks for
// it. Modes shared by the whole process decide whether components and sheets stand as items of
// their own, so the same item can answer differently once a mode changes.
KORImplementClass(KOREDBItemIntAdapter, KORImplementation, KORBaseUnknown, KORNullLateType, "KORVtiServices")
KORImplementClass(KOREDBItemIntDocument, KORDataExtension, KOREDBItemIntAdapter, "KORPart", "KORVtiServices",
                  "KORProduct", "KORDrawing", "cgr")
KORImplementClass(KOREDBItemIntSheet, KORDataExtension, KOREDBItemIntAdapter, "KORSheetObject", "KORVtiServices")
KORImplementClass(KOREDBItemIntComponent, KORDataExtension, KOREDBItemIntAdapter, "ASMPRODUCT", "KORVtiServices")
KORImplementClass(KOREDBItemInt_FileDescriptor, KORImplementation, KOREDBItemIntAdapter, "KORxPDMInternalDescriptor",
                  "KORVtiServices")
KORImplementClass(KOREDBItemInt_DocDescriptor, KORDataExtension, KOREDBItemIntAdapter, "KORHolvaneDocDesc",
                  "KORVtiServices")
KORImplementClass(KOREDBItemInt_Unreachable, KORImplementation, KOREDBItemIntAdapter, KORNullLateType, "KORVtiServices")
KORImplementClass(KOREDBItemInt_Proxy, KORImplementation, KOREDBItemIntAdapter, KORNullLateType, "KORVtiServices")

namespace {

// These values hold until a setter runs: components and sheets are items of their own, and asking
// for a child opens no file. The setters fold any non-zero argument to 1.
struct AdapterModes {
  int exposeComponent = 1;
  int exposeSheet = 1;
  int childrenLoad = 0;
  int saveAttributeLinks = 1;
};
// The local static is built on the first call, so a setter run during static initialisation
// elsewhere still finds the defaults in place.
AdapterModes& Modes() {
  static AdapterModes modes;
  return modes;
}

// The document type a file name stands for: its extension ("a.KORPart" -> "KORPart").
std::string TypeOfPath(const std::string& path) {
  // A path that cannot be split gives an empty type, which GetFileType reports as E_FAIL.
  KORUnicodeString folder, name, base, extension;
  if (KORSplitPath(KORUnicodeString::FromUTF8(path), folder, name) != 0) return {};
  KORSplitExtension(name, base, extension);
  return extension.ToUTF8();
}

// The document is held weakly, so a children list kept by a caller does not keep a closed document
// alive; the path then remains as the way to find it again.
struct ChildLink {
  std::string path;
  std::weak_ptr<KORDocument> document;
  KORLinkTypeRef type;
  std::string instanceName;
  // Identity and active are what links without a placement report, such as those from a drawing
  // view.
  KORPrdPosition position = KORPrdIdentity;
  bool active = true;
  KORIDBItemInt_var item = nullptr;  // an item known when the links are taken (a sheet), else found when asked
};

// The links below an item, taken when the children are asked; a child's item is found when it is asked.
class KORVtiDBChildren : public KORIDBChildrenInt {
 public:
  explicit KORVtiDBChildren(std::vector<ChildLink> links) : _links(std::move(links)) {}

  HRESULT GetCount(int& count) override {
    count = static_cast<int>(_links.size());
    return S_OK;
  }
  // Tries the cheapest source first: the known item, the document still alive, the session by
  // path, then the disk. Only when no document is found does the child become a file descriptor,
  // or an unreachable item if the file is absent too.
  HRESULT GetChild(int index, KORIDBItemInt_var& child) override {
    child = nullptr;
    const ChildLink* link = At(index);
    if (!link) return E_INVALIDARG;
    // Must come first: the link of a sheet or component carries the path and document of its
    // parent, so resolving it by those would return the parent instead.
    if (link->item) {
      child = link->item;
      return S_OK;
    }
    // The weak reference is empty if the document was closed or was not loaded when the links were
    // taken; the search by path finds one opened since.
    KORDocumentRef document = link->document.lock();
    if (!document && KORSession::GetPtrSession())
      document = KORSession::GetPtrSession()->FindDocumentByPath(link->path);
    // With the error code overload a path that cannot be examined counts as not on disk instead of
    // throwing.
    std::error_code ec;
    const bool onDisk = !link->path.empty() && std::filesystem::exists(link->path, ec);
    // The mode is read at this moment, not when the list was made, so switching it also affects
    // lists already handed out.
    if (!document && onDisk && KOREDBItemIntAdapter::GetChildrenLoadMode()) {
      // Loading the child is what the mode asks; a child that fails to open is described as a file.
      (void)KORDocumentServices::Open(link->path, document);
    }
    if (document) {
      child = KORIDBItemInt_var(document->GetObject());
    } else {
      child = onDisk ? KORVtiItemManager::MakeFileDescriptor(link->path) : KORVtiItemManager::MakeUnreachable(link->path);
    }
    // A null child here means that the object found or made offers no item interface.
    return child ? S_OK : E_FAIL;
  }
  // Answered from the snapshot, like the name, position and activity, so it neither loads the
  // child nor checks that it still exists.
  HRESULT GetLinkType(int index, KORLinkTypeRef& type) override {
    const ChildLink* link = At(index);
    if (!link) return E_INVALIDARG;
    type = link->type;
    return S_OK;
  }
  HRESULT GetInstanceName(int index, KORUnicodeString& name) override {
    const ChildLink* link = At(index);
    if (!link) return E_INVALIDARG;
    name = KORUnicodeString::FromUTF8(link->instanceName);
    return S_OK;
  }
  HRESULT GetPosition(int index, KORMathTransformation& position) override {
    const ChildLink* link = At(index);
    if (!link) return E_INVALIDARG;
    position = KORMathTransformation(link->position);
    return S_OK;
  }
  HRESULT IsActive(int index, int& active) override {
    const ChildLink* link = At(index);
    if (!link) return E_INVALIDARG;
    active = link->active ? 1 : 0;
    return S_OK;
  }

 private:
  // Indexes run from 1 to the count. With three links, 3 gives _links[2], while 0 and 4 give null,
  // which the callers turn into E_INVALIDARG.
  const ChildLink* At(int index) const {
    if (index < 1 || index > static_cast<int>(_links.size())) return nullptr;
    return &_links[static_cast<std::size_t>(index - 1)];
  }
  std::vector<ChildLink> _links;
};

// The documents the views of a sheet show, as reference links.
std::vector<ChildLink> ViewLinksOf(const KORDrawingSheet& sheet) {
  std::vector<ChildLink> links;
  for (const KORDrawingViewRef& view : sheet.GetViews()) {
    KORDocumentRef viewed = view->GetViewedDocument();
    // A view that names neither a document nor a path shows nothing that could be linked. LinksOf
    // counts the result of this function, so this filter also decides how many host links it
    // skips.
    if (!viewed && view->GetViewedPath().empty()) continue;
    // The path of a loaded document wins over the one recorded in the view. Position, activity and
    // item keep their defaults.
    links.push_back({viewed ? viewed->GetPhysicalPath() : view->GetViewedPath(), viewed,
                     KORLinkTypeServices::GetReference(), {}});
  }
  return links;
}

// The children of a product: its instances, then its components as items of their own when they are
// exposed; else the instances inside its components are its own, at any depth.
std::vector<ChildLink> ProductLinksOf(const KORProduct& product, const KORDocumentRef& document) {
  std::vector<ChildLink> links;
  // Take a product with two instances of its own and one component holding three. Exposed, it has
  // three children: two instances and the component. Not exposed, it has five instances and the
  // function returns before the component loop.
  const bool componentItems = KOREDBItemIntAdapter::GetExposeModeComponent();
  for (const KORProductInstanceRef& instance :
       componentItems ? product.GetChildren() : product.GetInstancesWithComponents()) {
    KORDocumentRef reference = instance->GetReferenceDocument();
    // An instance whose reference is not loaded still gives a link, through the path it recorded.
    ChildLink link{reference ? reference->GetPhysicalPath() : instance->GetReferencePath(), reference,
                   KORLinkTypeServices::GetProduct(), instance->GetInstanceName()};
    link.position = instance->GetPosition();
    link.active = instance->IsActive();
    links.push_back(std::move(link));
  }
  if (!componentItems) return links;
  for (const KORProductRef& component : product.GetComponents()) {
    // The component's link carries the path and document passed in; what tells it apart from that
    // document is the item set below.
    ChildLink link{document->GetPhysicalPath(), document, KORLinkTypeServices::GetIsComposedOf(),
                   component->GetComponentName()};
    link.item = KORIDBItemInt_var(component->GetObject());
    if (link.item) links.push_back(std::move(link));
  }
  return links;
}

// Joins product links, sheets and the host's remaining links without listing any twice. For a
// product with two direct instances, a component holding three and one other link, the host lists
// six: the first five are skipped, and the result is two instances, the component and the sixth
// link. The skipping goes by position, so it depends on the host's order.
std::vector<ChildLink> LinksOf(const KORDocumentRef& document) {
  const KORProduct* product = document->GetRootProduct();
  std::vector<ChildLink> links = product ? ProductLinksOf(*product, document) : std::vector<ChildLink>();
  // The host lists a product's instances first among its links, those inside components included.
  std::size_t productLinks = product ? product->GetInstancesWithComponents().size() : 0;
  const KORDrawing* drawing = document->GetDrawing();
  // With sheets not exposed viewLinks stays 0, so the links of the views pass through the last
  // loop as the drawing's own.
  const bool sheetItems = drawing && KOREDBItemIntAdapter::GetExposeModeSheet();
  // The host lists a drawing's links as its views' first, then its other links.
  std::size_t viewLinks = 0;
  if (sheetItems) {
    // The sheets stand between the drawing and what their views show.
    for (const KORDrawingSheetRef& sheet : drawing->GetSheets()) {
      ChildLink link{document->GetPhysicalPath(), document, KORLinkTypeServices::GetIsComposedOf(), sheet->GetName()};
      link.item = KORIDBItemInt_var(sheet->GetObject());
      if (link.item) links.push_back(std::move(link));
      // Counted with the function that fills a sheet's children, so both apply the same filter to
      // the views.
      viewLinks += ViewLinksOf(*sheet).size();
    }
  }
  // The product count must run out before the view count is touched, as each skipped entry uses up
  // exactly one of them.
  for (const KORDocumentLink& link : KORLinkTypeServices::GetLinks(document)) {
    if (productLinks > 0) {
      --productLinks;  // listed above, with position and activity
      continue;
    }
    if (viewLinks > 0) {
      --viewLinks;  // shown below its sheet instead
      continue;
    }
    links.push_back({link.path, link.document, link.type, link.instanceName});
  }
  return links;
}

// Walks depth first and appends a parent before its children. If A links to B and C, and B links
// to C, a recursive walk from A gives B, C; without recursion it gives the same two from A's own
// links.
void CollectItems(KORIDBItemInt& item, int recursive, std::set<const KORBaseUnknown*>& seen,
                  KORListValKORBaseUnknown_var& items) {
  KORIDBChildrenInt_var children;
  if (FAILED(item.GetChildren(children)) || !children) return;
  int count = 0;
  // The count starts at 0, so a GetCount that leaves it alone gives an empty loop.
  children->GetCount(count);
  for (int i = 1; i <= count; ++i) {
    KORIDBItemInt_var child;
    if (FAILED(children->GetChild(i, child)) || !child) continue;
    // Skipping a known child also skips its subtree, which is what ends the recursion when
    // documents link to each other in a circle.
    if (!seen.insert(child->GetIdentity()).second) continue;  // a shared child is listed once
    items.Append(KORBaseUnknown_var(child.get()));
    if (recursive) CollectItems(*child, recursive, seen, items);
  }
}

}  // namespace

int KOREDBItemIntAdapter::GetExposeModeComponent() { return Modes().exposeComponent; }
void KOREDBItemIntAdapter::SetExposeModeComponent(int mode) { Modes().exposeComponent = mode ? 1 : 0; }
int KOREDBItemIntAdapter::GetExposeModeSheet() { return Modes().exposeSheet; }
void KOREDBItemIntAdapter::SetExposeModeSheet(int mode) { Modes().exposeSheet = mode ? 1 : 0; }
int KOREDBItemIntAdapter::GetChildrenLoadMode() { return Modes().childrenLoad; }
void KOREDBItemIntAdapter::SetChildrenLoadMode(int mode) { Modes().childrenLoad = mode ? 1 : 0; }
void KOREDBItemIntAdapter::ResetChildrenLoadMode() { Modes().childrenLoad = 0; }
int KOREDBItemIntAdapter::GetSaveAttributeLinks() { return Modes().saveAttributeLinks; }
void KOREDBItemIntAdapter::SetSaveAttributeLinks(int on) { Modes().saveAttributeLinks = on ? 1 : 0; }

// An empty path is the failure case; the argument is overwritten either way.
HRESULT KOREDBItemIntAdapter::GetFilePath(KORUnicodeString& path) {
  path = KORUnicodeString::FromUTF8(Path());
  return path.IsEmpty() ? E_FAIL : S_OK;
}

// S_FALSE still passes a SUCCEEDED test, so callers must look at the document itself before using
// it.
HRESULT KOREDBItemIntAdapter::GetDocument(KORDocumentRef& document) {
  document = Document();
  return document ? S_OK : S_FALSE;
}

int KOREDBItemIntAdapter::IsLoaded() { return Document() ? 1 : 0; }

int KOREDBItemIntAdapter::IsOpenForDesignCompare() {
  const KORDocumentRef document = Document();
  return document && document->IsOpenForDesignCompare() ? 1 : 0;
}

// When S_FALSE is returned children is null, so a caller has to test both, as CollectItems does. A
// loaded document without links gives S_OK and a list of count 0.
HRESULT KOREDBItemIntAdapter::GetChildren(KORIDBChildrenInt_var& children) {
  children = nullptr;
  KORDocumentRef document = Document();
  if (!document) return S_FALSE;  // a file not in session shows no links until it is opened
  KORIDBChildrenInt_var made;
  made.Attach(new KORVtiDBChildren(LinksOf(document)));
  children = made;
  return S_OK;
}

// The type of a loaded document takes precedence over its file extension.
HRESULT KOREDBItemIntAdapter::GetFileType(KORUnicodeString& type) {
  KORDocumentRef document = Document();
  type = KORUnicodeString::FromUTF8(document ? document->GetType() : TypeOfPath(Path()));
  return type.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT KOREDBItemIntAdapter::GetItemType(KORString& type) {
  KORUnicodeString fileType;
  const HRESULT hr = GetFileType(fileType);
  type = fileType.ToKORString();
  return hr;
}

// Returns S_OK even when the type has no behaviour, as with a "txt" file; the text is then empty.
HRESULT KOREDBItemIntAdapter::GetIntegrationBehavior(KORUnicodeString& behavior) {
  behavior = KORUnicodeString();
  KORDocumentRef document = Document();
  // The behaviour the PDM left on the document at its save, else the one of its type; a file not loaded
  // is of the type its name tells.
  std::string value;
  if (document && SUCCEEDED(document->GetDocProperty("INTEGRATION_BEHAVIOR", value)) && !value.empty())
    behavior = KORUnicodeString::FromUTF8(value);
  else
    behavior = KORUnicodeString::FromUTF8(KORVtiIntegrationBehaviorOfType(document ? document->GetType() : TypeOfPath(Path())));
  return S_OK;
}

HRESULT KOREDBItemIntAdapter::GetComponentName(KORUnicodeString& name) {
  name = KORUnicodeString();  // whole documents are no component
  return S_OK;
}

// Only a loaded document can tell its identifier, so an item known by path alone fails here.
HRESULT KOREDBItemIntAdapter::GetUUID(KORUnicodeString& uuid) {
  KORDocumentRef document = Document();
  uuid = document ? KORUnicodeString::FromUTF8(document->GetUUID()) : KORUnicodeString();
  return document ? S_OK : E_FAIL;
}

HRESULT KOREDBItemIntAdapter::GetItems(int recursive, KORListValKORBaseUnknown_var& items) {
  items.RemoveAll();
  // Starting with this item's own identity keeps it out of its own list when a descendant links
  // back to it.
  std::set<const KORBaseUnknown*> seen{GetIdentity()};
  CollectItems(*this, recursive, seen, items);
  return S_OK;
}

namespace {
// The file an item of a document, or of a part of one, stands for: a never-saved document's display name.
std::string PathOf(const KORDocumentRef& document) {
  if (!document) return {};
  return document->GetPhysicalPath().empty() ? document->GetDisplayName() : document->GetPhysicalPath();
}
}  // namespace

KORDocumentRef KOREDBItemIntDocument::Document() const { return KORDocumentObject::DocumentOf(GetExtendedObject()); }

std::string KOREDBItemIntDocument::Path() const { return PathOf(Document()); }

// Looked up on each call, so a descriptor made for a closed file starts to report a document, and
// with it children, once that file is opened in the session.
KORDocumentRef KOREDBItemInt_FileDescriptor::Document() const {
  KORSession* session = KORSession::GetPtrSession();
  return session ? session->FindDocumentByPath(_path) : nullptr;
}

// Failure of the descriptor and the lack of one both come out as null, which the base class treats
// as not loaded.
KORDocumentRef KOREDBItemInt_DocDescriptor::Document() const {
  KORDocumentRef document;
  if (KORIDocDescriptor_var descriptor(GetExtendedObject()); descriptor && SUCCEEDED(descriptor->GetDocument(document)))
    return document;
  return nullptr;
}

std::string KOREDBItemInt_DocDescriptor::Path() const {
  KORUnicodeString path;
  if (KORIDocDescExits_var descriptor(GetExtendedObject()); descriptor && SUCCEEDED(descriptor->GetFilePath(path)))
    return path.ToUTF8();
  return {};
}

// Reads the file itself, so it works whether or not the document is in session; stamp is left
// untouched on failure.
HRESULT KOREDBItemInt_FileDescriptor::GetTimeStamp(std::time_t& stamp) {
  KORFileStatus status;
  if (_path.empty() || KORFileStat(KORUnicodeString::FromUTF8(_path), status, 1) != 0) return E_FAIL;
  stamp = static_cast<std::time_t>(status.modificationTime);
  return S_OK;
}

// Gives the same answer as the base class does for a document not in session, but without looking
// for one.
HRESULT KOREDBItemIntPathOnly::GetChildren(KORIDBChildrenInt_var& children) {
  children = nullptr;
  return S_FALSE;
}

// Finds the sheet by comparing its object with those of every drawing in session. The cost grows
// with the open drawings, and the result is null once the sheet or its document is gone.
std::shared_ptr<KORDrawingSheet> KOREDBItemIntSheet::Sheet() const {
  KORSession* session = KORSession::GetPtrSession();
  const KORBaseUnknown* object = GetExtendedObject();
  if (!session || !object) return nullptr;
  for (const KORDocumentRef& document : session->GetDocuments()) {
    KORDrawing* drawing = document->GetDrawing();
    if (!drawing) continue;
    for (const KORDrawingSheetRef& sheet : drawing->GetSheets())
      if (sheet->GetObject() == object) return sheet;
  }
  return nullptr;
}

KORDocumentRef KOREDBItemIntSheet::Document() const {
  std::shared_ptr<KORDrawingSheet> sheet = Sheet();
  return sheet ? sheet->GetDocument() : nullptr;
}

std::string KOREDBItemIntSheet::Path() const { return PathOf(Document()); }

// A sheet that can be found but shows nothing gives S_OK with an empty list; S_FALSE means that
// the sheet was not found.
HRESULT KOREDBItemIntSheet::GetChildren(KORIDBChildrenInt_var& children) {
  children = nullptr;
  std::shared_ptr<KORDrawingSheet> sheet = Sheet();
  if (!sheet) return S_FALSE;
  KORIDBChildrenInt_var made;
  made.Attach(new KORVtiDBChildren(ViewLinksOf(*sheet)));
  children = made;
  return S_OK;
}

HRESULT KOREDBItemIntSheet::GetItemType(KORString& type) {
  type = KORString("KORDrawing_Sheet");
  return S_OK;
}

HRESULT KOREDBItemIntSheet::GetComponentName(KORUnicodeString& name) {
  std::shared_ptr<KORDrawingSheet> sheet = Sheet();
  name = sheet ? KORUnicodeString::FromUTF8(sheet->GetName()) : KORUnicodeString();
  return sheet ? S_OK : E_FAIL;
}

// Null both for an object that is no product object and for a product object that stands for no
// component.
std::shared_ptr<KORProduct> KOREDBItemIntComponent::Component() const {
  KORProductObject* object = KORProductObject::From(GetExtendedObject());
  return object ? object->GetComponent() : nullptr;
}

// The component test keeps a product object without a component from passing its reference
// document off as this item's.
KORDocumentRef KOREDBItemIntComponent::Document() const {
  KORProductObject* object = KORProductObject::From(GetExtendedObject());
  return object && object->GetComponent() ? object->GetReferenceDocument() : nullptr;
}

std::string KOREDBItemIntComponent::Path() const { return PathOf(Document()); }

// With components not exposed the item acts as its whole document, so the base class lists the
// document's links. Exposed, it lists the component's own instances and then the components nested
// in it.
HRESULT KOREDBItemIntComponent::GetChildren(KORIDBChildrenInt_var& children) {
  if (!GetExposeModeComponent()) return KOREDBItemIntAdapter::GetChildren(children);
  children = nullptr;
  std::shared_ptr<KORProduct> component = Component();
  KORDocumentRef document = Document();
  if (!component || !document) return S_FALSE;
  KORIDBChildrenInt_var made;
  made.Attach(new KORVtiDBChildren(ProductLinksOf(*component, document)));
  children = made;
  return S_OK;
}

// Must follow the same mode as GetChildren, GetItemType and GetComponentName, or the item would
// call itself a whole document while listing only a component.
int KOREDBItemIntComponent::IsWholeDocument() { return GetExposeModeComponent() ? 0 : 1; }

HRESULT KOREDBItemIntComponent::GetItemType(KORString& type) {
  if (!GetExposeModeComponent()) return KOREDBItemIntAdapter::GetItemType(type);
  type = KORString("KORProduct_ASMPRODUCT");
  return S_OK;
}

// An empty name with S_OK is the whole document answer; an empty name with E_FAIL means that the
// component could not be found.
HRESULT KOREDBItemIntComponent::GetComponentName(KORUnicodeString& name) {
  if (!GetExposeModeComponent()) return KOREDBItemIntAdapter::GetComponentName(name);
  std::shared_ptr<KORProduct> component = Component();
  name = component ? KORUnicodeString::FromUTF8(component->GetComponentName()) : KORUnicodeString();
  return component ? S_OK : E_FAIL;
}
