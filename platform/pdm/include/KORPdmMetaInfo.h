// Meta information of a PDM database: classes and attributes, operations, link behaviours, integrations with
// their CAD file types and mapping definitions, application tools and look-ups; read once per connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KORPdmValue.h"

// Class types: 1 to 3 are classes of objects, 5 and 9 classes of look-up values.
enum class KORPdmClassType : int16_t { Other = 0, Document = 1, Object = 2, Link = 3, Satellite = 4, LookUp = 5, SystemLookUp = 9 };
inline bool KORPdmIsLookUpClass(KORPdmClassType type) { return type == KORPdmClassType::LookUp || type == KORPdmClassType::SystemLookUp; }

struct KORPdmAttributeDef {
  std::string name;
  std::string externalName;
  KORPdmType type = KORPdmType::Text;
  int16_t size = 257;
  bool service = false;  // kept by the PDM itself; a caller cannot write it
  int16_t referencedClassId = 0;
  int16_t referencedProjectionId = 0;
};

struct KORPdmClassDef {
  int16_t id = 0;
  std::string name;
  int16_t parentId = 0;
  KORPdmClassType type = KORPdmClassType::Other;
  std::string tableName;
  std::vector<KORPdmAttributeDef> attributes;  // the class's own; parents' attributes are inherited
};

struct KORPdmOperationDef {
  int16_t id = 0;
  std::string name;
};

// A class mechanism gives a class its satellite class (the instances of the links of "Documents Tree").
struct KORPdmClassMechanism {
  int16_t id = 0;
  std::string name;
  int16_t classId = 0;
  int16_t satelliteClassId = 0;
};

struct KORPdmLinkBehaviorDef {
  std::string name;
  int16_t linkClassId = 0;
  std::string description;
};

// A CAD file type of an integration: the file-type object, its extension, the integration behaviour and the
// class its documents are managed in.
struct KORPdmCadFileType {
  int32_t objectId = 0;
  std::string name;
  std::string extension;
  std::string behavior;
  int16_t managedClassId = 0;
};

// The kind of the application tool that names a file type's preview masks in its value "DDE_COMMAND_RUN".
inline constexpr int16_t KORPdmPreviewToolKind = 5;

struct KORPdmApplicationTool {
  int32_t id = 0;
  int32_t fileTypeObjectId = 0;
  std::string name;
  std::string value;
  int16_t kind = 0;
  std::vector<std::pair<std::string, std::string>> values;  // named values, such as "DDE_COMMAND_RUN"
  // The named value (case ignored); null when the tool has none of that name.
  const std::string* Value(std::string_view valueName) const;
};

// Mapping definition: property group types (one per PDM class, or named such as "Special Attributes"), their
// property groups, the group properties (host property names) and each one's class mappings onto attributes.
// A group property that is updatable may be written from the PDM into the host; a class mapping that is
// updatable may write the PDM attribute from the host.
struct KORPdmClassMapping {
  int32_t id = 0;
  int16_t classId = 0;
  std::string attribute;
  int16_t maxLength = 0;  // 0: no limit
  bool updatable = true;
};
struct KORPdmGroupProperty {
  int32_t id = 0;
  std::string name;
  KORPdmType type = KORPdmType::Text;
  bool updatable = true;
  std::vector<KORPdmClassMapping> mappings;
};
struct KORPdmPropertyGroup {
  int32_t id = 0;
  std::string name;
  std::vector<KORPdmGroupProperty> properties;
};
struct KORPdmPropertyGroupType {
  int32_t id = 0;
  std::string name;
  std::vector<KORPdmPropertyGroup> groups;
};
// The two flags as the administrator's screens offer them: the directions values may flow in.
enum class KORPdmMappingDirection : int16_t { HostToPdm = 1, PdmToHost = 2, Both = 3, None = 4 };

struct KORPdmIntegration {
  std::string name;
  bool registered = false;
  std::vector<KORPdmCadFileType> fileTypes;
  std::vector<KORPdmPropertyGroupType> groupTypes;
};

// One value of a look-up class: what a reference attribute to that class holds is its identifier.
struct KORPdmLookUp {
  int16_t classId = 0;
  int32_t id = 0;
  std::string uniqueName;
  std::string displayName;
};

// How a reference to objects of a class is shown: by one of the class's attributes.
struct KORPdmProjection {
  int16_t id = 0;
  int16_t classId = 0;
  std::string attribute;
};

class KORPdmMetaInfo {
 public:
  const std::vector<KORPdmClassDef>& Classes() const { return classes; }
  const KORPdmClassDef* Class(int16_t id) const;
  const KORPdmClassDef* ClassByName(std::string_view name) const;
  const KORPdmClassDef* ClassByTableName(std::string_view tableName) const;
  std::vector<const KORPdmClassDef*> ClassesOfType(KORPdmClassType type) const;
  // The class's attributes with its ancestors' first, as its table holds them.
  std::vector<KORPdmAttributeDef> Attributes(int16_t classId) const;
  std::optional<KORPdmAttributeDef> Attribute(int16_t classId, std::string_view name) const;

  const KORPdmOperationDef* Operation(int16_t id) const;
  const KORPdmOperationDef* OperationByName(std::string_view name) const;
  std::vector<KORPdmOperationDef> OperationsForClass(int16_t classId) const;

  const KORPdmLinkBehaviorDef* LinkBehavior(std::string_view name) const;
  const KORPdmClassMechanism* ClassMechanismByName(std::string_view name) const;
  // The satellite class of the class for that mechanism, 0 when it has none.
  int16_t SatelliteClass(int16_t classId, int16_t mechanismId) const;
  // The class and every class below it.
  std::vector<int16_t> ClassAndDescendants(int16_t classId) const;
  const KORPdmIntegration* Integration(std::string_view name) const;
  // Classes whose documents the integration manages under this behaviour, without repeats.
  std::vector<int16_t> ManagedClasses(std::string_view integration, std::string_view behavior) const;
  // The first tool of the file type, of that kind when one is given.
  const KORPdmApplicationTool* ToolByFileType(int32_t fileTypeObjectId, std::optional<int16_t> kind = {}) const;
  std::vector<KORPdmLookUp> LookUps(int16_t classId) const;
  const KORPdmLookUp* LookUp(int16_t classId, int32_t id) const;
  const KORPdmLookUp* LookUpByUniqueName(int16_t classId, std::string_view uniqueName) const;
  const KORPdmProjection* Projection(int16_t id) const;
  // The class's display attributes, or those of its nearest ancestor that has some.
  std::vector<std::string> DisplayAttributes(int16_t classId) const;

  // Loaded from the database at connection.
  std::vector<KORPdmClassDef> classes;
  std::vector<KORPdmOperationDef> operations;
  std::vector<std::pair<int16_t, int16_t>> classOperations;  // class id, operation id
  std::vector<KORPdmLinkBehaviorDef> linkBehaviors;
  std::vector<KORPdmClassMechanism> mechanisms;
  std::vector<KORPdmIntegration> integrations;
  std::vector<KORPdmApplicationTool> applicationTools;
  std::vector<KORPdmLookUp> lookUps;
  std::vector<KORPdmProjection> projections;
  // (class id, attribute) in display order: what the PDM's trees show objects by.
  std::vector<std::pair<int16_t, std::string>> displayAttributes;
  std::string version;
  std::string originalVersion;
  int16_t mainClassId = 0;
};
