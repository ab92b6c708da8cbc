// Look-ups over the meta information loaded at connection.
#include "KORPdmMetaInfo.h"

#include <algorithm>

#include "KORPdmText.h"

using KORPdmText::EqualNoCase;

// Answers questions about classes, operations, links, integrations, tools and look-up lists by
// scanning the vectors held in memory, without touching the database. Names are compared without
// regard to case, ids exactly, and the first match in list order wins. Inheritance is worked out
// at each call by following parentId upwards, where 0 ends the chain. Returned pointers lead into
// the vectors themselves, so they hold only as long as those vectors are not changed. A miss comes
// back as a null pointer, an empty optional or list, or class id 0.
const KORPdmClassDef* KORPdmMetaInfo::Class(int16_t id) const {
  for (const auto& c : classes)
    if (c.id == id) return &c;
  return nullptr;
}

const KORPdmClassDef* KORPdmMetaInfo::ClassByName(std::string_view name) const {
  for (const auto& c : classes)
    if (EqualNoCase(c.name, name)) return &c;
  return nullptr;
}

const KORPdmClassDef* KORPdmMetaInfo::ClassByTableName(std::string_view tableName) const {
  for (const auto& c : classes)
    if (EqualNoCase(c.tableName, tableName)) return &c;
  return nullptr;
}

std::vector<const KORPdmClassDef*> KORPdmMetaInfo::ClassesOfType(KORPdmClassType type) const {
  std::vector<const KORPdmClassDef*> found;
  for (const auto& c : classes)
    if (c.type == type) found.push_back(&c);
  return found;
}

// Collects the chain from the class up to its root, then copies the lists in reverse, so inherited
// attributes come before the class's own: class 7 with parent 3 gives those of 3, then those of 7.
// A name defined at both levels appears twice here, while Attribute returns the lower definition.
std::vector<KORPdmAttributeDef> KORPdmMetaInfo::Attributes(int16_t classId) const {
  std::vector<const KORPdmClassDef*> chain;
  // The depth bound guards against a parent cycle in a damaged schema.
  for (const KORPdmClassDef* c = Class(classId); c && chain.size() < 64; c = c->parentId ? Class(c->parentId) : nullptr)
    chain.push_back(c);
  std::vector<KORPdmAttributeDef> attributes;
  for (auto c = chain.rbegin(); c != chain.rend(); ++c)
    for (const auto& a : (*c)->attributes) attributes.push_back(a);
  return attributes;
}

std::optional<KORPdmAttributeDef> KORPdmMetaInfo::Attribute(int16_t classId, std::string_view name) const {
  // Walks up the parents without copying the lists: this runs on every object access.
  int depth = 0;
  for (const KORPdmClassDef* c = Class(classId); c && depth < 64; c = c->parentId ? Class(c->parentId) : nullptr, ++depth)
    for (const auto& a : c->attributes)
      if (EqualNoCase(a.name, name)) return a;
  return std::nullopt;
}

const KORPdmOperationDef* KORPdmMetaInfo::Operation(int16_t id) const {
  for (const auto& o : operations)
    if (o.id == id) return &o;
  return nullptr;
}

const KORPdmOperationDef* KORPdmMetaInfo::OperationByName(std::string_view name) const {
  for (const auto& o : operations)
    if (EqualNoCase(o.name, name)) return &o;
  return nullptr;
}

// Follows the pairs of class and operation id in their stored order. A pair whose operation has no
// definition is skipped, and operations paired with a parent class are not included.
std::vector<KORPdmOperationDef> KORPdmMetaInfo::OperationsForClass(int16_t classId) const {
  std::vector<KORPdmOperationDef> found;
  for (const auto& [c, o] : classOperations)
    if (c == classId)
      if (const auto* op = Operation(o)) found.push_back(*op);
  return found;
}

const KORPdmLinkBehaviorDef* KORPdmMetaInfo::LinkBehavior(std::string_view name) const {
  for (const auto& b : linkBehaviors)
    if (EqualNoCase(b.name, name)) return &b;
  return nullptr;
}

const KORPdmIntegration* KORPdmMetaInfo::Integration(std::string_view name) const {
  for (const auto& i : integrations)
    if (EqualNoCase(i.name, name)) return &i;
  return nullptr;
}

