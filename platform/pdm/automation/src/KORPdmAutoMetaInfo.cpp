// Meta information (classes, attributes, operations, mechanisms, application tools, versions) and the
// integration stores with their CAD file types, managed classes and property group types.
#include "KORPdmAutoObject.h"

#include <functional>
#include <memory>
#include <optional>

#include "KORPdmSession.h"
#include "KORVtDispIds.h"

namespace {

namespace Id = KORVtDispId;

// Every object here reads the meta information of its session's connected database when asked.
class SessionBound : public KORPdmAutoObject {
 protected:
  SessionBound(std::u16string source, KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(std::move(source), std::move(state)), _usid(usid) {}
  const KORPdmMetaInfo& Meta() const { return State()->Session(_usid).Database().MetaInfo(); }
  int32_t Usid() const { return _usid; }

 private:
  int32_t _usid;
};

class ClassAttribute final : public KORPdmAutoObject {
 public:
  ClassAttribute(KORPdmAutoStateHandle state, KORPdmAttributeDef def)
      : KORPdmAutoObject(u"VtClassAttribute", std::move(state)), _def(std::move(def)) {
    Getter(u"Name", Id::ClassAttribute::Name, [this](const KORDispatchArgs&) { return KORPdmAutoText(_def.name); });
    Getter(u"ExternalName", Id::ClassAttribute::ExternalName, [this](const KORDispatchArgs&) {
      return KORPdmAutoText(_def.externalName);
    });
    Getter(u"Type", Id::ClassAttribute::Type, [this](const KORDispatchArgs&) { return KORVariant(SHORT(_def.type)); });
    Getter(u"Size", Id::ClassAttribute::Size, [this](const KORDispatchArgs&) { return KORVariant(SHORT(_def.size)); });
    Getter(u"Service", Id::ClassAttribute::Service, [this](const KORDispatchArgs&) { return KORVariant(_def.service); });
    Getter(u"ReferencedClassId", Id::ClassAttribute::ReferencedClassId, [this](const KORDispatchArgs&) {
      return KORVariant(SHORT(_def.referencedClassId));
    });
    Getter(u"ReferencedProjectionId", Id::ClassAttribute::ReferencedProjectionId, [this](const KORDispatchArgs&) {
      return KORVariant(SHORT(_def.referencedProjectionId));
    });
  }
  const KORPdmAttributeDef& Def() const { return _def; }

 private:
  KORPdmAttributeDef _def;
};

// A collection of class attributes, found by index or by name.
KORVariant AttributesAnswer(std::vector<KORPdmAttributeDef> attributes, const KORPdmAutoStateHandle& state) {
  const int count = static_cast<int>(attributes.size());
  return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(
      u"VtClassAttributes", state, count,
      [state, attributes](int i) {
        return KORPdmAutoObjectAnswer(KORPdmAutoMake<ClassAttribute>(state, attributes[static_cast<size_t>(i)]));
      },
      [attributes](const std::u16string& name) {
        for (size_t i = 0; i < attributes.size(); ++i)
          if (KORPdmAutoWide(attributes[i].name) == name) return static_cast<int>(i);
        return -1;
      }));
}

class Class final : public SessionBound {
 public:
  Class(KORPdmAutoStateHandle state, int32_t usid, int16_t classId)
      : SessionBound(u"VtClass", std::move(state), usid), _classId(classId) {
    Getter(u"ClassId", Id::Class::ClassId, [this](const KORDispatchArgs&) { return KORVariant(SHORT(_classId)); });
    Getter(u"Name", Id::Class::Name, [this](const KORDispatchArgs&) { return KORPdmAutoText(Def().name); });
    Getter(u"TableName", Id::Class::TableName, [this](const KORDispatchArgs&) { return KORPdmAutoText(Def().tableName); });
    Getter(u"ClassType", Id::Class::ClassType, [this](const KORDispatchArgs&) { return KORVariant(SHORT(Def().type)); });
    Getter(u"ParentClass", Id::Class::ParentClass, [this](const KORDispatchArgs&) {
      const int16_t parent = Def().parentId;
      if (!Meta().Class(parent)) return KORVariant();
      return KORPdmAutoObjectAnswer(KORPdmAutoMake<Class>(State(), Usid(), parent));
    });
    Getter(u"Attributes", Id::Class::Attributes, [this](const KORDispatchArgs&) {
      return AttributesAnswer(Meta().Attributes(_classId), State());
    });
    Getter(u"DefaultDisplayAttributes", Id::Class::DefaultDisplayAttributes, [this](const KORDispatchArgs&) {
      std::vector<KORPdmAttributeDef> shown;
      for (const std::string& name : Meta().DisplayAttributes(_classId))
        if (auto attribute = Meta().Attribute(_classId, name)) shown.push_back(std::move(*attribute));
      return AttributesAnswer(std::move(shown), State());
    });
    Method(u"AttributeExists", Id::Class::AttributeExists, 1, 1, [this](const KORDispatchArgs& args) {
      return KORVariant(Meta().Attribute(_classId, KORPdmAutoArgText(args, 0)).has_value());
    });
  }

