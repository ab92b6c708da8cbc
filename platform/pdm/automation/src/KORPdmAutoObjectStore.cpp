// The object store and its objects, object collections, behaviours, simple queries and query definitions.
#include <algorithm>
#include <sstream>

#include "KORPdmAutoObject.h"
#include "KORPdmTrace.h"
#include "KORVtDispIds.h"

namespace {

namespace Id = KORVtDispId;

// What an object wrapper knows of its PDM object: identity, the attributes asked for, those read, and the
// values written but not yet updated.
struct ObjectData {
  // Most calls pass this to the store as the key of the object. An objectId of 0 marks an object
  // made by NewObject that has not been given its identity yet.
  KORPdmObjectRef ref;
  // AddAttributes keeps these free of duplicates. They survive a read and a change of ObjectId, so
  // the next Retrieve asks for the same names again.
  std::vector<std::string> asked;
  // Wins over `asked`: once it is true, a read passes the store an empty name list, which stands
  // for all attributes.
  bool all = false;
  // What Data shows. SetValue writes here as well as into `changes`, so a script sees its own
  // value before the PDM has it.
  KORPdmRecord data;
  // What the next Update sends, and nothing else is sent. It is emptied after a successful write,
  // after a successful read and when ObjectId is set.
  KORPdmRecord changes;
};

// A behaviour: how the PDM carries out a write or a deletion. Scripts run unless switched off.
struct BehaviorData {
  // Decides the wording of the trace note written for an update or a deletion; see TraceScripts.
  bool invokeScripts = true;
  int16_t confirmOperations = 0;
  int16_t confirmAttachedFileDeletion = 0;
  // DeleteEx hands this to the store as a yes or no: 0 deletes without the link check, any other
  // number asks for it.
  int16_t checkLinksOnDelete = 0;
  int16_t checkAttachedFileChanged = 0;
};

// A settings object that a script fills in and passes to UpdateEx or DeleteEx, where BehaviorArg
// takes a copy of its data. Its properties are bound to the fields of `_data` by address, so the
// data has to live as long as the object and must not move.
class Behavior final : public KORPdmAutoObject {
 public:
  Behavior(KORPdmAutoStateHandle state, BehaviorData data) : KORPdmAutoObject(u"VtBehavior", std::move(state)), _data(data) {
    Register(this, {
        {kCall, u"Clone", Id::Behavior::Clone, 0, 0, &Behavior::Clone},
    });
    // Exactly one of the two pointers is given: the last for a bool setting, the one before it for
    // a 16-bit number. Flag decides by that which type the property has.
    Flag(u"InvokeScripts", Id::Behavior::InvokeScripts, nullptr, &_data.invokeScripts);
    Flag(u"ConfirmOperations", Id::Behavior::ConfirmOperations, &_data.confirmOperations, nullptr);
    Flag(u"ConfirmAttachedFileDeletion", Id::Behavior::ConfirmAttachedFileDeletion, &_data.confirmAttachedFileDeletion, nullptr);
    Flag(u"CheckLinksOnDelete", Id::Behavior::CheckLinksOnDelete, &_data.checkLinksOnDelete, nullptr);
    Flag(u"CheckAttachedFileChanged", Id::Behavior::CheckAttachedFileChanged, &_data.checkAttachedFileChanged, nullptr);
  }
  // Lets BehaviorArg read the settings straight from the native object instead of going through
  // its properties.
  const BehaviorData& Data() const { return _data; }

 private:
  // The clone is built through the constructor from the data alone, so that its properties are
  // bound to its own `_data`. Copying the registered getters and setters would leave them pointing
  // at this object's fields.
  KORVariant Clone(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmAutoMake<Behavior>(State(), _data)); }

  // A setting readable and writable as a property; `number` or `yes` is where it lies.
  void Flag(std::u16string name, DISPID id, int16_t* number, bool* yes) {
    // The two pointers are captured by value and the fields are read at each call, so the getter
    // shows the latest setting. A null `number` means that the setting is the bool behind `yes`.
    Getter(name, id, [number, yes](const KORDispatchArgs&) {
      return number ? KORVariant(SHORT(*number)) : KORVariant(*yes);
    });
    // Registered under the same name and dispatch id as the getter, which makes the two one
    // property to a script.
    Setter(name, id, [number, yes](const KORDispatchArgs& args) {
      if (number) *number = args.Short(0);
      else *yes = args.Bool(0);
      // A put has nothing to return, but the handler's type wants a variant, so it gives an empty
      // one.
      return KORVariant();
    });
  }
  BehaviorData _data;
};

// A note on an object, as it was when read.
class Note final : public KORPdmAutoObject {
 public:
  // The note is moved in and has no setters. A script that wants to see later notes has to ask the
  // object for Notes again.
  Note(KORPdmAutoStateHandle state, KORPdmNote note) : KORPdmAutoObject(u"VtNote", std::move(state)), _note(std::move(note)) {
    Register(this, {
        {kGet, u"Kind", Id::Note::Kind, 0, 0, &Note::GetKind},
        {kGet, u"Text", Id::Note::Text, 0, 0, &Note::GetText},
        {kGet, u"Author", Id::Note::Author, 0, 0, &Note::GetAuthor},
        {kGet, u"Date", Id::Note::Date, 0, 0, &Note::GetDate},
    });
  }

 private:
  KORVariant GetKind(const KORDispatchArgs&) { return KORVariant(SHORT(_note.kind)); }
  KORVariant GetText(const KORDispatchArgs&) { return KORPdmAutoText(_note.text); }
  KORVariant GetAuthor(const KORDispatchArgs&) { return KORPdmAutoText(_note.author); }
  // Goes through KORPdmValue so that a note's date takes the same conversion to a variant as a
  // value of the PDM.
  KORVariant GetDate(const KORDispatchArgs&) { return KORPdmAutoFromValue(KORPdmValue(_note.date)); }

  KORPdmNote _note;
};

class Object;

// The objects of a collection with the data read for each.
class Objects final : public KORPdmAutoObject {
 public:
  // The bodies of this class follow after Object, because GetItem and Add need Object to be
  // complete, while Object itself makes Objects in Collection.
  Objects(KORPdmAutoStateHandle state, int32_t usid, std::vector<ObjectData> items);
  // Public because KORPdmAutoObjectsArg reads the identities from it directly. Each entry is a
  // copy of an object's data, not a link to a living wrapper.
  std::vector<ObjectData> items;

 private:
  KORVariant GetCount(const KORDispatchArgs&);
  KORVariant GetItem(const KORDispatchArgs& args);
  KORVariant Add(const KORDispatchArgs& args);
  KORVariant GetData(const KORDispatchArgs&);

  // The key to the session. The wrappers keep this number and not a session pointer, and look the
  // session up in the shared state when they need it.
  int32_t _usid;
};

