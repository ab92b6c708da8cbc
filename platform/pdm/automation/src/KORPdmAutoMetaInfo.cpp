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
  // The session is kept only as its number. Two objects made with the same `usid` therefore
  // resolve to the same session through `State()`, and neither holds a pointer into it.
  SessionBound(std::u16string source, KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(std::move(source), std::move(state)), _usid(usid) {}
  // Looks up session, database and meta information afresh on each call, so a derived object holds
  // nothing of it between calls. The result is a reference into the database's own data: use it
  // within the call and copy what has to live longer, as the collections below do.
  const KORPdmMetaInfo& Meta() const { return State()->Session(_usid).Database().MetaInfo(); }
  int32_t Usid() const { return _usid; }

 private:
  int32_t _usid;
};

// Answers from its own copy of the attribute definition, so it needs no session number and does
// not go back to the meta information. Contrast `Class`, which keeps an identifier and looks its
// definition up on each call.
class ClassAttribute final : public KORPdmAutoObject {
 public:
  ClassAttribute(KORPdmAutoStateHandle state, KORPdmAttributeDef def)
      : KORPdmAutoObject(u"VtClassAttribute", std::move(state)), _def(std::move(def)) {
    // Each row ties a member kind, a name and a dispatch identifier to the handler that answers
    // it, with the fewest and the most arguments in between. The getters here take none, hence 0,
    // 0, and ignore their argument list.
    Register(this, {
        {kGet, u"Name", Id::ClassAttribute::Name, 0, 0, &ClassAttribute::GetName},
        {kGet, u"ExternalName", Id::ClassAttribute::ExternalName, 0, 0, &ClassAttribute::GetExternalName},
        {kGet, u"Type", Id::ClassAttribute::Type, 0, 0, &ClassAttribute::GetType},
        {kGet, u"Size", Id::ClassAttribute::Size, 0, 0, &ClassAttribute::GetSize},
        {kGet, u"Service", Id::ClassAttribute::Service, 0, 0, &ClassAttribute::GetService},
        {kGet, u"ReferencedClassId", Id::ClassAttribute::ReferencedClassId, 0, 0,
         &ClassAttribute::GetReferencedClassId},
        {kGet, u"ReferencedProjectionId", Id::ClassAttribute::ReferencedProjectionId, 0, 0,
         &ClassAttribute::GetReferencedProjectionId},
    });
  }
  // For native callers, not for scripts: `ClassMapping::PutAttribute` reads the attribute's name
  // through it once it has recognised the object as one of this type.
  const KORPdmAttributeDef& Def() const { return _def; }

 private:
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(_def.name); }
  KORVariant GetExternalName(const KORDispatchArgs&) { return KORPdmAutoText(_def.externalName); }
  KORVariant GetType(const KORDispatchArgs&) { return KORVariant(SHORT(_def.type)); }
  KORVariant GetSize(const KORDispatchArgs&) { return KORVariant(SHORT(_def.size)); }
  KORVariant GetService(const KORDispatchArgs&) { return KORVariant(_def.service); }
  KORVariant GetReferencedClassId(const KORDispatchArgs&) { return KORVariant(SHORT(_def.referencedClassId)); }
  KORVariant GetReferencedProjectionId(const KORDispatchArgs&) {
    return KORVariant(SHORT(_def.referencedProjectionId));
  }

  KORPdmAttributeDef _def;
};

// A collection of class attributes, found by index or by name.
KORVariant AttributesAnswer(std::vector<KORPdmAttributeDef> attributes, const KORPdmAutoStateHandle& state) {
  // Counted once, when the collection is made. The collection is a snapshot: both functions below
  // own a copy of the vector, because they are called after this function has returned and its
  // parameters are gone.
  const int count = static_cast<int>(attributes.size());
  return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(
      u"VtClassAttributes", state, count,
      [state, attributes](int i) {
        // A new object is made for each request, so asking twice for the same index gives two
        // separate objects with equal contents. The index is used directly on the vector without a
        // check here, so `i` has to lie between 0 and `count` - 1.
        return KORPdmAutoObjectAnswer(KORPdmAutoMake<ClassAttribute>(state, attributes[static_cast<size_t>(i)]));
      },
      [attributes](const std::u16string& name) {
        // A linear search for an exactly equal name; the first one wins if a name occurs twice.
        // The position returned is counted from zero, the same numbering the item function above
        // uses, so with the names A, B, C a search for C gives 2.
        for (size_t i = 0; i < attributes.size(); ++i)
          if (KORPdmAutoWide(attributes[i].name) == name) return static_cast<int>(i);
        // No such name: -1 cannot be a position in the vector, so it marks the miss.
        return -1;
      }));
}

// A handle on a class by its identifier alone. Names, attributes and parent are read from the
// session's meta information whenever they are asked for, so the object can be made cheaply, but
// its getters depend on the class still being there.
class Class final : public SessionBound {
 public:
  // The identifier is not checked here. An unknown one shows only when a getter that goes through
  // `Def()` is called; `ClassId` answers even then.
  Class(KORPdmAutoStateHandle state, int32_t usid, int16_t classId)
      : SessionBound(u"VtClass", std::move(state), usid), _classId(classId) {
    Register(this, {
        {kGet, u"ClassId", Id::Class::ClassId, 0, 0, &Class::GetClassId},
        {kGet, u"Name", Id::Class::Name, 0, 0, &Class::GetName},
        {kGet, u"TableName", Id::Class::TableName, 0, 0, &Class::GetTableName},
        {kGet, u"ClassType", Id::Class::ClassType, 0, 0, &Class::GetClassType},
        {kGet, u"ParentClass", Id::Class::ParentClass, 0, 0, &Class::GetParentClass},
        {kGet, u"Attributes", Id::Class::Attributes, 0, 0, &Class::GetAttributes},
        {kGet, u"DefaultDisplayAttributes", Id::Class::DefaultDisplayAttributes, 0, 0,
         &Class::GetDefaultDisplayAttributes},
        {kCall, u"AttributeExists", Id::Class::AttributeExists, 1, 1, &Class::AttributeExists},
    });
  }