 public:
  int16_t ClassId() const { return _classId; }

 private:
  const KORPdmClassDef& Def() const {
    const KORPdmClassDef* def = Meta().Class(_classId);
    if (!def) throw KORPdmError("the class " + std::to_string(_classId) + " no longer exists");
    return *def;
  }
  int16_t _classId;
};

class Operation final : public KORPdmAutoObject {
 public:
  Operation(KORPdmAutoStateHandle state, KORPdmOperationDef def)
      : KORPdmAutoObject(u"VtOperation", std::move(state)), _def(std::move(def)) {
    Getter(u"Id", Id::Operation::Id, [this](const KORDispatchArgs&) { return KORVariant(SHORT(_def.id)); });
    Getter(u"Name", Id::Operation::Name, [this](const KORDispatchArgs&) { return KORPdmAutoText(_def.name); });
  }
  const KORPdmOperationDef& Def() const { return _def; }

 private:
  KORPdmOperationDef _def;
};

KORVariant OperationsCollection(const KORPdmAutoStateHandle& state, std::vector<KORPdmOperationDef> operations) {
  const int count = static_cast<int>(operations.size());
  return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(
      u"VtOperations", state, count,
      [state, operations](int i) {
        return KORPdmAutoObjectAnswer(KORPdmAutoMake<Operation>(state, operations[static_cast<size_t>(i)]));
      },
      [operations](const std::u16string& name) {
        for (size_t i = 0; i < operations.size(); ++i)
          if (KORPdmAutoWide(operations[i].name) == name) return static_cast<int>(i);
        return -1;
      }));
}

// A class mechanism: which satellite class the objects of a class get under it.
class ClassMechanism final : public KORPdmAutoObject {
 public:
  ClassMechanism(KORPdmAutoStateHandle state, KORPdmClassMechanism def)
      : KORPdmAutoObject(u"VtClassMechanism", std::move(state)), _def(std::move(def)) {
    Getter(u"Id", Id::ClassMechanism::Id, [this](const KORDispatchArgs&) { return KORVariant(SHORT(_def.id)); });
    Getter(u"Name", Id::ClassMechanism::Name, [this](const KORDispatchArgs&) { return KORPdmAutoText(_def.name); });
    Getter(u"ClassId", Id::ClassMechanism::ClassId, [this](const KORDispatchArgs&) { return KORVariant(SHORT(_def.classId)); });
    Getter(u"SatelliteClassId", Id::ClassMechanism::SatelliteClassId, [this](const KORDispatchArgs&) {
      return KORVariant(SHORT(_def.satelliteClassId));
    });
  }

 private:
  KORPdmClassMechanism _def;
};

class ApplicationTool final : public KORPdmAutoObject {
 public:
  ApplicationTool(KORPdmAutoStateHandle state, KORPdmApplicationTool tool)
      : KORPdmAutoObject(u"VtApplicationTool", std::move(state)), _tool(std::move(tool)) {
    Getter(u"Name", Id::ApplicationTool::Name, [this](const KORDispatchArgs&) { return KORPdmAutoText(_tool.name); });
    Getter(u"Value", Id::ApplicationTool::Value, [this](const KORDispatchArgs&) { return KORPdmAutoText(_tool.value); });
    Getter(u"FileTypeObjectId", Id::ApplicationTool::FileTypeObjectId, [this](const KORDispatchArgs&) {
      return KORVariant(LONG(_tool.fileTypeObjectId));
    });
    Getter(u"Kind", Id::ApplicationTool::Kind, [this](const KORDispatchArgs&) { return KORVariant(SHORT(_tool.kind)); });
    Method(u"ValueByName", Id::ApplicationTool::ValueByName, 1, 1, [this](const KORDispatchArgs& args) {
      const std::string* value = _tool.Value(KORPdmAutoArgText(args, 0));
      return value ? KORPdmAutoText(*value) : KORVariant();
    });
  }