// One PDM object as a script sees it. The usual path is to name attributes with AddAttributes or
// AddAllAttributes, read them with Retrieve, look at them through Data, change them with SetValue
// and send the changes with Update. Reads and writes meet in Read and Write; the calls that yield
// several objects end in Collection.
class Object final : public KORPdmAutoObject {
 public:
  Object(KORPdmAutoStateHandle state, int32_t usid, ObjectData data)
      : KORPdmAutoObject(u"VtObject", std::move(state)), _usid(usid), _data(std::move(data)) {
    Register(this, {
        {kGet, u"ClassId", Id::Object::ClassId, 0, 0, &Object::GetClassId},
        {kGet, u"ObjectId", Id::Object::ObjectId, 0, 0, &Object::GetObjectId},
        {kPut, u"ObjectId", Id::Object::ObjectId, 0, 0, &Object::PutObjectId},
        {kGet, u"VtClass", Id::Object::VtClass, 0, 0, &Object::GetVtClass},
        {kCall, u"AddAllAttributes", Id::Object::AddAllAttributes, 0, 0, &Object::AddAllAttributes},
        {kCall, u"AddAttributes", Id::Object::AddAttributes, 1, 1, &Object::AddAttributes},
        {kCall, u"Retrieve", Id::Object::Retrieve, 0, 0, &Object::Retrieve},
        {kCall, u"RetrieveAttributes", Id::Object::RetrieveAttributes, 0, 0, &Object::RetrieveAttributes},
        {kGet, u"Data", Id::Object::Data, 0, 0, &Object::GetData},
        {kCall, u"SetValue", Id::Object::SetValue, 2, 2, &Object::SetValue},
        {kCall, u"Update", Id::Object::Update, 0, 0, &Object::Update},
        {kCall, u"UpdateEx", Id::Object::UpdateEx, 1, 1, &Object::UpdateEx},
        {kCall, u"Clone", Id::Object::Clone, 0, 0, &Object::Clone},
        {kCall, u"RetrieveLastRevisionObject", Id::Object::RetrieveLastRevisionObject, 0, 1,
         &Object::RetrieveLastRevisionObject},
        {kCall, u"RetrieveAllRevisions", Id::Object::RetrieveAllRevisions, 0, 1, &Object::RetrieveAllRevisions},
        {kCall, u"RetrieveChildrenAndLinks", Id::Object::RetrieveChildrenAndLinks, 0, 1,
         &Object::RetrieveChildrenAndLinks},
        {kCall, u"RetrieveRelations", Id::Object::RetrieveRelations, 1, 1, &Object::RetrieveRelations},
        {kCall, u"CommonFileObjects", Id::Object::CommonFileObjects, 0, 2, &Object::CommonFileObjects},
        {kCall, u"DeleteEx", Id::Object::DeleteEx, 0, 1, &Object::DeleteEx},
        {kGet, u"Notes", Id::Object::Notes, 0, 0, &Object::GetNotes},
        {kCall, u"AddNote", Id::Object::AddNote, 2, 2, &Object::AddNote},
    });
  }

  // Gives a reference into this wrapper, so a caller that keeps the data has to copy it, as
  // Objects::Add does.
  const ObjectData& DataOf() const { return _data; }