 public:
  // The native way to the identifier, used by `ClassMapping::PutVtClass` and
  // `KORPdmAutoClassIdArg` after they have turned a dispatch pointer back into a `Class`.
  int16_t ClassId() const { return _classId; }

 private:
  KORVariant GetClassId(const KORDispatchArgs&) { return KORVariant(SHORT(_classId)); }
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(Def().name); }
  KORVariant GetTableName(const KORDispatchArgs&) { return KORPdmAutoText(Def().tableName); }
  KORVariant GetClassType(const KORDispatchArgs&) { return KORVariant(SHORT(Def().type)); }
  KORVariant GetParentClass(const KORDispatchArgs&) {
    // A parent identifier that the meta information does not know gives an empty variant instead
    // of an error. A caller walking upwards can therefore loop until the answer is empty: that is
    // how a class without a known parent ends the chain.
    const int16_t parent = Def().parentId;
    if (!Meta().Class(parent)) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Class>(State(), Usid(), parent));
  }
  KORVariant GetAttributes(const KORDispatchArgs&) { return AttributesAnswer(Meta().Attributes(_classId), State()); }
  KORVariant GetDefaultDisplayAttributes(const KORDispatchArgs&) {
    // Turns the list of display names into full attribute definitions, keeping the order of the
    // names. A name for which the class has no attribute is passed over, so three names of which
    // one is unknown give a collection of two.
    std::vector<KORPdmAttributeDef> shown;
    for (const std::string& name : Meta().DisplayAttributes(_classId))
      if (auto attribute = Meta().Attribute(_classId, name)) shown.push_back(std::move(*attribute));
    // The vector is a local one and not used again, so it is moved into the collection builder,
    // which makes the copies its functions need.
    return AttributesAnswer(std::move(shown), State());
  }
  KORVariant AttributeExists(const KORDispatchArgs& args) {
    return KORVariant(Meta().Attribute(_classId, KORPdmAutoArgText(args, 0)).has_value());
  }

  // The one place where a missing class becomes an error. Getters that need the definition go
  // through here and so need no null check of their own; for identifier 57 the message reads "the
  // class 57 no longer exists". Lookups that may fail normally, such as the parent's, test
  // `Meta().Class` themselves. The reference belongs to the meta information, so it should not be
  // stored.
  const KORPdmClassDef& Def() const {
    const KORPdmClassDef* def = Meta().Class(_classId);
    if (!def) throw KORPdmError("the class " + std::to_string(_classId) + " no longer exists");
    return *def;
  }
  int16_t _classId;
};

// Carries its own copy of the operation definition and so works without a session number. It is
// made by index from `OperationsCollection`, singly by `MetaInfo`, and for other code by
// `KORPdmMakeOperation`.
class Operation final : public KORPdmAutoObject {
 public:
  Operation(KORPdmAutoStateHandle state, KORPdmOperationDef def)
      : KORPdmAutoObject(u"VtOperation", std::move(state)), _def(std::move(def)) {
    Register(this, {
        {kGet, u"Id", Id::Operation::Id, 0, 0, &Operation::GetId},
        {kGet, u"Name", Id::Operation::Name, 0, 0, &Operation::GetName},
    });
  }
  const KORPdmOperationDef& Def() const { return _def; }

 private:
  KORVariant GetId(const KORDispatchArgs&) { return KORVariant(SHORT(_def.id)); }
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(_def.name); }

  KORPdmOperationDef _def;
};

// Follows the same pattern as `AttributesAnswer`: a snapshot of the definitions, an `Operation`
// made for each request, and a search by exact name that gives a zero-based position or -1. An
// empty vector is a valid input and gives a collection with a count of 0.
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
  // The definition is taken by value and moved in, so the pointer `MetaInfo` found it with is not
  // needed once the object exists.
  ClassMechanism(KORPdmAutoStateHandle state, KORPdmClassMechanism def)
      : KORPdmAutoObject(u"VtClassMechanism", std::move(state)), _def(std::move(def)) {
    Register(this, {
        {kGet, u"Id", Id::ClassMechanism::Id, 0, 0, &ClassMechanism::GetId},
        {kGet, u"Name", Id::ClassMechanism::Name, 0, 0, &ClassMechanism::GetName},
        {kGet, u"ClassId", Id::ClassMechanism::ClassId, 0, 0, &ClassMechanism::GetClassId},
        {kGet, u"SatelliteClassId", Id::ClassMechanism::SatelliteClassId, 0, 0, &ClassMechanism::GetSatelliteClassId},
    });
  }

 private:
  KORVariant GetId(const KORDispatchArgs&) { return KORVariant(SHORT(_def.id)); }
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(_def.name); }
  KORVariant GetClassId(const KORDispatchArgs&) { return KORVariant(SHORT(_def.classId)); }
  KORVariant GetSatelliteClassId(const KORDispatchArgs&) { return KORVariant(SHORT(_def.satelliteClassId)); }

  KORPdmClassMechanism _def;
};

// Wraps a copy of one tool entry. `ApplicationTools::ItemByFileType` hands it out, and later calls
// read the copy and not the session.
class ApplicationTool final : public KORPdmAutoObject {
 public:
  ApplicationTool(KORPdmAutoStateHandle state, KORPdmApplicationTool tool)
      : KORPdmAutoObject(u"VtApplicationTool", std::move(state)), _tool(std::move(tool)) {
    Register(this, {
        {kGet, u"Name", Id::ApplicationTool::Name, 0, 0, &ApplicationTool::GetName},
        {kGet, u"Value", Id::ApplicationTool::Value, 0, 0, &ApplicationTool::GetValue},
        {kGet, u"FileTypeObjectId", Id::ApplicationTool::FileTypeObjectId, 0, 0, &ApplicationTool::GetFileTypeObjectId},
        {kGet, u"Kind", Id::ApplicationTool::Kind, 0, 0, &ApplicationTool::GetKind},
        {kCall, u"ValueByName", Id::ApplicationTool::ValueByName, 1, 1, &ApplicationTool::ValueByName},
    });
  }