 private:
  KORPdmApplicationTool _tool;
};

class ApplicationTools final : public SessionBound {
 public:
  ApplicationTools(KORPdmAutoStateHandle state, int32_t usid)
      : SessionBound(u"VtApplicationTools", std::move(state), usid) {
    Getter(u"Count", Id::Collection::Count, [this](const KORDispatchArgs&) {
      return KORVariant(LONG(Meta().applicationTools.size()));
    });
    // (file-type object id [, kind]): the first tool of the file type, of that kind when given.
    Method(u"ItemByFileType", Id::ApplicationTools::ItemByFileType, 1, 2, [this](const KORDispatchArgs& args) {
      std::optional<int16_t> kind;
      if (args.size() > 1 && !args.IsMissing(1)) kind = args.Short(1);
      const KORPdmApplicationTool* tool = Meta().ToolByFileType(args.Long(0), kind);
      if (!tool) return KORVariant();
      return KORPdmAutoObjectAnswer(KORPdmAutoMake<ApplicationTool>(State(), *tool));
    });
  }
};

class MetaInfo final : public SessionBound {
 public:
  MetaInfo(KORPdmAutoStateHandle state, int32_t usid) : SessionBound(u"VtMetaInfo", std::move(state), usid) {
    Getter(u"Database", Id::MetaInfo::Database, [this](const KORDispatchArgs&) {
      // The connected database of the session, by its catalogue entry.
      const auto& databases = State()->Client().Installation().Databases();
      const KORPdmCatalogueEntry& entry = State()->Session(Usid()).DatabaseEntry();
      for (size_t i = 0; i < databases.size(); ++i)
        if (databases[i].alias == entry.alias) return KORPdmAutoObjectAnswer(KORPdmMakeDatabase(State(), int(i)));
      return KORVariant();
    });
    Getter(u"Version", Id::MetaInfo::Version, [this](const KORDispatchArgs&) { return KORPdmAutoText(Meta().version); });
    Getter(u"OriginalVersion", Id::MetaInfo::OriginalVersion, [this](const KORDispatchArgs&) {
      return KORPdmAutoText(Meta().originalVersion);
    });
    Getter(u"MainClassId", Id::MetaInfo::MainClassId,
           [this](const KORDispatchArgs&) { return KORVariant(SHORT(Meta().mainClassId)); });
    Getter(
        u"VtClass", Id::MetaInfo::VtClass,
        [this](const KORDispatchArgs& args) { return ClassAnswer(Meta().Class(args.Short(0))); }, 1);
    Getter(
        u"VtClassByName", Id::MetaInfo::VtClassByName,
        [this](const KORDispatchArgs& args) { return ClassAnswer(Meta().ClassByName(KORPdmAutoArgText(args, 0))); }, 1);
    Getter(
        u"VtClassByTableName", Id::MetaInfo::VtClassByTableName,
        [this](const KORDispatchArgs& args) {
          return ClassAnswer(Meta().ClassByTableName(KORPdmAutoArgText(args, 0)));
        },
        1);
    Getter(
        u"VtClassesOfType", Id::MetaInfo::VtClassesOfType,
        [this](const KORDispatchArgs& args) {
          std::vector<int16_t> ids;
          for (const KORPdmClassDef* def : Meta().ClassesOfType(static_cast<KORPdmClassType>(args.Short(0))))
            ids.push_back(def->id);
          auto state = State();
          const int32_t usid = Usid();
          return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(
              u"VtClasses", state, static_cast<int>(ids.size()), [state, usid, ids](int i) {
                return KORPdmAutoObjectAnswer(KORPdmAutoMake<Class>(state, usid, ids[static_cast<size_t>(i)]));
              }));
        },
        1);
    Getter(
        u"VtOperation", Id::MetaInfo::VtOperation,
        [this](const KORDispatchArgs& args) { return OperationAnswer(Meta().Operation(args.Short(0))); }, 1);
    Getter(
        u"VtOperationByName", Id::MetaInfo::VtOperationByName,
        [this](const KORDispatchArgs& args) {
          return OperationAnswer(Meta().OperationByName(KORPdmAutoArgText(args, 0)));
        },
        1);
    Method(u"OperationsForClass", Id::MetaInfo::OperationsForClass, 1, 1, [this](const KORDispatchArgs& args) {
      return OperationsCollection(State(), Meta().OperationsForClass(args.Short(0)));
    });
    Method(u"ClassMechanismByName", Id::MetaInfo::ClassMechanismByName, 1, 1, [this](const KORDispatchArgs& args) {
      const KORPdmClassMechanism* def = Meta().ClassMechanismByName(KORPdmAutoArgText(args, 0));
      if (!def) return KORVariant();
      return KORPdmAutoObjectAnswer(KORPdmAutoMake<ClassMechanism>(State(), *def));
    });
    Getter(u"DefaultApplicationTools", Id::MetaInfo::DefaultApplicationTools, [this](const KORDispatchArgs&) {
      return KORPdmAutoObjectAnswer(KORPdmAutoMake<ApplicationTools>(State(), Usid()));
    });
  }

 private:
  KORVariant ClassAnswer(const KORPdmClassDef* def) const {
    if (!def) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Class>(State(), Usid(), def->id));
  }
  KORVariant OperationAnswer(const KORPdmOperationDef* def) const {
    if (!def) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Operation>(State(), *def));
  }
};