 private:
  KORVariant GetClassId(const KORDispatchArgs&) { return KORVariant(SHORT(_data.ref.classId)); }
  KORVariant GetObjectId(const KORDispatchArgs&) { return KORVariant(LONG(_data.ref.objectId)); }
  // A new identity forgets what was read of the old one.
  KORVariant PutObjectId(const KORDispatchArgs& args) {
    // The class id, the attributes asked for and the all flag stay. A script can therefore set up
    // one object and step it through many ids, calling Retrieve after each.
    _data.ref.objectId = args.Long(0);
    _data.data = KORPdmRecord();
    // Values set for the old identity must go too, or the next Update would write them to the new
    // object.
    _data.changes = KORPdmRecord();
    return KORVariant();
  }
  KORVariant GetVtClass(const KORDispatchArgs&) {
    // A class that the meta information does not know gives an empty variant and not an error.
    if (!Core().Database().MetaInfo().Class(_data.ref.classId)) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmMakeClass(State(), _usid, _data.ref.classId));
  }
  KORVariant AddAllAttributes(const KORDispatchArgs&) {
    // Nothing is read yet; this takes effect at the next Retrieve.
    _data.all = true;
    return KORVariant();
  }
  // (names): one name, or several each followed by ";". A name the class lacks is refused.
  KORPdmStatus AddAttributes(const KORDispatchArgs& args) {
    // Splits at the semicolon, so "A;B;" gives A and B, and "A" alone gives A. Blanks around a
    // name are kept and belong to it.
    std::stringstream names(KORPdmAutoArgText(args, 0));
    // The names are gathered here first and join `asked` after the whole text has passed. With
    // "A;X" and no attribute X in the class, the call fails and A is not added either.
    std::vector<std::string> added;
    for (std::string name; std::getline(names, name, ';');) {
      // Two semicolons in a row leave an empty piece, which is skipped and not refused.
      if (name.empty()) continue;
      // The two identity names are let through even when the class's meta information does not
      // list them.
      if (!Core().Database().MetaInfo().Attribute(_data.ref.classId, name) && name != "OBJECT_ID" && name != "CLASS_ID")
        return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "the class has no attribute " + name);
      added.push_back(name);
    }
    // `asked` grows during this loop, so a name given twice in one call is added once, just like a
    // name left from an earlier call.
    for (auto& name : added)
      if (std::find(_data.asked.begin(), _data.asked.end(), name) == _data.asked.end()) _data.asked.push_back(name);
    return KORPdmStatus::Ok();
  }
  // Retrieve and RetrieveAttributes do the same read; what they fetch depends on the names asked
  // for before.
  KORPdmStatus Retrieve(const KORDispatchArgs&) { return Read(); }
  KORPdmStatus RetrieveAttributes(const KORDispatchArgs&) { return Read(); }
  KORVariant GetData(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmMakeRecord(State(), _data.data)); }
  // (name, value): kept until Update or UpdateEx writes it.
  KORPdmStatus SetValue(const KORDispatchArgs& args) {
    const std::string name = KORPdmAutoArgText(args, 0);
    // The definition gives both the type that the value is stored with and the name it is filed
    // under, so `changes` and `data` use the definition's name and not the script's text.
    auto def = Core().Database().MetaInfo().Attribute(_data.ref.classId, name);
    if (!def) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "the class has no attribute " + name);
    const KORPdmValue value = KORPdmAutoToValue(args[1]);
    // The pending changes come first: if the value is refused here, the shown data stays as it was
    // and the script gets the status.
    if (auto status = _data.changes.SetValue(def->name, value, def->type); !status) return status;
    return _data.data.SetValue(def->name, value, def->type);
  }
  // Writes with the default settings, that is with scripts on and the number settings at 0.
  KORPdmStatus Update(const KORDispatchArgs&) { return Write(BehaviorData()); }
  KORPdmStatus UpdateEx(const KORDispatchArgs& args) { return Write(BehaviorArg(args, 0)); }
  KORVariant Clone(const KORDispatchArgs&) {
    // The copy takes the pending changes along. After that the two are independent: an Update on
    // one neither sends nor clears what the other holds.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Object>(State(), _usid, _data));
  }
  // (mode): the latest revision of the object's family, with all its attributes read.
  KORVariant RetrieveLastRevisionObject(const KORDispatchArgs&) {
    KORPdmObjectRef last;
    // When no last revision comes back, the script gets an empty variant. A failed read of a
    // revision that was found is raised as an error instead.
    if (!Core().ObjectStore().LastRevision(_data.ref, last)) return KORVariant();
    // The all flag is set to match the full read below, so a later Retrieve on the new object
    // reads all attributes again.
    ObjectData data{last, {}, true, {}, {}};
    if (auto status = Core().ObjectStore().GetAttributes(last, {}, data.data); !status) throw KORPdmError(status.Message());
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Object>(State(), _usid, std::move(data)));
  }
  // (attributes, optional): every revision, oldest first, with those attributes read.
  KORVariant RetrieveAllRevisions(const KORDispatchArgs&) {
    std::vector<KORPdmObjectRef> refs;
    if (!Core().ObjectStore().AllRevisions(_data.ref, refs)) return KORVariant();
    return Collection(refs, {});
  }
  // (record list): the children as objects; the list gets one row per link.
  KORVariant RetrieveChildrenAndLinks(const KORDispatchArgs& args) {
    std::vector<KORPdmLink> links;
    if (!Core().ObjectStore().GetLinks(_data.ref, {}, links)) return KORVariant();
    std::vector<KORPdmObjectRef> children;
    // One child per link and in link order, without removing duplicates. The row at index i of the
    // filled list therefore belongs to the object at index i of the collection; a child linked
    // twice is there twice.
    for (const auto& link : links) children.push_back(link.child);
    // The list may be left out, be marked missing or be a null object, and the children are then
    // returned without it. The argument count is tested first so that the later tests do not look
    // past the end.
    if (args.size() > 0 && !args.IsMissing(0) && args.Dispatch(0)) FillLinks(KORPdmAutoRecordListArg(args, 0), links);
    return Collection(children, {});
  }
  KORVariant RetrieveRelations(const KORDispatchArgs& args) { return Relations(args); }
  // (record list, latest only): the other documents kept in the object's file.
  KORVariant CommonFileObjects(const KORDispatchArgs&) {
    std::vector<KORPdmObjectRef> refs;
    if (!Core().ObjectStore().CommonFileObjects(_data.ref, refs)) return KORVariant();
    return Collection(refs, {});
  }
  KORPdmStatus DeleteEx(const KORDispatchArgs& args) {
    // Without an argument the defaults apply, so the link check is off unless a behaviour asks for
    // it.
    const BehaviorData behavior = args.size() > 0 && !args.IsMissing(0) ? BehaviorArg(args, 0) : BehaviorData();
    // Traced before the store is called, so the note is there even when the deletion fails.
    TraceScripts("DeleteEx", behavior);
    return Core().ObjectStore().DeleteObject(_data.ref, behavior.checkLinksOnDelete != 0);
  }

  // The object's notes as the PDM holds them now, oldest first.
  KORVariant GetNotes(const KORDispatchArgs&) {
    // Read from the store at each call. A failure is thrown, since a handler that returns a
    // variant has no status to hand back.
    std::vector<KORPdmNote> notes;
    if (auto status = Core().ObjectStore().Notes(_data.ref, notes); !status) throw KORPdmError(status.Message());
    // The state is copied to a local so that the function below can own it. Capturing this object
    // instead would tie the collection to a wrapper that may be released first.
    auto state = State();
    const int count = static_cast<int>(notes.size());
    // The collection owns a copy of the notes and makes a Note wrapper when an item is asked for.
    // Notes added later do not appear in it.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(u"VtNotes", state, count, [state, notes](int i) {
      return KORPdmAutoObjectAnswer(KORPdmAutoMake<Note>(state, notes[static_cast<size_t>(i)]));
    }));
  }
  // (kind, text): a new note on the object, by the session's user.
  KORPdmStatus AddNote(const KORDispatchArgs& args) {
    KORPdmNote note;
    return Core().ObjectStore().AddNote(_data.ref, args.Short(0), KORPdmAutoArgText(args, 1), note);
  }

  // Looks the session up at each call, so no reference to it is kept between two calls of a
  // script.
  KORPdmSession& Core() const { return State()->Session(_usid); }

  // Has three cases: with the all flag the empty list goes to the store and reads everything; with
  // names asked for it reads those; with neither it reads the identity. The last case needs its
  // own names, because an empty list would read everything.
  KORPdmStatus Read() {
    std::vector<std::string> names = _data.all ? std::vector<std::string>() : _data.asked;
    if (!_data.all && names.empty()) names = {"OBJECT_ID", "CLASS_ID"};
    // The store fills a local record, so a failed read leaves the shown data and the pending
    // changes as they were.
    KORPdmRecord record;
    if (auto status = Core().ObjectStore().GetAttributes(_data.ref, names, record); !status) return status;
    _data.data = std::move(record);
    // A successful read drops values that were set but not updated. A script has to call Update
    // before Retrieve if it wants to keep them.
    _data.changes = KORPdmRecord();
    return KORPdmStatus::Ok();
  }
  KORPdmStatus Write(const BehaviorData& behavior) {
    // With nothing set since the last write or read, this succeeds without calling the store and
    // without a trace note.
    if (_data.changes.HeaderCount() == 0) return KORPdmStatus::Ok();
    TraceScripts("Update", behavior);
    // On failure the changes are kept, so the script can correct a value and call Update again.
    if (auto status = Core().ObjectStore().SetAttributes(_data.ref, _data.changes); !status) return status;
    // Cleared so that a second Update does not send the same values again. `data` needs no change,
    // as SetValue has put the values there already.
    _data.changes = KORPdmRecord();
    return KORPdmStatus::Ok();
  }
  // The store runs no scripts of its own; whether they were asked for is what a write leaves behind.
  void TraceScripts(const char* operation, const BehaviorData& behavior) const {
    // For class 12, object 345 and the default behaviour an update leaves "Update of object
    // 12/345: scripts on".
    KORPdmAutoTraceNote(std::string(operation) + " of object " + std::to_string(_data.ref.classId) + "/" +
                    std::to_string(_data.ref.objectId) + (behavior.invokeScripts ? ": scripts on" : ": scripts off"));
  }
  // Reads the settings from the native object behind argument i. An object of another kind is
  // refused with the argument's index, so the script's error names the argument at fault. The data
  // is returned as a copy, which later changes to the behaviour do not reach.
  static BehaviorData BehaviorArg(const KORDispatchArgs& args, std::size_t i) {
    Behavior* behavior = KORPdmAutoNativeOf<Behavior>(args.Dispatch(i).Get());
    if (!behavior) throw KORDispatchArgumentError{i, DISP_E_TYPEMISMATCH};
    return behavior->Data();
  }
  static void FillLinks(KORPdmRecordList& list, const std::vector<KORPdmLink>& links) {
    // The list belongs to the caller, and the rows it held before are lost.
    list.Clear();
    (void)list.AddHeader("LINK_ID", 4, KORPdmType::Integer);
    (void)list.AddHeader("CLASS_ID", 2, KORPdmType::SmallInt);
    (void)list.AddHeader("OBJECT_ID", 4, KORPdmType::Integer);
    (void)list.AddHeader("BEHAVIOR", 257, KORPdmType::Text);
    (void)list.AddHeader("QUANTITY", 4, KORPdmType::Integer);
    for (const auto& link : links) {
      // Taken once before the first value is set: setting a value at the index just past the end
      // begins the row, and the later calls must use the same index. Three links fill rows 0, 1
      // and 2.
      const int row = list.RecordCount();
      (void)list.SetValueAsInteger(row, "LINK_ID", link.id);
      (void)list.SetValueAsSmallInt(row, "CLASS_ID", link.child.classId);
      (void)list.SetValueAsInteger(row, "OBJECT_ID", link.child.objectId);
      (void)list.SetValueAsString(row, "BEHAVIOR", link.behavior);
      (void)list.SetValueAsInteger(row, "QUANTITY", link.quantity);
    }
  }
  // The objects, each with the named attributes read (identity only when none are named).
  KORVariant Collection(const std::vector<KORPdmObjectRef>& refs, const std::vector<std::string>& names) const {
    std::vector<ObjectData> items;
    // One store object serves all the reads of the loop.
    KORPdmObjectStore store = Core().ObjectStore();
    for (const auto& ref : refs) {
      // The names are stored as the attributes asked for, so Retrieve on an item reads the same
      // ones again. The result of the read below is ignored: an object that cannot be read keeps
      // its place with its identity, and the collection has as many items as there are references.
      ObjectData item{ref, names, false, {}, {}};
      (void)store.GetAttributes(ref, names.empty() ? std::vector<std::string>{"OBJECT_ID", "CLASS_ID"} : names, item.data);
      items.push_back(std::move(item));
    }
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Objects>(State(), _usid, std::move(items)));
  }
  // Defined further down, because its body needs the complete QueryDefinition class.
  KORVariant Relations(const KORDispatchArgs& args) const;

  int32_t _usid;
  ObjectData _data;
};

