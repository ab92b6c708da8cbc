// Link types of the host (product, reference, contextual, design, ...) and the links of a document with
// their type: instances are product links, drawing views reference links, others carry their own type.
#pragma once

#include "KORDocument.h"

#include <memory>
#include <string>
#include <vector>

class KORLinkType {
 public:
  explicit KORLinkType(std::string name) : _name(std::move(name)) {}
  const std::string& GetName() const { return _name; }
  bool IsAKindOf(const std::string& name) const { return _name == name; }

 private:
  std::string _name;
};
using KORLinkTypeRef = std::shared_ptr<const KORLinkType>;

struct KORDocumentLink {
  std::string path;             // the pointed document's path
  KORDocumentRef document;      // null when it is not loaded
  KORLinkTypeRef type;
  std::string instanceName;     // product links: the instance
};

class KORLinkTypeServices {
 public:
  // One object per type for the whole process, so types compare by identity.
  static KORLinkTypeRef GetReference();     // "Reference Link"
  static KORLinkTypeRef GetProduct();       // "Product Link"
  static KORLinkTypeRef GetIsComposedOf();  // "IsComposedOf"
  static KORLinkTypeRef GetDesign();        // "Design Link"
  static KORLinkTypeRef GetDesignTable();   // "DesignTable Link"
  static KORLinkTypeRef GetRuleBase();      // "RuleBase Link"
  static KORLinkTypeRef GetDownstream();    // "Downstream Link"
  static KORLinkTypeRef GetContextual();    // "Contextual Link"
  static KORLinkTypeRef GetResult();        // "Result Link"
  // Null for an unknown name.
  static KORLinkTypeRef FindByName(const std::string& name);
  // Every link of the document in order: instances, views, then the other links.
  static std::vector<KORDocumentLink> GetLinks(const KORDocumentRef& document);
};