class CadFileType final : public KORPdmAutoObject {
 public:
  CadFileType(KORPdmAutoStateHandle state, KORPdmCadFileType type)
      : KORPdmAutoObject(u"VtCadFileType", std::move(state)), _type(std::move(type)) {
    Getter(u"Name", Id::CadFileType::Name, [this](const KORDispatchArgs&) { return KORPdmAutoText(_type.name); });
    Getter(u"FileType", Id::CadFileType::FileType, [this](const KORDispatchArgs&) { return KORPdmAutoText(_type.name); });
    Getter(u"Extension", Id::CadFileType::Extension, [this](const KORDispatchArgs&) {
      return KORPdmAutoText(_type.extension);
    });
    Getter(u"ObjectId", Id::CadFileType::ObjectId, [this](const KORDispatchArgs&) { return KORVariant(LONG(_type.objectId)); });
    Getter(u"ManagedClassId", Id::CadFileType::ManagedClassId, [this](const KORDispatchArgs&) {
      return KORVariant(SHORT(_type.managedClassId));
    });
    Getter(u"IntegrationBehavior", Id::CadFileType::IntegrationBehavior, [this](const KORDispatchArgs&) {
      return KORPdmAutoText(_type.behavior);
    });
  }

 private:
  KORPdmCadFileType _type;
};

// A named collection over a vector of definitions, made into objects by `make`.
template <class Def, class Make>
KORVariant NamedCollection(const KORPdmAutoStateHandle& state, std::u16string source, std::vector<Def> items, Make make) {
  const int count = static_cast<int>(items.size());
  return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(
      std::move(source), state, count, [state, items, make](int i) { return make(state, items[static_cast<size_t>(i)]); },
      [items](const std::u16string& name) {
        for (size_t i = 0; i < items.size(); ++i)
          if (KORPdmAutoWide(items[i].name) == name) return static_cast<int>(i);
        return -1;
      }));
}

// The mapping definition as the administrator's screens edit it: objects read from the definition carry
// their identifiers, new ones (from the integration store) carry none until saved. Saving an object saves
// the unsaved objects it belongs to with it, in one transaction, so a definition is never left half-written;
// saving a class mapping also writes the changes of its group property.
struct KORPdmGroupDraft {
  std::string integration;
  std::string groupType;
  KORPdmPropertyGroup def;
};
struct KORPdmPropertyDraft {
  std::shared_ptr<KORPdmGroupDraft> group;
  KORPdmGroupProperty def;
};
struct KORPdmMappingDraft {
  std::shared_ptr<KORPdmPropertyDraft> property;
  KORPdmClassMapping def;
};

class MappingObject : public SessionBound {
 protected:
  MappingObject(std::u16string source, KORPdmAutoStateHandle state, int32_t usid)
      : SessionBound(std::move(source), std::move(state), usid) {}