// The parameter is called `list` to keep it apart from the member `items`, which it is moved into.
Objects::Objects(KORPdmAutoStateHandle state, int32_t usid, std::vector<ObjectData> list)
    : KORPdmAutoObject(u"VtObjects", std::move(state)), items(std::move(list)), _usid(usid) {
  Register(this, {
      {kGet, u"Count", Id::Objects::Count, 0, 0, &Objects::GetCount},
      {kGet, u"Item", Id::Objects::Item, 1, 1, &Objects::GetItem},
      {kCall, u"Add", Id::Objects::Add, 1, 1, &Objects::Add},
      {kGet, u"Data", Id::Objects::Data, 0, 0, &Objects::GetData},
  });
}

KORVariant Objects::GetCount(const KORDispatchArgs&) { return KORVariant(LONG(items.size())); }

KORVariant Objects::GetItem(const KORDispatchArgs& args) {
  const LONG index = args.Long(0);
  // Indexes start at 0: with three items 0 to 2 are valid, and -1 and 3 are refused. The size is
  // cast to LONG so that the comparison is signed.
  if (index < 0 || index >= LONG(items.size())) throw KORAutomationError(DISP_E_BADINDEX, u"no object at that index");
  // Makes a new wrapper on a copy of the entry each time. Setting a value or reading again through
  // it does not change the collection, and asking twice for the same index gives two independent
  // objects.
  return KORPdmAutoObjectAnswer(KORPdmAutoMake<Object>(State(), _usid, items[static_cast<size_t>(index)]));
}

KORVariant Objects::Add(const KORDispatchArgs& args) {
  Object* object = KORPdmAutoNativeOf<Object>(args.Dispatch(0).Get());
  // A null pointer here means that the argument is no Object of this library, and the error names
  // argument 0.
  if (!object) throw KORDispatchArgumentError{0, DISP_E_TYPEMISMATCH};
  // Copies the object as it is now, with its read values and pending changes. What is done to the
  // object later does not reach the collection, and adding it twice gives two entries.
  items.push_back(object->DataOf());
  return KORVariant();
}

// One row per object: its CLASS_ID and OBJECT_ID and the attributes read of it.
KORVariant Objects::GetData(const KORDispatchArgs&) {
  KORPdmRecordList list;
  (void)list.AddHeader("CLASS_ID", 2, KORPdmType::SmallInt);
  (void)list.AddHeader("OBJECT_ID", 4, KORPdmType::Integer);
  for (const auto& item : items) {
    // Copying adds the record's values as a new row of the list. One failure ends the call, so a
    // script does not get a list with rows left out.
    if (auto status = list.CopyRecord(item.data); !status) throw KORPdmError(status.Message());
    // The row just added. The identity is set after the copy, so the entry's own reference wins
    // over ids in the record and is present even when they were not read.
    const int row = list.RecordCount() - 1;
    (void)list.SetValueAsSmallInt(row, "CLASS_ID", item.ref.classId);
    (void)list.SetValueAsInteger(row, "OBJECT_ID", item.ref.objectId);
  }
  return KORPdmAutoObjectAnswer(KORPdmMakeRecordList(State(), std::move(list)));
}

// A query definition: named roles on classes, the attributes to select and conditions on them.
struct QueryDefinitionData {
  // The order matters to Query, which takes its class from the first role. Relations goes by name
  // instead and looks for "S" and "L".
  std::vector<std::pair<std::string, int16_t>> roles;  // name, class id
  std::vector<std::pair<std::string, std::string>> select;  // attribute, role
  // Handed unchanged to the core's query as its where part, both by Query and by Relations.
  std::vector<KORPdmCondition> conditions;
  std::vector<std::string> order;
};
using QueryDefinitionHandle = std::shared_ptr<QueryDefinitionData>;

// One of the four lists of a query definition, chosen by its kind. It holds no entries of its own
// but works on the shared definition, so an Add or Clear shows at once in the definition and in
// any other list object made for the same kind.
class QueryList final : public KORPdmAutoObject {
 public:
  enum class Kind { Roles, Select, Conditions, Order };
  QueryList(KORPdmAutoStateHandle state, QueryDefinitionHandle definition, Kind kind)
      : KORPdmAutoObject(u"VtQueryList", std::move(state)), _definition(std::move(definition)), _kind(kind) {
    Register(this, {
        {kGet, u"Count", Id::QueryList::Count, 0, 0, &QueryList::GetCount},
        {kCall, u"Clear", Id::QueryList::Clear, 0, 0, &QueryList::Clear},
        {kCall, u"Add", Id::QueryList::Add, 1, 5, &QueryList::Add},
    });
  }