 private:
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(_tool.name); }
  KORVariant GetValue(const KORDispatchArgs&) { return KORPdmAutoText(_tool.value); }
  KORVariant GetFileTypeObjectId(const KORDispatchArgs&) { return KORVariant(LONG(_tool.fileTypeObjectId)); }
  KORVariant GetKind(const KORDispatchArgs&) { return KORVariant(SHORT(_tool.kind)); }
  KORVariant ValueByName(const KORDispatchArgs& args) {
    // A null pointer means that the tool has no value of that name. The caller gets an empty
    // variant then, which keeps "no such value" apart from a value that exists but is an empty
    // text.
    const std::string* value = _tool.Value(KORPdmAutoArgText(args, 0));
    return value ? KORPdmAutoText(*value) : KORVariant();
  }

  KORPdmApplicationTool _tool;
};

// The list of tools seen through the session. It copies nothing: both the count and the lookup go
// to the meta information at the time of the call. Single tools are reached by file type, not by
// position.
class ApplicationTools final : public SessionBound {
 public:
  ApplicationTools(KORPdmAutoStateHandle state, int32_t usid)
      : SessionBound(u"VtApplicationTools", std::move(state), usid) {
    // `ItemByFileType` accepts one or two arguments, hence 1, 2. Its handler must therefore test
    // for the second before reading it.
    Register(this, {
        {kGet, u"Count", Id::Collection::Count, 0, 0, &ApplicationTools::GetCount},
        {kCall, u"ItemByFileType", Id::ApplicationTools::ItemByFileType, 1, 2, &ApplicationTools::ItemByFileType},
    });
  }

 private:
  KORVariant GetCount(const KORDispatchArgs&) { return KORVariant(LONG(Meta().applicationTools.size())); }
  // (file-type object id [, kind]): the first tool of the file type, of that kind when given.
  KORVariant ItemByFileType(const KORDispatchArgs& args) {
    // The optional keeps "no kind given" apart from each real kind, zero included. Both ways of
    // leaving it out are covered: a call with one argument fails the size test, and a call that
    // names the second place but leaves it blank is caught by `IsMissing`. So (12) searches with
    // no kind, while (12, 2) searches for kind 2.
    std::optional<int16_t> kind;
    if (args.size() > 1 && !args.IsMissing(1)) kind = args.Short(1);
    const KORPdmApplicationTool* tool = Meta().ToolByFileType(args.Long(0), kind);
    if (!tool) return KORVariant();
    // The tool is copied into the new object, which then no longer depends on the list it was
    // found in.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<ApplicationTool>(State(), *tool));
  }
};

// The entry point to the definitions of one session. Lookups of a single class, operation or
// mechanism answer with an object, or with an empty variant when nothing matches, so callers test
// the answer instead of catching an error. The handlers pass their own session number on to the
// objects that need the meta information later.
class MetaInfo final : public SessionBound {
 public:
  MetaInfo(KORPdmAutoStateHandle state, int32_t usid) : SessionBound(u"VtMetaInfo", std::move(state), usid) {
    Register(this, {
        {kGet, u"Database", Id::MetaInfo::Database, 0, 0, &MetaInfo::GetDatabase},
        {kGet, u"Version", Id::MetaInfo::Version, 0, 0, &MetaInfo::GetVersion},
        {kGet, u"OriginalVersion", Id::MetaInfo::OriginalVersion, 0, 0, &MetaInfo::GetOriginalVersion},
        {kGet, u"MainClassId", Id::MetaInfo::MainClassId, 0, 0, &MetaInfo::GetMainClassId},
        {kGet, u"VtClass", Id::MetaInfo::VtClass, 1, 1, &MetaInfo::GetVtClass},
        {kGet, u"VtClassByName", Id::MetaInfo::VtClassByName, 1, 1, &MetaInfo::GetVtClassByName},
        {kGet, u"VtClassByTableName", Id::MetaInfo::VtClassByTableName, 1, 1, &MetaInfo::GetVtClassByTableName},
        {kGet, u"VtClassesOfType", Id::MetaInfo::VtClassesOfType, 1, 1, &MetaInfo::GetVtClassesOfType},
        {kGet, u"VtOperation", Id::MetaInfo::VtOperation, 1, 1, &MetaInfo::GetVtOperation},
        {kGet, u"VtOperationByName", Id::MetaInfo::VtOperationByName, 1, 1, &MetaInfo::GetVtOperationByName},
        {kCall, u"OperationsForClass", Id::MetaInfo::OperationsForClass, 1, 1, &MetaInfo::OperationsForClass},
        {kCall, u"ClassMechanismByName", Id::MetaInfo::ClassMechanismByName, 1, 1, &MetaInfo::ClassMechanismByName},
        {kGet, u"DefaultApplicationTools", Id::MetaInfo::DefaultApplicationTools, 0, 0,
         &MetaInfo::GetDefaultApplicationTools},
        {kCall, u"NewVtClasses", Id::MetaInfo::NewVtClasses, 0, 0, &MetaInfo::NewVtClasses},
    });
  }