  // Changing the definition shared by every user of the integration is the administrator's right.
  KORPdmStatus SaveInOneGo(const std::function<KORPdmStatus(KORPdmDatabase&)>& save) const {
    KORPdmSession& session = State()->Session(Usid());
    const KORPdmUser& user = session.User();
    if (!user.administrator)
      return KORPdmStatus::Failure("the user " + user.login + " may not change the mapping definition");
    KORPdmDatabase& database = session.Database();
    KORPdmDatabase::Batch batch(database);
    if (auto status = save(database); !status) return status;
    batch.Commit();
    return KORPdmStatus::Ok();
  }
  static KORPdmStatus SaveGroup(KORPdmDatabase& database, KORPdmGroupDraft& group) {
    if (group.def.id != 0) return KORPdmStatus::Ok();
    return database.AddPropertyGroup(group.integration, group.groupType, group.def.name, group.def.id);
  }
  static KORPdmStatus SaveProperty(KORPdmDatabase& database, KORPdmPropertyDraft& property) {
    if (auto status = SaveGroup(database, *property.group); !status) return status;
    if (property.def.id != 0) return database.SetGroupProperty(property.def.id, property.def.name, property.def.updatable);
    return database.AddGroupProperty(property.group->def.id, property.def.name, property.def.type, property.def.updatable,
                                     property.def.id);
  }
};

class ClassMapping final : public MappingObject {
 public:
  ClassMapping(KORPdmAutoStateHandle state, int32_t usid, std::shared_ptr<KORPdmMappingDraft> draft)
      : MappingObject(u"VtClassMapping", std::move(state), usid), _draft(std::move(draft)) {
    Getter(u"ClassId", Id::ClassMapping::ClassId, [this](const KORDispatchArgs&) { return KORVariant(SHORT(Def().classId)); });
    Getter(u"VtClass", Id::ClassMapping::VtClass, [this](const KORDispatchArgs& a) { return GetVtClass(a); });
    Setter(u"VtClass", Id::ClassMapping::VtClass, [this](const KORDispatchArgs& a) { return PutVtClass(a); });
    Getter(u"Attribute", Id::ClassMapping::Attribute, [this](const KORDispatchArgs& a) { return GetAttribute(a); });
    Setter(u"Attribute", Id::ClassMapping::Attribute, [this](const KORDispatchArgs& a) { return PutAttribute(a); });
    Getter(u"MaxLength", Id::ClassMapping::MaxLength, [this](const KORDispatchArgs&) { return KORVariant(SHORT(Def().maxLength)); });
    Getter(u"Updatable", Id::ClassMapping::Updatable, [this](const KORDispatchArgs&) { return KORVariant(Def().updatable); });
    Setter(u"Updatable", Id::ClassMapping::Updatable, [this](const KORDispatchArgs& a) { return PutUpdatable(a); });
    StatusMethod(u"Save", Id::ClassMapping::Save, 0, 0, [this](const KORDispatchArgs& a) { return Save(a); });
  }

 private:
  KORPdmClassMapping& Def() const { return _draft->def; }
  KORVariant GetVtClass(const KORDispatchArgs&) const;
  KORVariant PutVtClass(const KORDispatchArgs& args);
  KORVariant GetAttribute(const KORDispatchArgs&) const;
  KORVariant PutAttribute(const KORDispatchArgs& args);
  KORVariant PutUpdatable(const KORDispatchArgs& args) {
    Def().updatable = args.Bool(0);
    return KORVariant();
  }
  KORPdmStatus Save(const KORDispatchArgs&);

  std::shared_ptr<KORPdmMappingDraft> _draft;
};

class GroupProperty final : public MappingObject {
 public:
  GroupProperty(KORPdmAutoStateHandle state, int32_t usid, std::shared_ptr<KORPdmPropertyDraft> draft)
      : MappingObject(u"VtGroupProperty", std::move(state), usid), _draft(std::move(draft)) {
    Getter(u"Name", Id::GroupProperty::Name, [this](const KORDispatchArgs&) { return KORPdmAutoText(_draft->def.name); });
    Setter(u"Name", Id::GroupProperty::Name, [this](const KORDispatchArgs& a) { return PutName(a); });
    Getter(u"Type", Id::GroupProperty::Type, [this](const KORDispatchArgs&) { return KORVariant(SHORT(_draft->def.type)); });
    Getter(u"Updatable", Id::GroupProperty::Updatable, [this](const KORDispatchArgs&) { return KORVariant(_draft->def.updatable); });
    Setter(u"Updatable", Id::GroupProperty::Updatable, [this](const KORDispatchArgs& a) { return PutUpdatable(a); });
    Getter(u"Mappings", Id::GroupProperty::Mappings, [this](const KORDispatchArgs& a) { return GetMappings(a); });
    StatusMethod(u"Save", Id::GroupProperty::Save, 0, 0, [this](const KORDispatchArgs& a) { return Save(a); });
  }
  const std::shared_ptr<KORPdmPropertyDraft>& Draft() const { return _draft; }