 private:
  KORVariant GetCount(const KORDispatchArgs&) {
    switch (_kind) {
      case Kind::Roles: return KORVariant(LONG(_definition->roles.size()));
      case Kind::Select: return KORVariant(LONG(_definition->select.size()));
      case Kind::Conditions: return KORVariant(LONG(_definition->conditions.size()));
      // Leaves the switch for the return below it, which gives the function a result on every
      // path.
      case Kind::Order: break;
    }
    return KORVariant(LONG(_definition->order.size()));
  }
  KORVariant Clear(const KORDispatchArgs&) {
    // Empties the list of this kind alone; the other three lists of the definition stay.
    switch (_kind) {
      case Kind::Roles: _definition->roles.clear(); break;
      case Kind::Select: _definition->select.clear(); break;
      case Kind::Conditions: _definition->conditions.clear(); break;
      case Kind::Order: _definition->order.clear(); break;
    }
    return KORVariant();
  }
  // Roles: (class id, name). Select: (attribute, role, flag). Conditions: (attribute, comparison, value,
  // connector, role). Order: (attribute, role). Names and comparisons are checked when the definition is used.
  KORVariant Add(const KORDispatchArgs& args) {
    switch (_kind) {
      case Kind::Roles:
        // The arguments come as class id and name but are stored the other way round: Add(12, "S")
        // becomes the pair "S", 12.
        _definition->roles.emplace_back(KORPdmAutoArgText(args, 1), args.Short(0));
        break;
      case Kind::Select:
        _definition->select.emplace_back(KORPdmAutoArgText(args, 0), KORPdmAutoArgText(args, 1));
        break;
      case Kind::Conditions: {
        KORPdmCondition condition;
        condition.attribute = KORPdmAutoArgText(args, 0);
        condition.comparison = KORPdmAutoArgText(args, 1);
        // Value and connector may be left out, for instance for a comparison that needs no value.
        // With two arguments both stay empty; with three the value is taken and the connector
        // stays empty.
        condition.value = args.size() > 2 ? KORPdmAutoToValue(args[2]) : KORPdmValue();
        condition.connector = args.size() > 3 ? KORPdmAutoArgText(args, 3) : std::string();
        _definition->conditions.push_back(std::move(condition));
        break;
      }
      case Kind::Order:
        _definition->order.push_back(KORPdmAutoArgText(args, 0));
        break;
    }
    return KORVariant();
  }

  // Shared ownership keeps the definition's data alive while a script holds a list, even after it
  // has let go of the definition.
  QueryDefinitionHandle _definition;
  Kind _kind;
};

// Holds the shared data of a definition and hands out the four lists that edit it. A script fills
// the lists, then either runs the Query that owns the definition or passes the definition to
// RetrieveRelations.
class QueryDefinition final : public KORPdmAutoObject {
 public:
  explicit QueryDefinition(KORPdmAutoStateHandle state)
      : KORPdmAutoObject(u"VtQueryDefinition", std::move(state)), definition(std::make_shared<QueryDefinitionData>()) {
    Register(this, {
        {kGet, u"Roles", Id::QueryDefinition::Roles, 0, 0, &QueryDefinition::GetRoles},
        {kGet, u"Select", Id::QueryDefinition::Select, 0, 0, &QueryDefinition::GetSelect},
        {kGet, u"Conditions", Id::QueryDefinition::Conditions, 0, 0, &QueryDefinition::GetConditions},
        {kGet, u"Order", Id::QueryDefinition::Order, 0, 0, &QueryDefinition::GetOrder},
    });
  }
  // Public so that Relations and Query::Run can read the data from the native object without going
  // through the list objects.
  QueryDefinitionHandle definition;

 private:
  KORVariant GetRoles(const KORDispatchArgs&) { return List(QueryList::Kind::Roles); }
  KORVariant GetSelect(const KORDispatchArgs&) { return List(QueryList::Kind::Select); }
  KORVariant GetConditions(const KORDispatchArgs&) { return List(QueryList::Kind::Conditions); }
  KORVariant GetOrder(const KORDispatchArgs&) { return List(QueryList::Kind::Order); }

  KORVariant List(QueryList::Kind kind) const {
    // Makes a new list object at each call. Roles asked for twice gives two objects that edit the
    // same data.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<QueryList>(State(), definition, kind));
  }
};

// Relations through a query definition: the objects linked to this one through links of the class of role
// "L" whose child is of the class of role "S" (or below it), with the selected attributes read and the
// conditions met.
KORVariant Object::Relations(const KORDispatchArgs& args) const {
  QueryDefinition* query = KORPdmAutoNativeOf<QueryDefinition>(args.Dispatch(0).Get());
  if (!query) throw KORDispatchArgumentError{0, DISP_E_TYPEMISMATCH};
  const QueryDefinitionData& def = *query->definition;
  // Gives the class of the first role with that name, or 0 when the definition has none. The loop
  // below takes 0 as no restriction.
  auto roleClass = [&def](const char* role) -> int16_t {
    for (const auto& [name, classId] : def.roles)
      if (name == role) return classId;
    return 0;
  };
  const int16_t documentClass = roleClass("S");
  const int16_t linkClass = roleClass("L");
  const KORPdmMetaInfo& meta = Core().Database().MetaInfo();
  // Walks from a class up through its parents and counts the class itself as below. With 30 under
  // 20 under 10, isBelow(30, 10) looks at 30, 20 and 10 and answers yes. A class that is its own
  // parent, or has parent 0, ends the walk, and an unknown class gives no.
  auto isBelow = [&meta](int16_t classId, int16_t ancestor) {
    for (const KORPdmClassDef* c = meta.Class(classId); c; c = c->parentId && c->parentId != c->id ? meta.Class(c->parentId) : nullptr)
      if (c->id == ancestor) return true;
    return false;
  };
  std::vector<KORPdmLink> links;
  // All links are fetched and filtered here, one by one.
  if (auto status = Core().ObjectStore().GetLinks(_data.ref, {}, links); !status) throw KORPdmError(status.Message());
  KORPdmQuery queries = Core().Query();
  std::vector<std::string> names;
  // With nothing selected the names stay empty, and Collection then reads the identity alone.
  for (const auto& [attribute, role] : def.select) names.push_back(attribute);
  std::vector<KORPdmObjectRef> found;
  for (const auto& link : links) {
    const KORPdmLinkBehaviorDef* behavior = meta.LinkBehavior(link.behavior);
    // A link whose behaviour is unknown has no class to test. It is dropped when a link class is
    // asked for and kept when none is.
    if (linkClass && (!behavior || !isBelow(behavior->linkClassId, linkClass))) continue;
    // The class tests use meta information alone and come before the conditions, so that no query
    // is run for a link that falls out anyway.
    if (documentClass && !isBelow(link.child.classId, documentClass)) continue;
    if (!def.conditions.empty()) {
      // The conditions go to the core's checked query on the child's class; the child must be among the
      // objects they select.
      KORPdmQuerySpec spec;
      // The query runs on the child's own class and not on the class of role "S", and once per
      // link that is still in. The attributes in the conditions therefore have to be valid for
      // each such child's class.
      spec.classId = link.child.classId;
      spec.select = {"OBJECT_ID"};
      spec.where = def.conditions;
      KORPdmRecordList result;
      // One failed query fails the whole call; the children found so far are not returned.
      if (auto status = queries.Run(spec, result); !status) throw KORPdmError(status.Message());
      bool selected = false;
      // Stops at the first row that matches. A row whose id cannot be read counts as no match.
      for (int row = 0; row < result.RecordCount() && !selected; ++row) {
        int32_t id = 0;
        selected = result.GetValueAsInteger(row, "OBJECT_ID", id).IsOk() && id == link.child.objectId;
      }
      if (!selected) continue;
    }
    // Two links to the same child give one object, at the place of the first link.
    // RetrieveChildrenAndLinks differs here and keeps both.
    if (std::find(found.begin(), found.end(), link.child) == found.end()) found.push_back(link.child);
  }
  return Collection(found, names);
}