 private:
  // Does not use the session number: the classes object is made from the shared state alone.
  KORVariant NewVtClasses(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmMakeClasses(State())); }
  // The connected database of the session, by its catalogue entry.
  KORVariant GetDatabase(const KORDispatchArgs&) {
    // The session knows its catalogue entry, but `KORPdmMakeDatabase` wants a position in the
    // installation's list, so the entry is searched for there by alias. If the alias stands third
    // in the list, index 2 is passed on. If it is not in the list, the answer is empty.
    const auto& databases = State()->Client().Installation().Databases();
    const KORPdmCatalogueEntry& entry = State()->Session(Usid()).DatabaseEntry();
    for (size_t i = 0; i < databases.size(); ++i)
      if (databases[i].alias == entry.alias) return KORPdmAutoObjectAnswer(KORPdmMakeDatabase(State(), int(i)));
    return KORVariant();
  }
  KORVariant GetVersion(const KORDispatchArgs&) { return KORPdmAutoText(Meta().version); }
  KORVariant GetOriginalVersion(const KORDispatchArgs&) { return KORPdmAutoText(Meta().originalVersion); }
  KORVariant GetMainClassId(const KORDispatchArgs&) { return KORVariant(SHORT(Meta().mainClassId)); }
  KORVariant GetVtClass(const KORDispatchArgs& args) { return ClassAnswer(Meta().Class(args.Short(0))); }
  KORVariant GetVtClassByName(const KORDispatchArgs& args) {
    return ClassAnswer(Meta().ClassByName(KORPdmAutoArgText(args, 0)));
  }
  KORVariant GetVtClassByTableName(const KORDispatchArgs& args) {
    return ClassAnswer(Meta().ClassByTableName(KORPdmAutoArgText(args, 0)));
  }
  KORVariant GetVtClassesOfType(const KORDispatchArgs& args) {
    // Only the identifiers are collected, not the definition pointers. The collection lives on
    // after this call, and each `Class` it makes looks its definition up again, so no pointer into
    // the meta information has to stay valid.
    std::vector<int16_t> ids;
    for (const KORPdmClassDef* def : Meta().ClassesOfType(static_cast<KORPdmClassType>(args.Short(0))))
      ids.push_back(def->id);
    // Taken into locals so that the function below can capture them by value. Capturing `this`
    // instead would tie the collection to the lifetime of this object.
    auto state = State();
    const int32_t usid = Usid();
    // No search function is passed, unlike in the attribute and operation collections, so the
    // classes are supplied by index only. A type without classes gives a count of 0, not an empty
    // variant.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(
        u"VtClasses", state, static_cast<int>(ids.size()), [state, usid, ids](int i) {
          return KORPdmAutoObjectAnswer(KORPdmAutoMake<Class>(state, usid, ids[static_cast<size_t>(i)]));
        }));
  }
  KORVariant GetVtOperation(const KORDispatchArgs& args) { return OperationAnswer(Meta().Operation(args.Short(0))); }
  KORVariant GetVtOperationByName(const KORDispatchArgs& args) {
    return OperationAnswer(Meta().OperationByName(KORPdmAutoArgText(args, 0)));
  }
  KORVariant OperationsForClass(const KORDispatchArgs& args) {
    // An answer is always a collection, also for a class with no operations; its count tells the
    // two cases apart.
    return OperationsCollection(State(), Meta().OperationsForClass(args.Short(0)));
  }
  KORVariant ClassMechanismByName(const KORDispatchArgs& args) {
    const KORPdmClassMechanism* def = Meta().ClassMechanismByName(KORPdmAutoArgText(args, 0));
    if (!def) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<ClassMechanism>(State(), *def));
  }
  KORVariant GetDefaultApplicationTools(const KORDispatchArgs&) {
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<ApplicationTools>(State(), Usid()));
  }

  // Shared by the three single-class lookups, so that a miss looks the same whether the caller
  // asked by identifier, name or table name. Only the identifier goes into the new object, not the
  // pointer.
  KORVariant ClassAnswer(const KORPdmClassDef* def) const {
    if (!def) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Class>(State(), Usid(), def->id));
  }
  // The counterpart of `ClassAnswer` for operations. Here the whole definition is copied, because
  // `Operation` does not look anything up later.
  KORVariant OperationAnswer(const KORPdmOperationDef* def) const {
    if (!def) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Operation>(State(), *def));
  }
};

// Wraps a copy of one file type of an integration. `Name` and `FileType` are two names for the
// same text: both rows lead to `GetName`, so a change to that getter shows under both.
class CadFileType final : public KORPdmAutoObject {
 public:
  CadFileType(KORPdmAutoStateHandle state, KORPdmCadFileType type)
      : KORPdmAutoObject(u"VtCadFileType", std::move(state)), _type(std::move(type)) {
    Register(this, {
        {kGet, u"Name", Id::CadFileType::Name, 0, 0, &CadFileType::GetName},
        {kGet, u"FileType", Id::CadFileType::FileType, 0, 0, &CadFileType::GetName},
        {kGet, u"Extension", Id::CadFileType::Extension, 0, 0, &CadFileType::GetExtension},
        {kGet, u"ObjectId", Id::CadFileType::ObjectId, 0, 0, &CadFileType::GetObjectId},
        {kGet, u"ManagedClassId", Id::CadFileType::ManagedClassId, 0, 0, &CadFileType::GetManagedClassId},
        {kGet, u"IntegrationBehavior", Id::CadFileType::IntegrationBehavior, 0, 0,
         &CadFileType::GetIntegrationBehavior},
    });
  }

 private:
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(_type.name); }
  KORVariant GetExtension(const KORDispatchArgs&) { return KORPdmAutoText(_type.extension); }
  KORVariant GetObjectId(const KORDispatchArgs&) { return KORVariant(LONG(_type.objectId)); }
  KORVariant GetManagedClassId(const KORDispatchArgs&) { return KORVariant(SHORT(_type.managedClassId)); }
  KORVariant GetIntegrationBehavior(const KORDispatchArgs&) { return KORPdmAutoText(_type.behavior); }

  KORPdmCadFileType _type;
};

// A named collection over a vector of definitions, made into objects by `make`.
template <class Def, class Make>
KORVariant NamedCollection(const KORPdmAutoStateHandle& state, std::u16string source, std::vector<Def> items, Make make) {
  // `Def` has to have a `name` that `KORPdmAutoWide` accepts, and `make` has to take the state and
  // one item and return the finished variant. The items are copied into each of the two functions,
  // so the search and the access by index work on equal lists and a position found by one is right
  // for the other.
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
  // The integration and the group type say where a new group belongs. The definition itself is not
  // enough for that: `SaveGroup` has to pass all of them to `AddPropertyGroup`.
  std::string integration;
  std::string groupType;
  KORPdmPropertyGroup def;
};
// Points to its group instead of copying it. Properties made from one `PropertyGroup` object share
// that object's draft, so an identifier given to the group while one property is saved is seen by
// the others. With a new group and two new properties, the first save adds the group and the
// second finds its identifier set and adds only the property.
struct KORPdmPropertyDraft {
  std::shared_ptr<KORPdmGroupDraft> group;
  KORPdmGroupProperty def;
};
// The last link of the chain from mapping to property to group. Shared ownership keeps the upper
// drafts alive for as long as a mapping needs them, even when the script has let go of the
// property and group objects.
struct KORPdmMappingDraft {
  std::shared_ptr<KORPdmPropertyDraft> property;
  KORPdmClassMapping def;
};