 private:
  KORVariant PutName(const KORDispatchArgs& args) {
    _draft->def.name = KORPdmAutoArgText(args, 0);
    return KORVariant();
  }
  KORVariant PutUpdatable(const KORDispatchArgs& args) {
    _draft->def.updatable = args.Bool(0);
    return KORVariant();
  }
  KORVariant GetMappings(const KORDispatchArgs&) const {
    auto state = State();
    const int32_t usid = Usid();
    auto draft = _draft;
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(
        u"VtClassesMappings", state, static_cast<int>(draft->def.mappings.size()), [state, usid, draft](int i) {
          auto mapping = std::make_shared<KORPdmMappingDraft>(
              KORPdmMappingDraft{draft, draft->def.mappings[static_cast<size_t>(i)]});
          return KORPdmAutoObjectAnswer(KORPdmAutoMake<ClassMapping>(state, usid, std::move(mapping)));
        }));
  }
  KORPdmStatus Save(const KORDispatchArgs&) {
    return SaveInOneGo([this](KORPdmDatabase& database) { return SaveProperty(database, *_draft); });
  }

  std::shared_ptr<KORPdmPropertyDraft> _draft;
};

class PropertyGroup final : public MappingObject {
 public:
  PropertyGroup(KORPdmAutoStateHandle state, int32_t usid, std::shared_ptr<KORPdmGroupDraft> draft)
      : MappingObject(u"VtPropertyGroup", std::move(state), usid), _draft(std::move(draft)) {
    Getter(u"Name", Id::PropertyGroup::Name, [this](const KORDispatchArgs&) { return KORPdmAutoText(_draft->def.name); });
    Setter(u"Name", Id::PropertyGroup::Name, [this](const KORDispatchArgs& a) { return PutName(a); });
    Getter(u"Properties", Id::PropertyGroup::Properties, [this](const KORDispatchArgs& a) { return GetProperties(a); });
    StatusMethod(u"Save", Id::PropertyGroup::Save, 0, 0, [this](const KORDispatchArgs& a) { return Save(a); });
  }
  const std::shared_ptr<KORPdmGroupDraft>& Draft() const { return _draft; }

 private:
  KORVariant PutName(const KORDispatchArgs& args) {
    _draft->def.name = KORPdmAutoArgText(args, 0);
    return KORVariant();
  }
  KORVariant GetProperties(const KORDispatchArgs&) const {
    const int32_t usid = Usid();
    auto draft = _draft;
    return NamedCollection(State(), u"VtGroupProperties", draft->def.properties,
                           [usid, draft](const KORPdmAutoStateHandle& s, const KORPdmGroupProperty& p) {
                             auto property = std::make_shared<KORPdmPropertyDraft>(KORPdmPropertyDraft{draft, p});
                             return KORPdmAutoObjectAnswer(KORPdmAutoMake<GroupProperty>(s, usid, std::move(property)));
                           });
  }
  KORPdmStatus Save(const KORDispatchArgs&) {
    return SaveInOneGo([this](KORPdmDatabase& database) { return SaveGroup(database, *_draft); });
  }

  std::shared_ptr<KORPdmGroupDraft> _draft;
};

class PropertyGroupType final : public SessionBound {
 public:
  PropertyGroupType(KORPdmAutoStateHandle state, int32_t usid, std::string integration, KORPdmPropertyGroupType type)
      : SessionBound(u"VtPropertyGroupType", std::move(state), usid), _integration(std::move(integration)),
        _type(std::move(type)) {
    Getter(u"Name", Id::PropertyGroupType::Name, [this](const KORDispatchArgs&) { return KORPdmAutoText(_type.name); });
    Getter(u"Groups", Id::PropertyGroupType::Groups, [this](const KORDispatchArgs& a) { return GetGroups(a); });
  }
  const std::string& Integration() const { return _integration; }
  const std::string& Name() const { return _type.name; }

