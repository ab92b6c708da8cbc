// The host's link types and the typed list of a document's links.
#include "KORLinkType.h"

#include "KORSession.h"

namespace {
// Hands out one shared object per link type and lists a document's links from its product
// instances, its drawing views and its other links. The getters pick types by position in a fixed
// table, so its order and their indices must change together. The same objects are given each
// time, so types can be compared by pointer. GetLinks gives each link a path, and a document as
// well where one is found.
const std::vector<KORLinkTypeRef>& All() {
  static const std::vector<KORLinkTypeRef> types = {
      std::make_shared<KORLinkType>("Reference Link"), std::make_shared<KORLinkType>("Product Link"),
      std::make_shared<KORLinkType>("IsComposedOf"),   std::make_shared<KORLinkType>("Design Link"),
      std::make_shared<KORLinkType>("DesignTable Link"), std::make_shared<KORLinkType>("RuleBase Link"),
      std::make_shared<KORLinkType>("Downstream Link"), std::make_shared<KORLinkType>("Contextual Link"),
      std::make_shared<KORLinkType>("Result Link"),
  };
  return types;
}
}  // namespace

KORLinkTypeRef KORLinkTypeServices::GetReference() { return All()[0]; }
KORLinkTypeRef KORLinkTypeServices::GetProduct() { return All()[1]; }
KORLinkTypeRef KORLinkTypeServices::GetIsComposedOf() { return All()[2]; }
KORLinkTypeRef KORLinkTypeServices::GetDesign() { return All()[3]; }
KORLinkTypeRef KORLinkTypeServices::GetDesignTable() { return All()[4]; }
KORLinkTypeRef KORLinkTypeServices::GetRuleBase() { return All()[5]; }
KORLinkTypeRef KORLinkTypeServices::GetDownstream() { return All()[6]; }
KORLinkTypeRef KORLinkTypeServices::GetContextual() { return All()[7]; }
KORLinkTypeRef KORLinkTypeServices::GetResult() { return All()[8]; }

// The match is exact, including case; an unknown name gives null, and the caller chooses what to
// use instead.
KORLinkTypeRef KORLinkTypeServices::FindByName(const std::string& name) {
  for (const auto& type : All())
    if (type->GetName() == name) return type;
  return nullptr;
}

std::vector<KORDocumentLink> KORLinkTypeServices::GetLinks(const KORDocumentRef& document) {
  std::vector<KORDocumentLink> links;
  if (!document) return links;
  if (const KORProduct* product = document->GetRootProduct())
    for (const auto& instance : product->GetInstancesWithComponents()) {
      KORDocumentRef reference = instance->GetReferenceDocument();
      // The path of a document that is present goes before the stored one, so the list follows a
      // document whose path has changed.
      links.push_back({reference ? reference->GetPhysicalPath() : instance->GetReferencePath(), reference,
                       GetProduct(), instance->GetInstanceName()});
    }
  if (const KORDrawing* drawing = document->GetDrawing())
    for (const auto& sheet : drawing->GetSheets())
      for (const auto& view : sheet->GetViews()) {
        KORDocumentRef viewed = view->GetViewedDocument();
        // A view with neither a document nor a path shows nothing and gives no link; one with just
        // a path is listed with a null document.
        if (viewed || !view->GetViewedPath().empty())
          links.push_back({viewed ? viewed->GetPhysicalPath() : view->GetViewedPath(), viewed, GetReference(), {}});
      }
  // Without a session the other links are still listed, with their paths but null documents.
  KORSession* session = KORSession::GetPtrSession();
  for (const auto& link : document->GetOtherLinks()) {
    KORLinkTypeRef type = FindByName(link.linkType);
    // A type name not in the table is listed as "Reference Link" rather than dropped.
    links.push_back({link.path, session ? session->FindDocumentByPath(link.path) : nullptr,
                     type ? type : GetReference(), {}});
  }
  return links;
}