// Common base of the three objects that can be saved. Setters in the derived classes change only
// the draft in memory; the database is written when `Save` runs one of the steps below through
// `SaveInOneGo`.
class MappingObject : public SessionBound {
 protected:
  MappingObject(std::u16string source, KORPdmAutoStateHandle state, int32_t usid)
      : SessionBound(std::move(source), std::move(state), usid) {}

  // Changing the definition shared by every user of the integration is the administrator's right.
  KORPdmStatus SaveInOneGo(const std::function<KORPdmStatus(KORPdmDatabase&)>& save) const {
    KORPdmSession& session = State()->Session(Usid());
    const KORPdmUser& user = session.User();
    // Tested before the batch is opened, so a refused user causes no database work at all. The
    // refusal comes back as a failed status, not as an exception.
    if (!user.administrator)
      return KORPdmStatus::Failure("the user " + user.login + " may not change the mapping definition");
    KORPdmDatabase& database = session.Database();
    // The batch has to exist before `save` runs, so that everything `save` writes falls within it.
    // `Commit` is reached only when `save` succeeded; a failed status leaves the function with the
    // batch uncommitted, and an exception from `save` does the same.
    KORPdmDatabase::Batch batch(database);
    if (auto status = save(database); !status) return status;
    batch.Commit();
    return KORPdmStatus::Ok();
  }
  static KORPdmStatus SaveGroup(KORPdmDatabase& database, KORPdmGroupDraft& group) {
    // An identifier other than zero marks a group the database already has, so there is nothing to
    // add. This test lets the property and mapping saves call this step each time without creating
    // the group twice.
    if (group.def.id != 0) return KORPdmStatus::Ok();
    // The draft's own identifier is the last argument: it is filled in by the add, and
    // `SaveProperty` reads it right afterwards as the parent of the new property.
    return database.AddPropertyGroup(group.integration, group.groupType, group.def.name, group.def.id);
  }
  static KORPdmStatus SaveProperty(KORPdmDatabase& database, KORPdmPropertyDraft& property) {
    // The group must come first: a new property is stored under the group's identifier, which is
    // still zero until the group has been added.
    if (auto status = SaveGroup(database, *property.group); !status) return status;
    // An existing property is written back on each save, changed or not. Name and flag are sent;
    // the type goes along only when a property is added.
    if (property.def.id != 0) return database.SetGroupProperty(property.def.id, property.def.name, property.def.updatable);
    return database.AddGroupProperty(property.group->def.id, property.def.name, property.def.type, property.def.updatable,
                                     property.def.id);
  }
};

// Edits one mapping of a group property to an attribute of a class. The class is held as an
// identifier and the attribute as a name; the getters turn them into objects through the meta
// information when asked.
class ClassMapping final : public MappingObject {
 public:
  ClassMapping(KORPdmAutoStateHandle state, int32_t usid, std::shared_ptr<KORPdmMappingDraft> draft)
      : MappingObject(u"VtClassMapping", std::move(state), usid), _draft(std::move(draft)) {
    Register(this, {
        {kGet, u"ClassId", Id::ClassMapping::ClassId, 0, 0, &ClassMapping::GetClassId},
        {kGet, u"VtClass", Id::ClassMapping::VtClass, 0, 0, &ClassMapping::GetVtClass},
        {kPut, u"VtClass", Id::ClassMapping::VtClass, 0, 0, &ClassMapping::PutVtClass},
        {kGet, u"Attribute", Id::ClassMapping::Attribute, 0, 0, &ClassMapping::GetAttribute},
        {kPut, u"Attribute", Id::ClassMapping::Attribute, 0, 0, &ClassMapping::PutAttribute},
        {kGet, u"MaxLength", Id::ClassMapping::MaxLength, 0, 0, &ClassMapping::GetMaxLength},
        {kGet, u"Updatable", Id::ClassMapping::Updatable, 0, 0, &ClassMapping::GetUpdatable},
        {kPut, u"Updatable", Id::ClassMapping::Updatable, 0, 0, &ClassMapping::PutUpdatable},
        {kCall, u"Save", Id::ClassMapping::Save, 0, 0, &ClassMapping::Save},
    });
  }

 private:
  // Gives write access although the method is const, since only the pointer to the draft is const
  // here and not what it points to. The setters and `Save` work on the draft through this
  // reference.
  KORPdmClassMapping& Def() const { return _draft->def; }
  KORVariant GetClassId(const KORDispatchArgs&) { return KORVariant(SHORT(Def().classId)); }
  KORVariant GetVtClass(const KORDispatchArgs&);
  KORVariant PutVtClass(const KORDispatchArgs& args);
  KORVariant GetAttribute(const KORDispatchArgs&);
  KORVariant PutAttribute(const KORDispatchArgs& args);
  KORVariant GetMaxLength(const KORDispatchArgs&) { return KORVariant(SHORT(Def().maxLength)); }
  KORVariant GetUpdatable(const KORDispatchArgs&) { return KORVariant(Def().updatable); }
  KORVariant PutUpdatable(const KORDispatchArgs& args) {
    Def().updatable = args.Bool(0);
    return KORVariant();
  }
  // Returns a status and not a variant, like the `Save` of the other mapping objects, so a failed
  // save reaches the dispatch layer as a `KORPdmStatus`.
  KORPdmStatus Save(const KORDispatchArgs&);

  std::shared_ptr<KORPdmMappingDraft> _draft;
};

// Stands between group and mapping: its draft refers to the group above it, and the mappings
// handed out by `GetMappings` refer back to this same draft. A name or flag set here is therefore
// also what a later save of one of those mappings writes.
class GroupProperty final : public MappingObject {
 public:
  GroupProperty(KORPdmAutoStateHandle state, int32_t usid, std::shared_ptr<KORPdmPropertyDraft> draft)
      : MappingObject(u"VtGroupProperty", std::move(state), usid), _draft(std::move(draft)) {
    Register(this, {
        {kGet, u"Name", Id::GroupProperty::Name, 0, 0, &GroupProperty::GetName},
        {kPut, u"Name", Id::GroupProperty::Name, 0, 0, &GroupProperty::PutName},
        {kGet, u"Type", Id::GroupProperty::Type, 0, 0, &GroupProperty::GetType},
        {kGet, u"Updatable", Id::GroupProperty::Updatable, 0, 0, &GroupProperty::GetUpdatable},
        {kPut, u"Updatable", Id::GroupProperty::Updatable, 0, 0, &GroupProperty::PutUpdatable},
        {kGet, u"Mappings", Id::GroupProperty::Mappings, 0, 0, &GroupProperty::GetMappings},
        {kCall, u"Save", Id::GroupProperty::Save, 0, 0, &GroupProperty::Save},
    });
  }
  // Hands out the shared pointer itself, so that a mapping made by `NewGroupPropertyMapping`
  // belongs to this very property and not to a copy of it.
  const std::shared_ptr<KORPdmPropertyDraft>& Draft() const { return _draft; }

