// The IVt wrapper operations that take more than one dispatch round trip to read their answer: values passed
// back through a by-reference argument and lists of numbers.
#include "IVt.h"

// The answer comes back on two channels: the dispatch result carries a status, and the variant
// passed by reference carries the text. Zero is the one status taken as success, so on any other
// value `out` keeps what the caller had in it.
short IVtRecordList::GetValueAsString(const KORUnicodeString& column, long row, KORUnicodeString& out) const {
  KORVariant value;
  // `value` is declared before the array because the third argument refers to it. It has to stay
  // in scope until after the Invoke, when the answer is read from it.
  const KORVariant args[] = {Arg(column), KORVariant(LONG(row)), RefTo(value)};
  const short status = Status(Invoke(KORVtDispId::RecordList::GetValueAsString, DISPATCH_METHOD, args));
  if (status == 0) out = Text(value);
  return status;
}

// Works like GetValueAsString, with the variant read as a number. A caller that passes `out`
// preset to a default still has that default when the status is not zero.
short IVtRecordList::GetValueAsInteger(const KORUnicodeString& column, long row, long& out) const {
  KORVariant value;
  const KORVariant args[] = {Arg(column), KORVariant(LONG(row)), RefTo(value)};
  const short status = Status(Invoke(KORVtDispId::RecordList::GetValueAsInteger, DISPATCH_METHOD, args));
  if (status == 0) out = Long(value);
  return status;
}

short IVtRecordList::GetValueAsDouble(const KORUnicodeString& column, long row, double& out) const {
  KORVariant value;
  const KORVariant args[] = {Arg(column), KORVariant(LONG(row)), RefTo(value)};
  const short status = Status(Invoke(KORVtDispId::RecordList::GetValueAsDouble, DISPATCH_METHOD, args));
  if (status == 0) out = Double(value);
  return status;
}

// The returned short tells whether the read worked, not what the column holds: a stored false
// gives status 0 with `out` false, while a failed read leaves `out` alone.
short IVtRecordList::GetValueAsBoolean(const KORUnicodeString& column, long row, bool& out) const {
  KORVariant value;
  const KORVariant args[] = {Arg(column), KORVariant(LONG(row)), RefTo(value)};
  const short status = Status(Invoke(KORVtDispId::RecordList::GetValueAsBoolean, DISPATCH_METHOD, args));
  if (status == 0) out = Bool(value);
  return status;
}

// Three arguments go in and one comes back. The class id travels as a 16-bit and the object id as
// a 32-bit integer. `path` is assigned at status 0 alone, so check the status before using it.
short IVtSessionUtil::CopyFromVault(short classId, long objectId, const KORUnicodeString& targetFolder,
                                    KORUnicodeString& path) const {
  KORVariant value;
  const KORVariant args[] = {KORVariant(SHORT(classId)), KORVariant(LONG(objectId)), Arg(targetFolder), RefTo(value)};
  const short status = Status(Invoke(KORVtDispId::SessionUtil::CopyFromVault, DISPATCH_METHOD, args));
  if (status == 0) path = Text(value);
  return status;
}

// The list arrives as a dispatch object and is then read element by element. Three classes cost
// five calls: one for the list, one for its count and three for the items.
std::vector<short> IVtSpecificIntegrationStore::GetManagedClasses(const KORUnicodeString& behavior) const {
  IVtDispatch list = Bind<IVtDispatch>(Call(KORVtDispId::SpecificIntegrationStore::ManagedClasses, Arg(behavior)));
  std::vector<short> ids;
  // No list and an empty list give the same empty vector, so a caller cannot tell them apart.
  if (!list) return ids;
  KORDispatchDriver driver(list.Object());
  // The count is read once, before the loop. Items are numbered from zero, so a count of 3 reads
  // items 0, 1 and 2.
  const long count = driver.GetProperty(KORVtDispId::Collection::Count).ToLong();
  for (long i = 0; i < count; ++i) ids.push_back(driver.GetProperty(KORVtDispId::Collection::Item, LONG(i)).ToShort());
  return ids;
}