// A query over its definition: the objects of the class of its first role (and the classes below it), with
// the selected attributes, meeting the conditions, in the order given. Names, comparisons and connectors are
// checked and every value is bound, never pasted into the text.
class Query final : public KORPdmAutoObject {
 public:
  Query(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtQuery", std::move(state)), _usid(usid), _definition(KORPdmAutoMake<QueryDefinition>(State())) {
    Register(this, {
        {kGet, u"Definition", Id::Query::Definition, 0, 0, &Query::GetDefinition},
        {kCall, u"Run", Id::Query::Run, 0, 0, &Query::Run},
        {kGet, u"Result", Id::Query::Result, 0, 0, &Query::GetResult},
    });
  }

 private:
  // The same definition object each time, so what a script adds through one call is still there at
  // the next and is used by Run.
  KORVariant GetDefinition(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(_definition); }
  KORPdmStatus Run(const KORDispatchArgs&) {
    // The pointer is set in the constructor and not replaced afterwards, so the native object is
    // taken without a test.
    const QueryDefinitionData& def = *KORPdmAutoNativeOf<QueryDefinition>(_definition.Get())->definition;
    if (def.roles.empty()) return KORPdmStatus::Failure("the query has no role to say which class it reads");
    KORPdmQuerySpec spec;
    // Later roles do not affect this query. With the roles "S" on 12 and "L" on 20, added in that
    // order, it reads class 12.
    spec.classId = def.roles.front().second;
    for (const auto& [attribute, role] : def.select) spec.select.push_back(attribute);
    spec.where = def.conditions;
    spec.orderBy = def.order;
    // The rows go to a local list first. If the run fails, Result still gives the rows of the last
    // run that succeeded.
    KORPdmRecordList result;
    if (auto status = State()->Session(_usid).Query().Run(spec, result); !status) return status;
    _result = KORPdmMakeRecordList(State(), std::move(result));
    return KORPdmStatus::Ok();
  }
  KORVariant GetResult(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(_result); }

  int32_t _usid;
  KORComPtr<IDispatch> _definition;
  // Null until a run has succeeded.
  KORComPtr<IDispatch> _result;
};

// A query given as SELECT text with a list of parameters. A script sets SelectStatement, fills
// Parameters, calls Run and reads QueryResult; text and parameters stay, so it can change a value
// and run again.
class SimpleQuery final : public KORPdmAutoObject {
 public:
  SimpleQuery(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtSimpleQuery", std::move(state)), _usid(usid), _parameters(KORPdmMakeRecordList(State())) {
    Register(this, {
        {kGet, u"Parameters", Id::SimpleQuery::Parameters, 0, 0, &SimpleQuery::GetParameters},
        {kGet, u"SelectStatement", Id::SimpleQuery::SelectStatement, 0, 0, &SimpleQuery::GetSelectStatement},
        {kPut, u"SelectStatement", Id::SimpleQuery::SelectStatement, 0, 0, &SimpleQuery::PutSelectStatement},
        {kGet, u"MaxRecords", Id::SimpleQuery::MaxRecords, 0, 0, &SimpleQuery::GetMaxRecords},
        {kPut, u"MaxRecords", Id::SimpleQuery::MaxRecords, 0, 0, &SimpleQuery::PutMaxRecords},
        {kCall, u"Run", Id::SimpleQuery::Run, 0, 0, &SimpleQuery::Run},
        {kGet, u"QueryResult", Id::SimpleQuery::QueryResult, 0, 0, &SimpleQuery::GetQueryResult},
    });
  }

 private:
  // Hands out the list that Run reads, so values set in it take effect at the next Run without
  // being passed back.
  KORVariant GetParameters(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(_parameters); }
  KORVariant GetSelectStatement(const KORDispatchArgs&) { return KORPdmAutoText(_text); }
  KORVariant PutSelectStatement(const KORDispatchArgs& args) {
    _text = KORPdmAutoArgText(args, 0);
    return KORVariant();
  }
  KORVariant GetMaxRecords(const KORDispatchArgs&) { return KORVariant(LONG(_max)); }
  KORVariant PutMaxRecords(const KORDispatchArgs& args) {
    // Stored without a check and passed on as it is when Run is called.
    _max = args.Long(0);
    return KORVariant();
  }
  // Only one SELECT runs, read-only; any other text is refused as the PDM's exception.
  KORPdmStatus Run(const KORDispatchArgs&) {
    KORPdmRecordList result;
    auto status =
        State()->Session(_usid).Query().RunSelect(_text, KORPdmAutoRecordListOf(_parameters.Get()), _max, result);
    // The Failure code becomes an automation exception with the PDM's message as its text. Other
    // codes go back as a status.
    if (status.Code() == KORPdmStatusCode::Failure) throw KORAutomationError(E_FAIL, KORPdmAutoWide(status.Message()));
    // Replaced on success alone, so an unsuccessful run leaves the rows of the earlier one.
    if (status) _result = KORPdmMakeRecordList(State(), std::move(result));
    return status;
  }
  KORVariant GetQueryResult(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(_result); }

  int32_t _usid;
  std::string _text;
  LONG _max = -1;
  // Made in the constructor and kept for the life of the query.
  KORComPtr<IDispatch> _parameters;
  KORComPtr<IDispatch> _result;
};

// A value of a look-up class, or an object a reference attribute may point to: its identifier and the
// names it is known and shown by.
struct LookUpEntry {
  int32_t id = 0;
  std::string uniqueName;
  std::string displayName;
};