 private:
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(_draft->def.name); }
  KORVariant GetType(const KORDispatchArgs&) { return KORVariant(SHORT(_draft->def.type)); }
  KORVariant GetUpdatable(const KORDispatchArgs&) { return KORVariant(_draft->def.updatable); }
  KORVariant PutName(const KORDispatchArgs& args) {
    _draft->def.name = KORPdmAutoArgText(args, 0);
    return KORVariant();
  }
  KORVariant PutUpdatable(const KORDispatchArgs& args) {
    _draft->def.updatable = args.Bool(0);
    return KORVariant();
  }
  KORVariant GetMappings(const KORDispatchArgs&) {
    auto state = State();
    const int32_t usid = Usid();
    // A local copy of the shared pointer for the function below: it keeps the draft alive for as
    // long as the collection exists, even after this object is released.
    auto draft = _draft;
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(
        u"VtClassesMappings", state, static_cast<int>(draft->def.mappings.size()), [state, usid, draft](int i) {
          // Each request copies the mapping into a new draft, with this property as its parent.
          // Changes made to one mapping object do not show in another object fetched for the same
          // index, so a caller must keep the object it changed and call `Save` on that one.
          auto mapping = std::make_shared<KORPdmMappingDraft>(
              KORPdmMappingDraft{draft, draft->def.mappings[static_cast<size_t>(i)]});
          return KORPdmAutoObjectAnswer(KORPdmAutoMake<ClassMapping>(state, usid, std::move(mapping)));
        }));
  }
  KORPdmStatus Save(const KORDispatchArgs&) {
    // Writes the property and, if it is new, the group above it. The mappings are not written
    // here; each is saved by its own `Save`.
    return SaveInOneGo([this](KORPdmDatabase& database) { return SaveProperty(database, *_draft); });
  }

  std::shared_ptr<KORPdmPropertyDraft> _draft;
};

// Top of the chain of drafts. Properties read from it or newly made under it share its draft, so
// they see the identifier the group gets when it is first saved.
class PropertyGroup final : public MappingObject {
 public:
  PropertyGroup(KORPdmAutoStateHandle state, int32_t usid, std::shared_ptr<KORPdmGroupDraft> draft)
      : MappingObject(u"VtPropertyGroup", std::move(state), usid), _draft(std::move(draft)) {
    Register(this, {
        {kGet, u"Name", Id::PropertyGroup::Name, 0, 0, &PropertyGroup::GetName},
        {kPut, u"Name", Id::PropertyGroup::Name, 0, 0, &PropertyGroup::PutName},
        {kGet, u"Properties", Id::PropertyGroup::Properties, 0, 0, &PropertyGroup::GetProperties},
        {kCall, u"Save", Id::PropertyGroup::Save, 0, 0, &PropertyGroup::Save},
    });
  }
  const std::shared_ptr<KORPdmGroupDraft>& Draft() const { return _draft; }

 private:
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(_draft->def.name); }
  KORVariant PutName(const KORDispatchArgs& args) {
    _draft->def.name = KORPdmAutoArgText(args, 0);
    return KORVariant();
  }
  KORVariant GetProperties(const KORDispatchArgs&) {
    const int32_t usid = Usid();
    auto draft = _draft;
    // The list of properties is copied, but the captured `draft` is the shared one: each
    // `GroupProperty` has a draft of its own for its values and points to this group as its
    // parent.
    return NamedCollection(State(), u"VtGroupProperties", draft->def.properties,
                           [usid, draft](const KORPdmAutoStateHandle& s, const KORPdmGroupProperty& p) {
                             auto property = std::make_shared<KORPdmPropertyDraft>(KORPdmPropertyDraft{draft, p});
                             return KORPdmAutoObjectAnswer(KORPdmAutoMake<GroupProperty>(s, usid, std::move(property)));
                           });
  }
  KORPdmStatus Save(const KORDispatchArgs&) {
    // Works downwards for nothing: only the group is handled, and its properties are left to their
    // own saves, which come back up to `SaveGroup`.
    return SaveInOneGo([this](KORPdmDatabase& database) { return SaveGroup(database, *_draft); });
  }

  std::shared_ptr<KORPdmGroupDraft> _draft;
};

// A read-only level: it offers no setters and no save. It keeps the integration's name beside the
// type because the drafts of the groups below need both to be stored.
class PropertyGroupType final : public SessionBound {
 public:
  PropertyGroupType(KORPdmAutoStateHandle state, int32_t usid, std::string integration, KORPdmPropertyGroupType type)
      : SessionBound(u"VtPropertyGroupType", std::move(state), usid), _integration(std::move(integration)),
        _type(std::move(type)) {
    Register(this, {
        {kGet, u"Name", Id::PropertyGroupType::Name, 0, 0, &PropertyGroupType::GetName},
        {kGet, u"Groups", Id::PropertyGroupType::Groups, 0, 0, &PropertyGroupType::GetGroups},
    });
  }
  // Together with `Name()` this gives `NewPropertyGroup` the place where a new group is to be
  // added.
  const std::string& Integration() const { return _integration; }
  const std::string& Name() const { return _type.name; }