 private:
  KORVariant GetGroups(const KORDispatchArgs&) const {
    const int32_t usid = Usid();
    return NamedCollection(State(), u"VtPropertyGroups", _type.groups,
                           [usid, integration = _integration, typeName = _type.name](const KORPdmAutoStateHandle& s,
                                                                                    const KORPdmPropertyGroup& g) {
                             auto draft = std::make_shared<KORPdmGroupDraft>(KORPdmGroupDraft{integration, typeName, g});
                             return KORPdmAutoObjectAnswer(KORPdmAutoMake<PropertyGroup>(s, usid, std::move(draft)));
                           });
  }
  std::string _integration;
  KORPdmPropertyGroupType _type;
};

KORVariant ClassMapping::GetVtClass(const KORDispatchArgs&) const {
  if (!Meta().Class(Def().classId)) return KORVariant();
  return KORPdmAutoObjectAnswer(KORPdmAutoMake<Class>(State(), Usid(), Def().classId));
}

KORVariant ClassMapping::PutVtClass(const KORDispatchArgs& args) {
  const Class* vtClass = KORPdmAutoNativeOf<Class>(args.Dispatch(0).Get());
  if (!vtClass) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"VtClass takes a class of this client");
  Def().classId = vtClass->ClassId();
  return KORVariant();
}

KORVariant ClassMapping::GetAttribute(const KORDispatchArgs&) const {
  std::optional<KORPdmAttributeDef> attribute = Meta().Attribute(Def().classId, Def().attribute);
  if (!attribute) return KORVariant();
  return KORPdmAutoObjectAnswer(KORPdmAutoMake<ClassAttribute>(State(), std::move(*attribute)));
}

KORVariant ClassMapping::PutAttribute(const KORDispatchArgs& args) {
  const ClassAttribute* attribute = KORPdmAutoNativeOf<ClassAttribute>(args.Dispatch(0).Get());
  if (!attribute) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"Attribute takes a class attribute of this client");
  Def().attribute = attribute->Def().name;
  return KORVariant();
}

KORPdmStatus ClassMapping::Save(const KORDispatchArgs&) {
  return SaveInOneGo([this](KORPdmDatabase& database) {
    // The group property's own changes (its flag) go with the mapping's, in the same transaction.
    if (auto status = SaveProperty(database, *_draft->property); !status) return status;
    if (Def().id != 0) return database.SetClassMapping(Def());
    return database.AddClassMapping(_draft->property->def.id, Def(), Def().id);
  });
}

class SpecificIntegrationStore final : public SessionBound {
 public:
  SpecificIntegrationStore(KORPdmAutoStateHandle state, int32_t usid, std::string name)
      : SessionBound(u"VtSpecificIntegrationStore", std::move(state), usid), _name(std::move(name)) {
    Getter(u"Name", Id::SpecificIntegrationStore::Name, [this](const KORDispatchArgs&) { return KORPdmAutoText(_name); });
    Getter(u"CadFileTypes", Id::SpecificIntegrationStore::CadFileTypes, [this](const KORDispatchArgs&) {
      return NamedCollection(State(), u"VtCadFileTypes", Integration().fileTypes,
                             [](const KORPdmAutoStateHandle& s, const KORPdmCadFileType& t) {
                               return KORPdmAutoObjectAnswer(KORPdmAutoMake<CadFileType>(s, t));
                             });
    });
    // (integration behaviour): the class identifiers, as a list of numbers.
    Method(u"ManagedClasses", Id::SpecificIntegrationStore::ManagedClasses, 1, 1, [this](const KORDispatchArgs& args) {
      std::vector<int16_t> ids = Meta().ManagedClasses(_name, KORPdmAutoArgText(args, 0));
      auto state = State();
      return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(
          u"VtManagedClasses", state, static_cast<int>(ids.size()),
          [ids](int i) { return KORVariant(SHORT(ids[static_cast<size_t>(i)])); }));
    });
    Getter(u"PropertyGroupTypes", Id::SpecificIntegrationStore::PropertyGroupTypes, [this](const KORDispatchArgs&) {
      return NamedCollection(State(), u"VtPropertyGroupTypes", Integration().groupTypes,
                             [usid = Usid(), name = _name](const KORPdmAutoStateHandle& s, const KORPdmPropertyGroupType& t) {
                               return KORPdmAutoObjectAnswer(KORPdmAutoMake<PropertyGroupType>(s, usid, name, t));
                             });
    });
    Getter(u"IntegrationName", Id::SpecificIntegrationStore::IntegrationName,
           [this](const KORDispatchArgs& args) { return GetIntegrationName(args); });
  }

 private:
  // The application name of the integration, as the database registers it.
  KORVariant GetIntegrationName(const KORDispatchArgs&) { return KORPdmAutoText(Integration().name); }
  const KORPdmIntegration& Integration() const {
    const KORPdmIntegration* integration = Meta().Integration(_name);
    if (!integration) throw KORPdmError("no integration " + _name);
    return *integration;
  }
  std::string _name;
};