class LookUpObject final : public KORPdmAutoObject {
 public:
  LookUpObject(KORPdmAutoStateHandle state, LookUpEntry entry)
      : KORPdmAutoObject(u"VtLookUpObject", std::move(state)), _entry(std::move(entry)) {
    Register(this, {
        {kGet, u"Id", Id::LookUpObject::Id, 0, 0, &LookUpObject::GetId},
        {kGet, u"UniqueName", Id::LookUpObject::UniqueName, 0, 0, &LookUpObject::GetUniqueName},
        {kGet, u"DisplayName", Id::LookUpObject::DisplayName, 0, 0, &LookUpObject::GetDisplayName},
        {kCall, u"DisplayValue", Id::LookUpObject::DisplayValue, 1, 1, &LookUpObject::DisplayValue},
    });
  }

 private:
  KORVariant GetId(const KORDispatchArgs&) { return KORVariant(LONG(_entry.id)); }
  KORVariant GetUniqueName(const KORDispatchArgs&) { return KORPdmAutoText(_entry.uniqueName); }
  KORVariant GetDisplayName(const KORDispatchArgs&) { return KORPdmAutoText(_entry.displayName); }
  KORVariant DisplayValue(const KORDispatchArgs& args) {
    // Any number but 0 gives the display name, and 0 gives the unique name.
    return KORPdmAutoText(args.Short(0) ? _entry.displayName : _entry.uniqueName);
  }

  LookUpEntry _entry;
};

// Copies the two names, so the entry stays valid when `value` is gone.
LookUpEntry EntryOf(const KORPdmLookUp& value) { return {value.id, value.uniqueName, value.displayName}; }

// The entry point for scripts: it makes the objects, collections, queries and look-up values
// defined above and gives each the shared state, plus the session number where it works on a
// session. Most of its calls go through Store(), which touches the session's user first.
class ObjectStore final : public KORPdmAutoObject {
 public:
  ObjectStore(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtObjectStore", std::move(state)), _usid(usid) {
    Register(this, {
        {kCall, u"NewObject", Id::ObjectStore::NewObject, 1, 1, &ObjectStore::NewObject},
        {kCall, u"NewObjects", Id::ObjectStore::NewObjects, 0, 0, &ObjectStore::NewObjects},
        {kCall, u"RetrieveObject", Id::ObjectStore::RetrieveObject, 2, 2, &ObjectStore::RetrieveObject},
        {kCall, u"ObjectsFromData", Id::ObjectStore::ObjectsFromData, 1, 2, &ObjectStore::ObjectsFromData},
        {kCall, u"NewSimpleQuery", Id::ObjectStore::NewSimpleQuery, 0, 0, &ObjectStore::NewSimpleQuery},
        {kCall, u"NewQuery", Id::ObjectStore::NewQuery, 0, 0, &ObjectStore::NewQuery},
        {kCall, u"NewQueryDefinition", Id::ObjectStore::NewQueryDefinition, 0, 0, &ObjectStore::NewQueryDefinition},
        {kCall, u"LookUpList", Id::ObjectStore::LookUpList, 1, 1, &ObjectStore::LookUpList},
        {kCall, u"VtLookUp", Id::ObjectStore::VtLookUp, 2, 2, &ObjectStore::VtLookUp},
        {kCall, u"VtClassReferenceObject", Id::ObjectStore::VtClassReferenceObject, 3, 3,
         &ObjectStore::VtClassReferenceObject},
        {kGet, u"DefaultBehavior", Id::ObjectStore::DefaultBehavior, 0, 0, &ObjectStore::GetDefaultBehavior},
    });
  }