 private:
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(_type.name); }
  KORVariant GetGroups(const KORDispatchArgs&) {
    const int32_t usid = Usid();
    return NamedCollection(State(), u"VtPropertyGroups", _type.groups,
                           [usid, integration = _integration, typeName = _type.name](const KORPdmAutoStateHandle& s,
                                                                                    const KORPdmPropertyGroup& g) {
                             // The group definition `g` is copied into a fresh draft for each
                             // request. Two objects fetched for the same group therefore do not
                             // share their changes; only what is made from one of them does.
                             auto draft = std::make_shared<KORPdmGroupDraft>(KORPdmGroupDraft{integration, typeName, g});
                             return KORPdmAutoObjectAnswer(KORPdmAutoMake<PropertyGroup>(s, usid, std::move(draft)));
                           });
  }
  std::string _integration;
  KORPdmPropertyGroupType _type;
};

KORVariant ClassMapping::GetVtClass(const KORDispatchArgs&) {
  // A new mapping has no class yet, and an identifier may be unknown to the meta information. Both
  // end here with an empty answer, so the `Class` made below is one whose definition was found.
  if (!Meta().Class(Def().classId)) return KORVariant();
  return KORPdmAutoObjectAnswer(KORPdmAutoMake<Class>(State(), Usid(), Def().classId));
}

KORVariant ClassMapping::PutVtClass(const KORDispatchArgs& args) {
  // Turns the dispatch pointer back into the native object, as the identifier cannot be read from
  // a foreign one. Anything that is not a `Class` of this code is refused as a type mismatch,
  // before the draft is touched.
  const Class* vtClass = KORPdmAutoNativeOf<Class>(args.Dispatch(0).Get());
  if (!vtClass) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"VtClass takes a class of this client");
  // Only the identifier changes; the attribute name stays as it was and is from now on looked up
  // in the new class. If that class has no attribute of this name, `GetAttribute` answers empty
  // until another attribute is set.
  Def().classId = vtClass->ClassId();
  return KORVariant();
}

KORVariant ClassMapping::GetAttribute(const KORDispatchArgs&) {
  // The attribute is found by class and name together, so the answer depends on both halves of the
  // mapping. Before either is set to something known, the result is an empty variant.
  std::optional<KORPdmAttributeDef> attribute = Meta().Attribute(Def().classId, Def().attribute);
  if (!attribute) return KORVariant();
  return KORPdmAutoObjectAnswer(KORPdmAutoMake<ClassAttribute>(State(), std::move(*attribute)));
}

KORVariant ClassMapping::PutAttribute(const KORDispatchArgs& args) {
  const ClassAttribute* attribute = KORPdmAutoNativeOf<ClassAttribute>(args.Dispatch(0).Get());
  if (!attribute) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"Attribute takes a class attribute of this client");
  // Keeps the name alone. It is read against the class set in the mapping, whichever class the
  // given attribute object came from, so class and attribute have to be set to match.
  Def().attribute = attribute->Def().name;
  return KORVariant();
}

KORPdmStatus ClassMapping::Save(const KORDispatchArgs&) {
  return SaveInOneGo([this](KORPdmDatabase& database) {
    // The group property's own changes (its flag) go with the mapping's, in the same transaction.
    if (auto status = SaveProperty(database, *_draft->property); !status) return status;
    // The identifier decides between changing and adding, as for properties. A mapping read from
    // the definition carries one and is updated; one made by `NewGroupPropertyMapping` has none
    // and is added under the property just saved.
    if (Def().id != 0) return database.SetClassMapping(Def());
    return database.AddClassMapping(_draft->property->def.id, Def(), Def().id);
  });
}

// Holds just the name of the integration and looks the rest up on each call. From here the path
// goes down through group types, groups and properties to the class mappings.
class SpecificIntegrationStore final : public SessionBound {
 public:
  SpecificIntegrationStore(KORPdmAutoStateHandle state, int32_t usid, std::string name)
      : SessionBound(u"VtSpecificIntegrationStore", std::move(state), usid), _name(std::move(name)) {
    Register(this, {
        {kGet, u"Name", Id::SpecificIntegrationStore::Name, 0, 0, &SpecificIntegrationStore::GetName},
        {kGet, u"CadFileTypes", Id::SpecificIntegrationStore::CadFileTypes, 0, 0,
         &SpecificIntegrationStore::GetCadFileTypes},
        {kCall, u"ManagedClasses", Id::SpecificIntegrationStore::ManagedClasses, 1, 1,
         &SpecificIntegrationStore::ManagedClasses},
        {kGet, u"PropertyGroupTypes", Id::SpecificIntegrationStore::PropertyGroupTypes, 0, 0,
         &SpecificIntegrationStore::GetPropertyGroupTypes},
        {kGet, u"IntegrationName", Id::SpecificIntegrationStore::IntegrationName, 0, 0,
         &SpecificIntegrationStore::GetIntegrationName},
    });
  }

 private:
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(_name); }
  KORVariant GetCadFileTypes(const KORDispatchArgs&) {
    // File types are complete in themselves, so the function captures nothing and each
    // `CadFileType` gets only the state and its copy.
    return NamedCollection(State(), u"VtCadFileTypes", Integration().fileTypes,
                           [](const KORPdmAutoStateHandle& s, const KORPdmCadFileType& t) {
                             return KORPdmAutoObjectAnswer(KORPdmAutoMake<CadFileType>(s, t));
                           });
  }
  // (integration behaviour): the class identifiers, as a list of numbers.
  KORVariant ManagedClasses(const KORDispatchArgs& args) {
    // The items are plain numbers, not `Class` objects, and are supplied by index only. The
    // integration is not looked up through `Integration()` here, so this method does not raise
    // that function's error itself.
    std::vector<int16_t> ids = Meta().ManagedClasses(_name, KORPdmAutoArgText(args, 0));
    auto state = State();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(
        u"VtManagedClasses", state, static_cast<int>(ids.size()),
        [ids](int i) { return KORVariant(SHORT(ids[static_cast<size_t>(i)])); }));
  }
  KORVariant GetPropertyGroupTypes(const KORDispatchArgs&) {
    return NamedCollection(State(), u"VtPropertyGroupTypes", Integration().groupTypes,
                           [usid = Usid(), name = _name](const KORPdmAutoStateHandle& s, const KORPdmPropertyGroupType& t) {
                             return KORPdmAutoObjectAnswer(KORPdmAutoMake<PropertyGroupType>(s, usid, name, t));
                           });
  }
  // The application name of the integration, as the database registers it.
  KORVariant GetIntegrationName(const KORDispatchArgs&) { return KORPdmAutoText(Integration().name); }
  const KORPdmIntegration& Integration() const {
    // Looked up again on each call, as the object keeps only the name. `IntegrationStore` checks
    // the name before making the object, so the error here concerns an integration that has gone
    // since then.
    const KORPdmIntegration* integration = Meta().Integration(_name);
    if (!integration) throw KORPdmError("no integration " + _name);
    return *integration;
  }
  std::string _name;
};