// Bind turns the returned dispatch object into a typed wrapper. A bound wrapper can be empty,
// which is the case GetManagedClasses tests for.
IVtDatabase IVtMetaInfo::GetDatabase() const { return Bind<IVtDatabase>(Get(KORVtDispId::MetaInfo::Database)); }

IVtObjects IVtObject::RetrieveAllRevisions() const { return Bind<IVtObjects>(Call(KORVtDispId::Object::RetrieveAllRevisions)); }
IVtObjects IVtObject::RetrieveChildrenAndLinks(const IVtRecordList& links) const {
  return Bind<IVtObjects>(Call(KORVtDispId::Object::RetrieveChildrenAndLinks, links.AsArgument()));
}
IVtObjects IVtObject::RetrieveRelations(const IVtQueryDefinition& query) const {
  return Bind<IVtObjects>(Call(KORVtDispId::Object::RetrieveRelations, query.AsArgument()));
}
IVtObjects IVtObject::CommonFileObjects(const IVtRecordList& list, bool latestOnly) const {
  return Bind<IVtObjects>(Call(KORVtDispId::Object::CommonFileObjects, list.AsArgument(), latestOnly));
}

// Two by-reference answers come back from one call, and both ids are written or neither is.
// Together they identify the object, so a half-updated pair would name a wrong one.
short IVtCADInterface::FindObject(const IVtRecordList& list, long& objectId, short& classId) const {
  KORVariant foundObject, foundClass;
  const KORVariant args[] = {list.AsArgument(), RefTo(foundObject), RefTo(foundClass)};
  const short status = Status(Invoke(KORVtDispId::CADInterface::FindObject, DISPATCH_METHOD, args));
  if (status == 0) {
    objectId = Long(foundObject);
    // The class id is read as a long, then narrowed to the 16 bits that class ids have throughout
    // these wrappers; it must not exceed 32767.
    classId = short(Long(foundClass));
  }
  return status;
}

// Same scheme as FindObject without an input argument: both positions are answers, object id first
// and class id second.
short IVtCADInterface::GetProject(long& objectId, short& classId) const {
  KORVariant project, projectClass;
  const KORVariant args[] = {RefTo(project), RefTo(projectClass)};
  const short status = Status(Invoke(KORVtDispId::CADInterface::GetProject, DISPATCH_METHOD, args));
  if (status == 0) {
    objectId = Long(project);
    classId = short(Long(projectClass));
  }
  return status;
}

// `showFlag` goes both ways: its current value is loaded into the variant before the call and
// replaced from it afterwards. The caller must therefore set it first.
short IVtCADInterface::OdmaSave(const IVtRecordList& list, short& showFlag, short options) const {
  KORVariant flag{SHORT(showFlag)};
  const KORVariant args[] = {list.AsArgument(), RefTo(flag), KORVariant(SHORT(options))};
  const short status = Status(Invoke(KORVtDispId::CADInterface::OdmaSave, DISPATCH_METHOD, args));
  // The flag is copied back whatever the status is, unlike the ids above. ChangeType first makes
  // the variant a 16-bit integer so that `iVal` is the member in use; a flag returned as the
  // 32-bit number 2 becomes the short 2. If the conversion fails, the caller's flag stays.
  if (SUCCEEDED(flag.ChangeType(VT_I2))) showFlag = flag.iVal;
  return status;
}

IVtObject IVtSessionUtil::GetObjectByFileIdentityAndComponent(const KORUnicodeString& fileId,
                                                              const KORUnicodeString& component) const {
  return Bind<IVtObject>(Call(KORVtDispId::SessionUtil::ObjectByFileIdentityAndComponent, Arg(fileId), Arg(component)));
}

// The number arrives as a double and the cast drops any fraction, so 1500.75 becomes 1500. Whole
// numbers survive exactly up to 2 to the 53rd.
long long IVtSessionUtil::GetReferencedFileModificationDate(const IVtObject& object) const {
  return static_cast<long long>(Double(Call(KORVtDispId::SessionUtil::ReferencedFileModificationDate, object.AsArgument())));
}