 private:
  // (class id): an object of that class with no identity yet; the caller sets its ObjectId.
  KORVariant NewObject(const KORDispatchArgs& args) {
    const int16_t classId = args.Short(0);
    // An unknown class gives an empty variant, and the script finds out by testing the result.
    if (!Store().Database().MetaInfo().Class(classId)) return KORVariant();
    // Starts with object id 0 and no attributes asked for. A Retrieve made before ObjectId is set
    // would ask the store for object 0.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Object>(State(), _usid, ObjectData{{classId, 0}, {}, false, {}, {}}));
  }
  // Store() is called for its look at the session alone, so a session problem shows here and not
  // at the first use of the collection.
  KORVariant NewObjects(const KORDispatchArgs&) {
    (void)Store();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Objects>(State(), _usid, std::vector<ObjectData>()));
  }
  // (class id, object id): the object with all its attributes read, or nothing.
  KORVariant RetrieveObject(const KORDispatchArgs& args) {
    ObjectData data{{args.Short(0), args.Long(1)}, {}, true, {}, {}};
    // The failure is not raised, so a script tells an object that cannot be read from one that can
    // by testing for an empty result.
    if (!Store().ObjectStore().GetAttributes(data.ref, {}, data.data)) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Object>(State(), _usid, std::move(data)));
  }
  // (record list, retrieve): one object per row, named by CLASS_ID and OBJECT_ID, in the list's order; with
  // retrieve true each one's attributes are read, and an object the PDM does not hold keeps its place empty.
  KORVariant ObjectsFromData(const KORDispatchArgs& args) {
    const KORPdmRecordList& list = KORPdmAutoRecordListArg(args, 0);
    const bool retrieve = !args.IsMissing(1) && args[1].ToBool();
    KORPdmObjectStore store = Store().ObjectStore();
    std::vector<ObjectData> items;
    for (int row = 0; row < list.RecordCount(); ++row) {
      // An id that is absent or no number becomes 0 and the row still yields an item. The item at
      // index i thus always belongs to row i of the list.
      const KORPdmObjectRef ref{static_cast<int16_t>(list.GetValue(row, "CLASS_ID").AsInteger().value_or(0)),
                                static_cast<int32_t>(list.GetValue(row, "OBJECT_ID").AsInteger().value_or(0))};
      // The retrieve flag is also stored as the all flag, so a later Retrieve on such an item
      // reads everything. Without it the item starts with no names, and a Retrieve reads its
      // identity.
      ObjectData item{ref, {}, retrieve, {}, {}};
      // A failed read may have filled part of the record, so it is replaced by an empty one.
      if (retrieve && !store.GetAttributes(ref, {}, item.data)) item.data = KORPdmRecord();
      items.push_back(std::move(item));
    }
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Objects>(State(), _usid, std::move(items)));
  }
  KORVariant NewSimpleQuery(const KORDispatchArgs&) {
    (void)Store();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<SimpleQuery>(State(), _usid));
  }
  KORVariant NewQuery(const KORDispatchArgs&) {
    (void)Store();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Query>(State(), _usid));
  }
  KORVariant NewQueryDefinition(const KORDispatchArgs&) {
    // Needs neither a session nor a user: a definition is plain data until a query or an object
    // uses it.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<QueryDefinition>(State()));
  }
  // (look-up class id): its values, found by unique name; nothing for a class that is no look-up class.
  KORVariant LookUpList(const KORDispatchArgs& args) {
    const KORPdmMetaInfo& meta = Store().Database().MetaInfo();
    const KORPdmClassDef* c = meta.Class(args.Short(0));
    // The null test comes first, as an unknown class has no type to look at.
    if (!c || !KORPdmIsLookUpClass(c->type)) return KORVariant();
    std::vector<LookUpEntry> entries;
    // Copied so that the collection keeps its values and order whatever happens to the meta
    // information later.
    for (const auto& value : meta.LookUps(c->id)) entries.push_back(EntryOf(value));
    auto state = State();
    const int count = static_cast<int>(entries.size());
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<KORPdmAutoCollection>(
        u"VtLookUpObjects", state, count,
        [state, entries](int i) {
          // The wrapper is made when the item is asked for, from the collection's own copy of the
          // entries.
          return KORPdmAutoObjectAnswer(KORPdmAutoMake<LookUpObject>(state, entries[static_cast<size_t>(i)]));
        },
        [entries](const std::u16string& name) {
          // Compares the names exactly, so upper and lower case differ, after converting them to
          // the wide text of the search name. The first match wins, and -1 says that there is
          // none.
          for (size_t i = 0; i < entries.size(); ++i)
            if (KORPdmAutoWide(entries[i].uniqueName) == name) return static_cast<int>(i);
          return -1;
        }));
  }
  // (look-up class id, value id): that value, or nothing.
  KORVariant VtLookUp(const KORDispatchArgs& args) {
    const KORPdmLookUp* value = Store().Database().MetaInfo().LookUp(args.Short(0), args.Long(1));
    if (!value) return KORVariant();
    // The pointer leads into the meta information, so the entry is copied and the pointer not
    // kept.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<LookUpObject>(State(), EntryOf(*value)));
  }
  // (class id, reference value, projection id): what a reference attribute holding that value points to,
  // known by its RQX_ID (or a look-up value's display name) and shown by the projection.
  KORVariant VtClassReferenceObject(const KORDispatchArgs& args) {
    KORPdmObjectStore store = Store().ObjectStore();
    // The same reference is looked up twice: with the projection the script asked for, and with
    // projection 0 for the name it is known by. Both must succeed, or the script gets nothing.
    KORPdmClassReference shown, known;
    if (!store.ClassReference(args.Short(0), args.Long(1), args.Short(2), shown)) return KORVariant();
    if (!store.ClassReference(args.Short(0), args.Long(1), 0, known)) return KORVariant();
    // The identifier and display name come from the first look-up, while the display name of the
    // second becomes the unique name.
    return KORPdmAutoObjectAnswer(
        KORPdmAutoMake<LookUpObject>(State(), LookUpEntry{shown.id, known.displayName, shown.displayName}));
  }
  KORVariant GetDefaultBehavior(const KORDispatchArgs&) {
    // A new object at each call. Changing it does not change what Update does, which builds its
    // own default settings; the script has to pass it to UpdateEx or DeleteEx.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Behavior>(State(), BehaviorData()));
  }

  // Asks the session for its user before handing it out and drops the answer. The call stands for
  // its effect: if it throws, the script's call ends before the PDM is asked for anything.
  KORPdmSession& Store() const {
    KORPdmSession& session = State()->Session(_usid);
    (void)session.User();
    return session;
  }
  int32_t _usid;
};

}  // namespace

KORComPtr<IDispatch> KORPdmMakeObjectStore(const KORPdmAutoStateHandle& state, int32_t usid) {
  // The store object is light: it keeps the state and the session number, and does not look the
  // session up until a call needs it.
  return KORPdmAutoMake<ObjectStore>(state, usid);
}

KORComPtr<IDispatch> KORPdmMakeObjectsWithData(const KORPdmAutoStateHandle& state, int32_t usid,
                                               std::vector<std::pair<KORPdmObjectRef, KORPdmRecord>> objects) {
  std::vector<ObjectData> items;
  // The records come from the caller and are moved in without a read. The all flag is set, so a
  // Retrieve on an item fetches all attributes.
  for (auto& [ref, record] : objects) items.push_back(ObjectData{ref, {}, true, std::move(record), {}});
  return KORPdmAutoMake<Objects>(state, usid, std::move(items));
}

KORComPtr<IDispatch> KORPdmMakeObject(const KORPdmAutoStateHandle& state, int32_t usid, KORPdmObjectRef ref) {
  // The result of the read is ignored. An object that cannot be read is still returned, with its
  // identity, and the script can call Retrieve on it to get the status.
  ObjectData data{ref, {}, true, {}, {}};
  (void)state->Session(usid).ObjectStore().GetAttributes(ref, {}, data.data);
  return KORPdmAutoMake<Object>(state, usid, std::move(data));
}

KORComPtr<IDispatch> KORPdmMakeObjects(const KORPdmAutoStateHandle& state, int32_t usid, const std::vector<KORPdmObjectRef>& refs) {
  std::vector<ObjectData> items;
  // One store object for all the references, as in Object::Collection, but here all attributes are
  // read.
  KORPdmObjectStore store = state->Session(usid).ObjectStore();
  for (const auto& ref : refs) {
    // One item per reference in the given order, even when its attributes could not be read, so
    // indexes match those of `refs`.
    ObjectData item{ref, {}, true, {}, {}};
    (void)store.GetAttributes(ref, {}, item.data);
    items.push_back(std::move(item));
  }
  return KORPdmAutoMake<Objects>(state, usid, std::move(items));
}

std::vector<KORPdmObjectRef> KORPdmAutoObjectsArg(const KORPdmAutoStateHandle& state, const KORDispatchArgs& args, std::size_t i) {
  Objects* objects = KORPdmAutoNativeOf<Objects>(args.Dispatch(i).Get());
  // The collection must come from the same automation state as the caller. One from another state
  // is refused as a wrong type, since its ids were read through other sessions.
  if (!objects || objects->State() != state) throw KORDispatchArgumentError{i, DISP_E_TYPEMISMATCH};
  std::vector<KORPdmObjectRef> refs;
  // Takes the identities alone, in order and with duplicates kept. Values read or pending in the
  // items are not passed on.
  for (const auto& item : objects->items) refs.push_back(item.ref);
  return refs;
}

KORPdmObjectRef KORPdmAutoObjectArg(const KORPdmAutoStateHandle& state, const KORDispatchArgs& args, std::size_t i) {
  Object* object = KORPdmAutoNativeOf<Object>(args.Dispatch(i).Get());
  // Applies the same test as for collections: a null object, another kind of object and an object
  // of another state are refused alike.
  if (!object || object->State() != state) throw KORDispatchArgumentError{i, DISP_E_TYPEMISMATCH};
  // Returned by value, so the reference stays valid after the script has released the object.
  return object->DataOf().ref;
}