// The way into the mapping definition, both for reading and for making new objects. New objects
// are built from the top down, each call taking the parent object it belongs under; nothing is
// written until `Save` is called on one of them.
class IntegrationStore final : public SessionBound {
 public:
  IntegrationStore(KORPdmAutoStateHandle state, int32_t usid)
      : SessionBound(u"VtIntegrationStore", std::move(state), usid) {
    Register(this, {
        {kCall, u"IntegrationRegistered", Id::IntegrationStore::IntegrationRegistered, 1, 1,
         &IntegrationStore::IntegrationRegistered},
        {kCall, u"SpecificIntegrationStore", Id::IntegrationStore::SpecificIntegrationStore, 1, 1,
         &IntegrationStore::SpecificIntegrationStore},
        {kCall, u"NewPropertyGroup", Id::IntegrationStore::NewPropertyGroup, 1, 1, &IntegrationStore::NewPropertyGroup},
        {kCall, u"NewGroupProperty", Id::IntegrationStore::NewGroupProperty, 1, 1, &IntegrationStore::NewGroupProperty},
        {kCall, u"NewGroupPropertyMapping", Id::IntegrationStore::NewGroupPropertyMapping, 1, 1,
         &IntegrationStore::NewGroupPropertyMapping},
    });
  }

 private:
  KORVariant IntegrationRegistered(const KORDispatchArgs& args) {
    const KORPdmIntegration* integration = Meta().Integration(KORPdmAutoArgText(args, 0));
    // Answers with the number 1 or 0, not with a boolean. An unknown integration and a known one
    // that is not registered both give 0; the null test has to come first, as the flag is read
    // through the pointer.
    return KORVariant(SHORT(integration && integration->registered ? 1 : 0));
  }
  KORVariant SpecificIntegrationStore(const KORDispatchArgs& args) {
    const std::string name = KORPdmAutoArgText(args, 0);
    if (!Meta().Integration(name)) return KORVariant();
    // The leading `::` is needed: inside this class the plain name means the method, which hides
    // the class of the same name.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<::SpecificIntegrationStore>(State(), Usid(), name));
  }
  // New, unsaved objects of the mapping definition, each under the object given.
  KORVariant NewPropertyGroup(const KORDispatchArgs& args) {
    const auto* type = KORPdmAutoNativeOf<PropertyGroupType>(args.Dispatch(0).Get());
    if (!type) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"NewPropertyGroup takes a property group type");
    // The definition starts out empty, and an identifier of zero is what `SaveGroup` takes as not
    // yet stored. The caller still has to set a name and call `Save`, on the group or on something
    // under it.
    auto draft = std::make_shared<KORPdmGroupDraft>(KORPdmGroupDraft{type->Integration(), type->Name(), {}});
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<PropertyGroup>(State(), Usid(), std::move(draft)));
  }
  KORVariant NewGroupProperty(const KORDispatchArgs& args) {
    const auto* group = KORPdmAutoNativeOf<PropertyGroup>(args.Dispatch(0).Get());
    if (!group) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"NewGroupProperty takes a property group");
    // Shares the group's draft instead of copying it, so a new group is stored once, however many
    // new properties are made under this object. The group need not be saved beforehand: saving
    // the property does it.
    auto draft = std::make_shared<KORPdmPropertyDraft>(KORPdmPropertyDraft{group->Draft(), {}});
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<GroupProperty>(State(), Usid(), std::move(draft)));
  }
  KORVariant NewGroupPropertyMapping(const KORDispatchArgs& args) {
    const auto* property = KORPdmAutoNativeOf<GroupProperty>(args.Dispatch(0).Get());
    if (!property) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"NewGroupPropertyMapping takes a group property");
    // Takes the property's draft as parent, saved or not. Class and attribute start out unset and
    // are given through `VtClass` and `Attribute` before the mapping is saved.
    auto draft = std::make_shared<KORPdmMappingDraft>(KORPdmMappingDraft{property->Draft(), {}});
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<ClassMapping>(State(), Usid(), std::move(draft)));
  }
};

}  // namespace

// The classes above are local to this source, so the functions from here on are how other code
// obtains them. They return the plain dispatch interface, which keeps the concrete types out of
// sight.
KORComPtr<IDispatch> KORPdmMakeIntegrationStore(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<IntegrationStore>(state, usid);
}
KORComPtr<IDispatch> KORPdmMakeOperation(const KORPdmAutoStateHandle& state, const KORPdmOperationDef& operation) {
  return KORPdmAutoMake<Operation>(state, operation);
}
// Makes the handle without asking whether the class exists; an unknown identifier leads to an
// error only when the definition is read.
KORComPtr<IDispatch> KORPdmMakeClass(const KORPdmAutoStateHandle& state, int32_t usid, int16_t classId) {
  return KORPdmAutoMake<Class>(state, usid, classId);
}
KORComPtr<IDispatch> KORPdmMakeMetaInfo(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<MetaInfo>(state, usid);
}

int16_t KORPdmAutoClassIdArg(const KORDispatchArgs& args, std::size_t i) {
  // The order matters: the size is tested first, so that nothing is asked about a position beyond
  // the list. With one argument and `i` = 1, the test 1 <= 1 holds and the answer is 0 at once. A
  // blank argument and a null object are then treated in the same way.
  if (args.size() <= i || args.IsMissing(i) || !args.Dispatch(i)) return 0;
  const Class* vtClass = KORPdmAutoNativeOf<Class>(args.Dispatch(i).Get());
  // An object that is not a `Class` also gives 0, without an error, unlike in `PutVtClass`. Zero
  // thus stands for "no class given" in all these cases, and the caller cannot tell them apart.
  return vtClass ? vtClass->ClassId() : int16_t{0};
}