class IntegrationStore final : public SessionBound {
 public:
  IntegrationStore(KORPdmAutoStateHandle state, int32_t usid)
      : SessionBound(u"VtIntegrationStore", std::move(state), usid) {
    Method(u"IntegrationRegistered", Id::IntegrationStore::IntegrationRegistered, 1, 1, [this](const KORDispatchArgs& args) {
      const KORPdmIntegration* integration = Meta().Integration(KORPdmAutoArgText(args, 0));
      return KORVariant(SHORT(integration && integration->registered ? 1 : 0));
    });
    Method(u"SpecificIntegrationStore", Id::IntegrationStore::SpecificIntegrationStore, 1, 1,
           [this](const KORDispatchArgs& args) {
             const std::string name = KORPdmAutoArgText(args, 0);
             if (!Meta().Integration(name)) return KORVariant();
             return KORPdmAutoObjectAnswer(KORPdmAutoMake<SpecificIntegrationStore>(State(), Usid(), name));
           });
    Method(u"NewPropertyGroup", Id::IntegrationStore::NewPropertyGroup, 1, 1,
           [this](const KORDispatchArgs& a) { return NewPropertyGroup(a); });
    Method(u"NewGroupProperty", Id::IntegrationStore::NewGroupProperty, 1, 1,
           [this](const KORDispatchArgs& a) { return NewGroupProperty(a); });
    Method(u"NewGroupPropertyMapping", Id::IntegrationStore::NewGroupPropertyMapping, 1, 1,
           [this](const KORDispatchArgs& a) { return NewGroupPropertyMapping(a); });
  }

 private:
  // New, unsaved objects of the mapping definition, each under the object given.
  KORVariant NewPropertyGroup(const KORDispatchArgs& args) const {
    const auto* type = KORPdmAutoNativeOf<PropertyGroupType>(args.Dispatch(0).Get());
    if (!type) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"NewPropertyGroup takes a property group type");
    auto draft = std::make_shared<KORPdmGroupDraft>(KORPdmGroupDraft{type->Integration(), type->Name(), {}});
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<PropertyGroup>(State(), Usid(), std::move(draft)));
  }
  KORVariant NewGroupProperty(const KORDispatchArgs& args) const {
    const auto* group = KORPdmAutoNativeOf<PropertyGroup>(args.Dispatch(0).Get());
    if (!group) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"NewGroupProperty takes a property group");
    auto draft = std::make_shared<KORPdmPropertyDraft>(KORPdmPropertyDraft{group->Draft(), {}});
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<GroupProperty>(State(), Usid(), std::move(draft)));
  }
  KORVariant NewGroupPropertyMapping(const KORDispatchArgs& args) const {
    const auto* property = KORPdmAutoNativeOf<GroupProperty>(args.Dispatch(0).Get());
    if (!property) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"NewGroupPropertyMapping takes a group property");
    auto draft = std::make_shared<KORPdmMappingDraft>(KORPdmMappingDraft{property->Draft(), {}});
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<ClassMapping>(State(), Usid(), std::move(draft)));
  }
};

}  // namespace

KORComPtr<IDispatch> KORPdmMakeIntegrationStore(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<IntegrationStore>(state, usid);
}
KORComPtr<IDispatch> KORPdmMakeOperation(const KORPdmAutoStateHandle& state, const KORPdmOperationDef& operation) {
  return KORPdmAutoMake<Operation>(state, operation);
}
KORComPtr<IDispatch> KORPdmMakeClass(const KORPdmAutoStateHandle& state, int32_t usid, int16_t classId) {
  return KORPdmAutoMake<Class>(state, usid, classId);
}
KORComPtr<IDispatch> KORPdmMakeMetaInfo(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<MetaInfo>(state, usid);
}