// Nothing is passed by reference here, so the call's own answer is the status and no argument
// array is needed.
short IVtSessionUtil::GroupUndoCheckOutEx(const IVtObjects& objects, const IVtBehavior& behavior) const {
  return Status(Call(KORVtDispId::SessionUtil::GroupUndoCheckOutEx, objects.AsArgument(), behavior.AsArgument()));
}

// The short answers for the operation as a whole. Anything the operation reports per object has to
// come through the `results` list, which is why the caller supplies that list and keeps it.
short IVtGUIStore::MultipleCheckOut(const IVtObjects& objects, const IVtRecordList& parameters, const IVtRecordList& results,
                                    bool showDialog) const {
  return Status(Call(KORVtDispId::GUIStore::MultipleCheckOut, objects.AsArgument(), parameters.AsArgument(),
                     results.AsArgument(), showDialog));
}

short IVtGUIStore::MultipleNewRelease(const IVtObjects& objects, const IVtRecordList& parameters,
                                      const IVtRecordList& results, bool showDialog) const {
  return Status(Call(KORVtDispId::GUIStore::MultipleNewRelease, objects.AsArgument(), parameters.AsArgument(),
                     results.AsArgument(), showDialog));
}

short IVtGUIStore::MultipleGet(const IVtObjects& objects, const IVtRecordList& request, const IVtRecordList& answer,
                               bool showDialog) const {
  return Status(Call(KORVtDispId::GUIStore::MultipleGet, objects.AsArgument(), request.AsArgument(), answer.AsArgument(),
                     showDialog));
}

// Arguments are matched by position, and the two record lists have the same type, so the compiler
// would not notice `first` and `second` being swapped.
short IVtSessionUtil::ExecuteOperationOnObjectTree(const IVtObject& object, const IVtOperation& operation, bool tree,
                                                   const IVtRecordList& first, const IVtRecordList& second) const {
  return Status(Call(KORVtDispId::SessionUtil::ExecuteOperationOnObjectTree, object.AsArgument(), operation.AsArgument(),
                     tree, first.AsArgument(), second.AsArgument()));
}

short IVtSessionUtil::ExecuteOperationOnTrees(const IVtObjects& objects, const IVtRecordList& trees,
                                              const IVtRecordList& results) const {
  return Status(Call(KORVtDispId::SessionUtil::ExecuteOperationOnTrees, objects.AsArgument(), trees.AsArgument(),
                     results.AsArgument()));
}

// A property put, not a method call: there is no status to hand back, hence the void return.
void IVtLifeCycleView::SetObjects(const IVtObjects& objects) const { Put(KORVtDispId::LifeCycleView::Objects, objects.AsArgument()); }

IVtEngine IVtSession::GetEngine() const { return Bind<IVtEngine>(Get(KORVtDispId::Session::Engine)); }

IVtObjects IVtCADInterface::RetrieveSatelliteObjects(const IVtObject& link, const IVtClass& satelliteClass) const {
  return Bind<IVtObjects>(
      Call(KORVtDispId::CADInterface::RetrieveSatelliteObjects, link.AsArgument(), satelliteClass.AsArgument()));
}

// The answer is compared with zero and not with 1, because Automation's true is -1. Both 1 and -1
// therefore count as allowed.
bool IVtSessionUtil::OperationAllowedOnObject(const IVtObject& object, const IVtOperation& operation, short mode) const {
  return Long(Call(KORVtDispId::SessionUtil::OperationAllowedOnObject, object.AsArgument(), operation.AsArgument(),
                   SHORT(mode))) != 0;
}


void IVtViewDataSource::SetLeadingObject(const IVtObject& object) const {
  Put(KORVtDispId::ViewDataSource::LeadingObject, object.AsArgument());
}
IVtObject IVtSelectedObjects::GetSingleObject() const { return Bind<IVtObject>(Get(KORVtDispId::SelectedObjects::SingleObject)); }
IVtObjects IVtSelectedObjects::GetObjects() const { return Bind<IVtObjects>(Get(KORVtDispId::SelectedObjects::Objects)); }
void IVtDisplayObjects::SetCompositeObjects(const IVtObjects& objects) const {
  Put(KORVtDispId::DisplayObjects::CompositeObjects, objects.AsArgument());
}