// Lists the distinct classes in the order the file types first name them: two file types managed
// by one class give one entry. An unknown integration gives an empty list.
std::vector<int16_t> KORPdmMetaInfo::ManagedClasses(std::string_view integration, std::string_view behavior) const {
  std::vector<int16_t> found;
  if (const auto* i = Integration(integration))
    for (const auto& t : i->fileTypes)
      if (EqualNoCase(t.behavior, behavior) && std::find(found.begin(), found.end(), t.managedClassId) == found.end())
        found.push_back(t.managedClassId);
  return found;
}

// Without a kind, the first tool of the file type is returned whatever its kind, so the order of
// applicationTools decides.
const KORPdmApplicationTool* KORPdmMetaInfo::ToolByFileType(int32_t fileTypeObjectId, std::optional<int16_t> kind) const {
  for (const auto& t : applicationTools)
    if (t.fileTypeObjectId == fileTypeObjectId && (!kind || t.kind == *kind)) return &t;
  return nullptr;
}

const std::string* KORPdmApplicationTool::Value(std::string_view valueName) const {
  for (const auto& [name, text] : values)
    if (EqualNoCase(name, valueName)) return &text;
  return nullptr;
}

std::vector<KORPdmLookUp> KORPdmMetaInfo::LookUps(int16_t classId) const {
  std::vector<KORPdmLookUp> found;
  for (const auto& l : lookUps)
    if (l.classId == classId) found.push_back(l);
  return found;
}

const KORPdmLookUp* KORPdmMetaInfo::LookUp(int16_t classId, int32_t id) const {
  for (const auto& l : lookUps)
    if (l.classId == classId && l.id == id) return &l;
  return nullptr;
}

const KORPdmLookUp* KORPdmMetaInfo::LookUpByUniqueName(int16_t classId, std::string_view uniqueName) const {
  for (const auto& l : lookUps)
    if (l.classId == classId && EqualNoCase(l.uniqueName, uniqueName)) return &l;
  return nullptr;
}

const KORPdmProjection* KORPdmMetaInfo::Projection(int16_t id) const {
  for (const auto& p : projections)
    if (p.id == id) return &p;
  return nullptr;
}

// The nearest class that lists display attributes supplies the whole result; lists further up are
// not merged into it.
std::vector<std::string> KORPdmMetaInfo::DisplayAttributes(int16_t classId) const {
  // A parent chain is short and has no cycles (a parent is defined before its children); the bound guards
  // against a damaged database all the same.
  for (int depth = 0; depth < 64; ++depth) {
    const KORPdmClassDef* c = Class(classId);
    if (!c) return {};
    std::vector<std::string> own;
    for (const auto& [id, attribute] : displayAttributes)
      if (id == classId) own.push_back(attribute);
    if (!own.empty()) return own;
    classId = c->parentId;
  }
  return {};
}

const KORPdmClassMechanism* KORPdmMetaInfo::ClassMechanismByName(std::string_view name) const {
  for (const auto& m : mechanisms)
    if (EqualNoCase(m.name, name)) return &m;
  return nullptr;
}

// Matches the class exactly and does not climb to its parents; 0 means that the mechanism has no
// satellite for it.
int16_t KORPdmMetaInfo::SatelliteClass(int16_t classId, int16_t mechanismId) const {
  for (const auto& m : mechanisms)
    if (m.id == mechanismId && m.classId == classId) return m.satelliteClassId;
  return 0;
}

std::vector<int16_t> KORPdmMetaInfo::ClassAndDescendants(int16_t classId) const {
  std::vector<int16_t> found;
  // An unknown id gives an empty list, not a list holding that id, so a caller may look up each
  // returned id with Class and use the result.
  if (!Class(classId)) return found;
  found.push_back(classId);
  // Breadth first over the list as it grows; a parent cycle cannot repeat a class.
  for (size_t i = 0; i < found.size(); ++i)
    for (const auto& c : classes)
      if (c.parentId == found[i] && std::find(found.begin(), found.end(), c.id) == found.end()) found.push_back(c.id);
  return found;
}
