// The CAD-integration object of a session: login (with the PDM's own login dialog), integration start and
// end, work folders, document look-up, the links of a document and operation checks.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <tuple>
#include <vector>

#include "KORPdmAutoObject.h"
#include "KORPdmAutomation.h"
#include "KORPdmAutoDialog.h"
#include "KORVtDispIds.h"

namespace {

namespace Id = KORVtDispId;

constexpr const char* LoginDialog = "VantorelLogin";
constexpr const char* SaveDialog = "VantorelSave";

// The PDM's login dialog, through the headless UI, with the login given filled in: a queued answer types
// "Login" and "Password" and presses OK; with no answer the dialog's default is Cancel. The journal never
// holds the password.
bool AskLogin(std::string& login, std::string& password) {
  KORPdmAutoDialogAnswer reply = KORPdmAutoShowDialog(LoginDialog, "Vantorel Login", "Enter your user name and password.",
                                                      "Login: " + KORUIQuote(login) + ", Password: \"\"", KORUIButtonCancel);
  std::string typedLogin = login, typedPassword;
  if (reply.answer) {
    for (const KORUIStep& step : reply.answer->Steps()) {
      if (step.kind != KORUIStep::Kind::Type) continue;
      if (step.control == "Login") typedLogin = step.text;
      else if (step.control == "Password") typedPassword = step.text;
    }
  }
  KORPdmAutoRecordAnswer(LoginDialog, reply,
                         "type Login " + KORUIQuote(typedLogin) + ", type Password \"********\", " + KORUIButtonName(reply.button));
  if (reply.button != KORUIButtonOK) return false;
  login = typedLogin;
  password = typedPassword;
  return true;
}

class CADInterface final : public KORPdmAutoObject {
 public:
  CADInterface(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtCADInterface", std::move(state)), _usid(usid) {
    Register(this, {
        {kGet, u"Session", Id::CADInterface::Session, 0, 0, &CADInterface::GetSession},
        {kCall, u"UserLogin", Id::CADInterface::UserLogin, 3, 3, &CADInterface::UserLogin},
        {kCall, u"Initialize", Id::CADInterface::Initialize, 1, 1, &CADInterface::Initialize},
        {kCall, u"Terminate", Id::CADInterface::Terminate, 0, 1, &CADInterface::Terminate},
        {kGet, u"DefaultWorkFolder", Id::CADInterface::DefaultWorkFolder, 0, 0, &CADInterface::GetDefaultWorkFolder},
        {kGet, u"TemporaryFolder", Id::CADInterface::TemporaryFolder, 0, 0, &CADInterface::GetTemporaryFolder},
        {kCall, u"CheckOutForEdit", Id::CADInterface::CheckOutForEdit, 2, 2, &CADInterface::CheckOutForEdit},
        {kCall, u"GetProject", Id::CADInterface::GetProject, 2, 2, &CADInterface::GetProject},
        {kCall, u"SetProjectById", Id::CADInterface::SetProjectById, 2, 2, &CADInterface::SetProjectById},
        {kGet, u"IntegrationStore", Id::CADInterface::IntegrationStore, 0, 0, &CADInterface::GetIntegrationStore},
        {kGet, u"IntegrationGUIStore", Id::CADInterface::IntegrationGUIStore, 0, 0, &CADInterface::GetIntegrationGUIStore},
        {kCall, u"SetMainWindowHandle", Id::CADInterface::SetMainWindowHandle, 1, 2,
         &CADInterface::SetMainWindowHandle},
        {kCall, u"FindObject", Id::CADInterface::FindObject, 1, 3, &CADInterface::FindObject},
        {kCall, u"GetObjectState", Id::CADInterface::GetObjectState, 1, 1, &CADInterface::GetObjectState},
        {kCall, u"Save", Id::CADInterface::Save, 1, 1, &CADInterface::Save},
        {kCall, u"OdmaSave", Id::CADInterface::OdmaSave, 1, 3, &CADInterface::OdmaSave},
        {kGet, u"RefusedValues", Id::CADInterface::RefusedValues, 0, 0, &CADInterface::GetRefusedValues},
        {kCall, u"BeginSaveOperation", Id::CADInterface::BeginSaveOperation, 0, 0, &CADInterface::BeginSaveOperation},
        {kCall, u"EndSaveOperation", Id::CADInterface::EndSaveOperation, 0, 0, &CADInterface::EndSaveOperation},
        {kGet, u"LastRefusal", Id::CADInterface::LastRefusal, 0, 0, &CADInterface::GetLastRefusal},
        {kCall, u"CheckIn", Id::CADInterface::CheckIn, 1, 1, &CADInterface::CheckIn},
        {kCall, u"Approve", Id::CADInterface::Approve, 1, 1, &CADInterface::Approve},
        {kCall, u"CheckOut", Id::CADInterface::CheckOut, 1, 1, &CADInterface::CheckOut},
        {kCall, u"NewRelease", Id::CADInterface::NewRelease, 1, 1, &CADInterface::NewRelease},
        {kCall, u"GetSatelliteClassByCLB", Id::CADInterface::SatelliteClassByCLB, 2, 2,
         &CADInterface::GetSatelliteClassByCLB},
        {kCall, u"IsOperationAllowed", Id::CADInterface::IsOperationAllowed, 3, 3, &CADInterface::IsOperationAllowed},
        {kCall, u"IsOperationAllowedOnRecord", Id::CADInterface::IsOperationAllowedOnRecord, 2, 2,
         &CADInterface::IsOperationAllowedOnRecord},
        {kCall, u"GetLinkedObjects", Id::CADInterface::GetLinkedObjects, 4, 4, &CADInterface::GetLinkedObjects},
        {kCall, u"RetrieveSatelliteObjects", Id::CADInterface::RetrieveSatelliteObjects, 2, 2,
         &CADInterface::RetrieveSatelliteObjects},
        {kCall, u"UpdateLinks", Id::CADInterface::UpdateLinks, 3, 3, &CADInterface::UpdateLinks},
        {kCall, u"UpdateLinksWithInstances", Id::CADInterface::UpdateLinksWithInstances, 4, 4,
         &CADInterface::UpdateLinksWithInstances},
    });
  }

 private:
  // (out object id, out class id): the current project the integration's documents are filed under; 0 and 0
  // when none was set.
  KORPdmStatus GetProject(const KORDispatchArgs& args) {
    const KORPdmObjectRef project = State()->SessionState(_usid).project;
    args.SetOut(0, KORVariant(LONG(project.objectId)));
    args.SetOut(1, KORVariant(SHORT(project.classId)));
    return KORPdmStatus::Ok();
  }
  // (object id, class id): makes the object the current project; an object the PDM does not hold is refused.
  KORPdmStatus SetProjectById(const KORDispatchArgs& args) {
    const KORPdmObjectRef project{args.Short(1), args.Long(0)};
    KORPdmObjectInfo info;
    if (auto status = State()->Session(_usid).ObjectStore().RetrieveObject(project, info); !status) return status;
    State()->SessionState(_usid).project = project;
    return KORPdmStatus::Ok();
  }
  // (object id, class id): a new object, or one checked out to the user, may be edited where it lies.
  KORPdmStatus CheckOutForEdit(const KORDispatchArgs& args) {
    return State()->Session(_usid).LifeCycle().IsOperationAllowed({args.Short(1), args.Long(0)}, "EDIT");
  }
  // (record list): the save of the document row 0 names, without dialog; the list gets its identity back.
  KORPdmStatus Save(const KORDispatchArgs& args) {
    KORPdmRecordList& list = KORPdmAutoRecordListArg(args, 0);
    return StoreDocument(list);
  }
  // (record list, in/out show flag, options): the save with the PDM's save dialog when the flag is set. The
  // dialog shows the file the document is saved to; a typed "FileName" names another file in that folder
  // (what a save as into a folder needs). Cancel answers 6 and stores nothing.
  KORPdmStatus OdmaSave(const KORDispatchArgs& args) {
    KORPdmRecordList& list = KORPdmAutoRecordListArg(args, 0);
    const bool show = args.size() > 1 && !args.IsMissing(1) && args.Short(1) != 0;
    if (!show) return StoreDocument(list);
    if (list.RecordCount() < 1) return KORPdmStatus::Failure("the record list to save holds no record");
    const std::string sent = list.GetValue(0, "FILE_NAME").AsString();
    KORPdmAutoDialogAnswer reply =
        KORPdmAutoShowDialog(SaveDialog, "Vantorel Save", "Save the document in Vantorel.", "File: " + KORUIQuote(sent), KORUIButtonOK);
    std::string typed;
    if (reply.answer)
      for (const KORUIStep& step : reply.answer->Steps())
        if (step.kind == KORUIStep::Kind::Type && step.control == "FileName") typed = step.text;
    KORPdmAutoRecordAnswer(SaveDialog, reply,
                           (typed.empty() ? std::string() : "type FileName " + KORUIQuote(typed) + ", ") + KORUIButtonName(reply.button));
    if (reply.button != KORUIButtonOK) return KORPdmStatus::Fail(KORPdmStatusCode::Cancelled, "the save was cancelled");
    // Its dialog shown, the PDM tells its user why it refused the save: the reason names the document.
    KORPdmStatus saved = SaveAfterDialog(list, sent, typed);
    if (!saved && saved.Code() != KORPdmStatusCode::Cancelled) KORPdmAutoTellRefusal("Save", saved.Message());
    return saved;
  }
  // The save the dialog was answered for: into the file typed in the sent folder, else the sent file.
  KORPdmStatus SaveAfterDialog(KORPdmRecordList& list, const std::string& sent, const std::string& typed) {
    if (!typed.empty()) {
      if (typed.find_first_of("/\\") != std::string::npos || typed == "." || typed == "..")
        return KORPdmStatus::Failure("the file name typed names a folder: " + typed);
      // The folder stays the one sent: the sent path itself when it names a folder, else the file's folder.
      std::string folder = sent;
      std::error_code error;
      if (!std::filesystem::is_directory(sent, error)) folder = std::filesystem::path(sent).parent_path().string();
      const std::string path = (std::filesystem::path(folder) / typed).string();
      // The caller's list changes only with a successful save.
      KORPdmRecordList renamed;
      renamed.CopyExternal(list);
      if (auto set = renamed.SetValueAsString(0, "FILE_NAME", path); !set) return set;
      if (auto status = StoreDocument(renamed); !status) return status;
      list.CopyExternal(renamed);
      return KORPdmStatus::Ok();
    }
    return StoreDocument(list);
  }
  // Opens the save operation: the saves up to its end are one transaction.
  KORPdmStatus BeginSaveOperation(const KORDispatchArgs&) {
    // The operation opened again after one that kept none of its writes is still that save's.
    if (!State()->saveOperationRefused) State()->lastRefusal.clear();
    State()->saveOperationRefused = false;
    Core().Database().BeginSaveOperation();
    return KORPdmStatus::Ok();
  }
  // Why the client refused the first call it refused since the save operation began; empty when none.
  KORVariant GetLastRefusal(const KORDispatchArgs&) { return KORPdmAutoText(State()->lastRefusal); }
  // Closes it: keeps its writes, or, when a save inside failed, none of them.
  KORPdmStatus EndSaveOperation(const KORDispatchArgs&) {
    KORPdmStatus ended = Core().Database().EndSaveOperation();
    State()->saveOperationRefused = !ended;
    return ended;
  }
  // The values the last save left out, one row each: ATTRIBUTE_NAME and REASON; no row when it stored every
  // value (or failed whole).
  KORVariant GetRefusedValues(const KORDispatchArgs&) {
    KORPdmRecordList list;
    (void)list.AddHeader("ATTRIBUTE_NAME", 257, KORPdmType::Text);
    (void)list.AddHeader("REASON", 1025, KORPdmType::Text);
    list.ClearRecords();
    for (size_t i = 0; i < _refused.size(); ++i) {
      const int row = static_cast<int>(i);
      (void)list.SetValueAsString(row, "ATTRIBUTE_NAME", _refused[i].attribute);
      (void)list.SetValueAsString(row, "REASON", _refused[i].reason);
    }
    return KORPdmAutoObjectAnswer(KORPdmMakeRecordList(State(), std::move(list)));
  }
  // A failed save inside a save operation undoes the whole operation at its end; a cancel changes nothing. A
  // value the document's attribute cannot hold is left out, the others stored, and told by RefusedValues.
  KORPdmStatus StoreDocument(KORPdmRecordList& list) {
    KORPdmObjectRef ref;
    KORPdmSession& session = Core();
    KORPdmStatus status = KORPdmStatus::Ok();
    _refused.clear();
    try {
      status = session.ObjectStore().SaveDocument(list, ref, &_refused);
    } catch (...) {
      _refused.clear();
      session.Database().FailSaveOperation();
      throw;
    }
    if (!status) _refused.clear();
    if (!status && status.Code() != KORPdmStatusCode::Cancelled) session.Database().FailSaveOperation();
    return status;
  }
  // (record list): the life-cycle operations on the document row 0 names, through the PDM's life-cycle
  // dialog; a check in or release takes the documents below it along, a check out or new release the
  // document alone, into the folder of the file row 0 names (where the CAD side holds it). The CAD side hears
  // them as it hears those of the PDM's own window: it has the same work to do around them.
  KORPdmStatus CheckIn(const KORDispatchArgs& args) { return LifeCycle("CHECKIN", args, true); }
  KORPdmStatus Approve(const KORDispatchArgs& args) { return LifeCycle("APPROVE", args, true); }
  KORPdmStatus CheckOut(const KORDispatchArgs& args) { return LifeCycle("CHECKOUT", args, false); }
  KORPdmStatus NewRelease(const KORDispatchArgs& args) { return LifeCycle("NEWRELEASE", args, false); }
  KORPdmStatus LifeCycle(const std::string& operation, const KORDispatchArgs& args, bool tree) {
    KORPdmRecordList list = KORPdmAutoRecordListArg(args, 0);  // a look-up leaves the caller's list alone
    KORPdmObjectRef ref;
    // A row that names its object by identity means that revision, else the latest of its document. The row's
    // folder is where the CAD side holds the file or wants it, not where the PDM's document lies: the document
    // is the one of that file name.
    const std::filesystem::path held(list.GetValue(0, "FILE_NAME").AsString());
    KORPdmRecordList named = list;
    if (held.has_filename()) (void)named.SetValueAsString(0, "FILE_NAME", held.filename().string());
    if (auto status = ParentOf(Core().ObjectStore(), named, ref); !status) return status;
    KORPdmRecordList parameters;
    if ((operation == "CHECKOUT" || operation == "NEWRELEASE") && held.is_absolute() && held.has_parent_path()) {
      (void)parameters.AddHeader("DIRECTORY", 257, KORPdmType::Text);
      (void)parameters.SetValueAsString(0, "DIRECTORY", held.parent_path().string());
    }
    return KORPdmAutoRunLifeCycle(State(), _usid, operation, {ref}, parameters.RecordCount() ? &parameters : nullptr,
                                  nullptr, true, tree, true);
  }
  // The store of the integration's set-up screens, for a session connected to its database.
  KORVariant GetIntegrationGUIStore(const KORDispatchArgs&) {
    (void)Core().Database();
    return KORPdmAutoObjectAnswer(KORPdmMakeIntegrationGUIStore(State(), _usid));
  }
  KORVariant GetSession(const KORDispatchArgs&) {
    (void)Core();
    return KORPdmAutoObjectAnswer(KORPdmMakeSession(State(), _usid));
  }
  // (application name, user, password). An empty user and password join a session of this client that is
  // logged in to the same database already (so a script reaches the session its user opened), and
  // otherwise ask the PDM's login dialog.
  KORPdmStatus UserLogin(const KORDispatchArgs& args) {
    const std::string user = KORPdmAutoArgText(args, 1);
    const std::string password = KORPdmAutoArgText(args, 2);
    KORPdmSession& session = Core();
    if (user.empty() && password.empty() && session.IsConnected() && !session.IsLoggedIn()) {
      if (const KORPdmSession* open = LoggedInPeer(session)) {
        State()->joined[_usid] = open->Usid();
        return KORPdmStatus::Ok();
      }
    }
    return session.UserLogin(user, password, AskLogin);
  }
  // (application name): the integration must be registered in the database and the user logged in.
  KORPdmStatus Initialize(const KORDispatchArgs& args) {
    KORPdmSession& session = Core();
    if (!session.IsLoggedIn()) return KORPdmStatus::Failure("Initialize needs a logged-in user");
    const std::string name = KORPdmAutoArgText(args, 0);
    const KORPdmIntegration* integration = session.Database().MetaInfo().Integration(name);
    if (!integration || !integration->registered)
      return KORPdmStatus::Failure("the integration " + name + " is not registered");
    auto& started = SessionState().initializedIntegrations;
    if (std::find(started.begin(), started.end(), name) == started.end()) started.push_back(name);
    return KORPdmStatus::Ok();
  }
  KORPdmStatus Terminate(const KORDispatchArgs&) {
    (void)Core();
    SessionState().initializedIntegrations.clear();
    SessionState().mainWindow = nullptr;
    return KORPdmStatus::Ok();
  }
  KORVariant GetDefaultWorkFolder(const KORDispatchArgs&) { return KORPdmAutoText(Core().DefaultWorkFolder()); }
  KORVariant GetTemporaryFolder(const KORDispatchArgs&) { return KORPdmAutoText(Core().TemporaryFolder()); }
  KORVariant GetIntegrationStore(const KORDispatchArgs&) {
    (void)Core().Database();
    return KORPdmAutoObjectAnswer(KORPdmMakeIntegrationStore(State(), _usid));
  }
  // (window handle as a number, use-main-window flag): the owner of the PDM's own dialogs.
  KORVariant SetMainWindowHandle(const KORDispatchArgs& args) {
    (void)Core();
    KORVariant handle(args[0]);
    SessionState().mainWindow =
        SUCCEEDED(handle.ChangeType(VT_I8)) ? reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle.llVal)) : nullptr;
    return KORVariant();
  }
  // (record list, out object id, out class id): row 0 names the document; its REVISION_STG,
  // UNDER_OPERATION and STATE are filled in, with CLASS_ID and OBJECT_ID of the object found.
  KORPdmStatus FindObject(const KORDispatchArgs& args) {
    KORPdmRecordList& list = KORPdmAutoRecordListArg(args, 0);
    KORPdmObjectRef ref;
    if (auto status = Find(list, ref); !status) return status;
    // A caller that declares "CHECKED_OUT_BY" is told who holds the object checked out (empty when nobody).
    if (list.HeaderIndex("CHECKED_OUT_BY") >= 0) {
      KORPdmObjectInfo info;
      if (auto status = Core().ObjectStore().RetrieveObject(ref, info); !status) return status;
      if (auto set = list.SetValueAsString(0, "CHECKED_OUT_BY", info.checkedOutBy); !set) return set;
    }
    if (args.size() > 1) args.SetOut(1, KORVariant(LONG(ref.objectId)));
    if (args.size() > 2) args.SetOut(2, KORVariant(SHORT(ref.classId)));
    return KORPdmStatus::Ok();
  }
  // (record list): the state of the document row 0 names, -1 when the PDM has none.
  KORVariant GetObjectState(const KORDispatchArgs& args) {
    KORPdmRecordList list = KORPdmAutoRecordListArg(args, 0);  // a look-up leaves the caller's list alone
    KORPdmObjectRef ref;
    if (!Find(list, ref)) return KORVariant(SHORT(-1));
    int32_t state = -1;
    (void)list.GetValueAsInteger(0, "STATE", state);
    return KORVariant(SHORT(state));
  }
  // (link class id, mechanism id): the satellite class the links of that class get, or nothing.
  KORVariant GetSatelliteClassByCLB(const KORDispatchArgs& args) {
    const int16_t satellite = Core().Database().MetaInfo().SatelliteClass(args.Short(0), args.Short(1));
    if (!satellite) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmMakeClass(State(), _usid, satellite));
  }
  // (link object, satellite class): the satellite objects of the link the object names by its identifier,
  // one per instance record, with RQX_INSTANCE_NAME and the twelve position numbers as their data; nothing
  // for a class that is not the link class's satellite.
  KORVariant RetrieveSatelliteObjects(const KORDispatchArgs& args) {
    const KORPdmObjectRef linkObject = KORPdmAutoObjectArg(State(), args, 0);
    const int16_t satelliteClass = KORPdmAutoClassIdArg(args, 1);
    KORPdmLink link;
    if (auto status = Core().ObjectStore().GetLink(linkObject.objectId, link); !status) {
      if (status.Code() == KORPdmStatusCode::NothingFound) return KORVariant();
      throw KORPdmError(status.Message());
    }
    const KORPdmMetaInfo& meta = Core().Database().MetaInfo();
    int16_t satellite = 0;
    for (const auto& mechanism : meta.mechanisms)
      if (mechanism.classId == link.linkClassId && mechanism.satelliteClassId == satelliteClass)
        satellite = mechanism.satelliteClassId;
    if (!satellite || linkObject.classId != link.linkClassId) return KORVariant();
    // In the order the store keeps a position.
    static constexpr const char* kPosition[12] = {"RQX_A11", "RQX_A12", "RQX_A13", "RQX_A21", "RQX_A22", "RQX_A23",
                                                  "RQX_A31", "RQX_A32", "RQX_A33", "RQX_U1",  "RQX_U2",  "RQX_U3"};
    std::vector<std::pair<KORPdmObjectRef, KORPdmRecord>> objects;
    for (const KORPdmInstance& instance : link.instances) {
      KORPdmRecord record;
      (void)record.SetValue("RQX_INSTANCE_NAME", KORPdmValue(instance.name), KORPdmType::Text);
      for (size_t k = 0; k < 12; ++k)
        (void)record.SetValue(kPosition[k], KORPdmValue(instance.position[k]), KORPdmType::Double);
      objects.emplace_back(KORPdmObjectRef{satellite, instance.id}, std::move(record));
    }
    return KORPdmAutoObjectAnswer(KORPdmMakeObjectsWithData(State(), _usid, std::move(objects)));
  }
  // (class id, object id, operation name): 0 when the operation may run on the object now.
  KORPdmStatus IsOperationAllowed(const KORDispatchArgs& args) {
    const KORPdmObjectRef ref{args.Short(0), args.Long(1)};
    return Core().LifeCycle().IsOperationAllowed(ref, KORPdmAutoArgText(args, 2));
  }
  // (record list, operation code): 1 when the operation may run now on the document row 0 names, else 0.
  // A document the PDM does not hold yet may only be saved.
  KORVariant IsOperationAllowedOnRecord(const KORDispatchArgs& args) {
    KORPdmRecordList list = KORPdmAutoRecordListArg(args, 0);  // a look-up leaves the caller's list alone
    const char* operation = OperationOfCode(args.Short(1));
    if (!operation) return KORVariant(SHORT(0));
    KORPdmObjectRef ref;
    if (auto found = Core().ObjectStore().FindObject(list, ref); !found) {
      if (found.Code() != KORPdmStatusCode::NothingFound) return KORVariant(SHORT(0));
      return KORVariant(SHORT(std::string_view(operation) == "SAVE" ? 1 : 0));
    }
    return KORVariant(SHORT(Core().LifeCycle().IsOperationAllowed(ref, operation).IsOk() ? 1 : 0));
  }
  // (item list, behaviour list, attribute list, out list): the children of the document row 0 of the item
  // list names (by OBJECT_ID and CLASS_ID when OBJECT_FOUND is 1, that very revision; else by its file),
  // one row per link, through links of the behaviours the LINK_BEHAVIOR column lists (all behaviours when
  // the list has no row); the attribute list's headers name child attributes to add.
  KORPdmStatus GetLinkedObjects(const KORDispatchArgs& args) {
    KORPdmRecordList item = KORPdmAutoRecordListArg(args, 0);
    const KORPdmRecordList behaviorList = KORPdmAutoRecordListArg(args, 1);
    const KORPdmRecordList attributes = KORPdmAutoRecordListArg(args, 2);
    KORPdmRecordList& out = KORPdmAutoRecordListArg(args, 3);
    std::vector<std::string> behaviors;
    for (int row = 0; row < behaviorList.RecordCount(); ++row) {
      std::string behavior;
      if (behaviorList.GetValueAsString(row, "LINK_BEHAVIOR", behavior) && !behavior.empty()) behaviors.push_back(behavior);
    }
    // Rows without a behaviour ask for nothing: only a list with no row at all means every behaviour.
    if (behaviorList.RecordCount() > 0 && behaviors.empty()) return KORPdmStatus::Ok();
    KORPdmObjectRef parent;
    if (auto status = LinkedParentOf(item, parent); !status) return status;
    std::vector<KORPdmLink> links;
    if (auto status = Core().ObjectStore().GetLinks(parent, behaviors, links); !status) return status;
    return FillLinkedObjects(links, attributes, out);
  }

  // (item list, referenced objects, link behaviours): the links of the document row 0 of the item list names,
  // of the behaviours listed, become those to the referenced objects; see WriteLinks.
  KORPdmStatus UpdateLinks(const KORDispatchArgs& args) {
    const KORPdmRecordList item = KORPdmAutoRecordListArg(args, 0);
    KORPdmRecordList& referenced = KORPdmAutoRecordListArg(args, 1);
    const KORPdmRecordList behaviors = KORPdmAutoRecordListArg(args, 2);
    return WriteLinks("UpdateLinks", item, referenced, behaviors, nullptr);
  }
  // (item list, referenced objects, link behaviours, instances): the same, each link of the documents tree
  // getting the instance records of its child (one satellite per record, its name and position).
  KORPdmStatus UpdateLinksWithInstances(const KORDispatchArgs& args) {
    const KORPdmRecordList item = KORPdmAutoRecordListArg(args, 0);
    KORPdmRecordList& referenced = KORPdmAutoRecordListArg(args, 1);
    const KORPdmRecordList behaviors = KORPdmAutoRecordListArg(args, 2);
    const KORPdmRecordList instances = KORPdmAutoRecordListArg(args, 3);
    return WriteLinks("UpdateLinksWithInstances", item, referenced, behaviors, &instances);
  }
  // A referenced row names its child by OBJECT_ID and CLASS_ID when OBJECT_FOUND is 1, else by its standard
  // columns (the latest revision of that document); rows of one child and behaviour make one link whose
  // quantity adds up their LINK_QUANTITY (1 where none is given). Each row gets VRCAD_RET_STAT: 0, or 1 for a
  // child the PDM cannot link. All or nothing: one row that cannot be linked changes no link. Inside a save
  // operation a thrown error undoes the operation, as a failed save does.
  KORPdmStatus WriteLinks(std::string_view operation, const KORPdmRecordList& item, KORPdmRecordList& referenced,
                          const KORPdmRecordList& behaviorList, const KORPdmRecordList* instances) {
    KORPdmSession& session = Core();
    try {
      KORPdmObjectStore store = session.ObjectStore();
      KORPdmObjectRef parent;
      if (auto status = ParentOf(store, item, parent); !status) return status;
      std::vector<std::string> behaviors;
      for (int row = 0; row < behaviorList.RecordCount(); ++row) {
        std::string behavior;
        if (behaviorList.GetValueAsString(row, "LINK_BEHAVIOR", behavior) && !behavior.empty()) behaviors.push_back(behavior);
      }
      if (auto added = referenced.AddHeader("VRCAD_RET_STAT", 2, KORPdmType::SmallInt); !added) return added;
      std::vector<KORPdmLinkSpec> links;
      bool refused = false;
      const KORPdmMetaInfo& meta = session.Database().MetaInfo();
      for (int row = 0; row < referenced.RecordCount(); ++row) {
        KORPdmObjectRef child;
        std::string behavior;
        (void)referenced.GetValueAsString(row, "LINK_BEHAVIOR", behavior);
        const bool found = ChildOf(store, referenced, row, child).IsOk() && !behavior.empty() && meta.LinkBehavior(behavior);
        (void)referenced.SetValueAsSmallInt(row, "VRCAD_RET_STAT", found ? 0 : 1);
        if (found) {
          // The object linked, so that the caller knows what the row became.
          (void)referenced.AddHeader("OBJECT_ID", 4, KORPdmType::Integer);
          (void)referenced.AddHeader("CLASS_ID", 2, KORPdmType::SmallInt);
          (void)referenced.SetValueAsInteger(row, "OBJECT_ID", child.objectId);
          (void)referenced.SetValueAsSmallInt(row, "CLASS_ID", child.classId);
        }
        if (!found) {
          refused = true;
          continue;
        }
        const KORPdmValue given = referenced.GetValue(row, "LINK_QUANTITY");
        const int32_t quantity = given.IsEmpty() ? 1 : static_cast<int32_t>(given.AsInteger().value_or(1));
        auto same = std::find_if(links.begin(), links.end(), [&](const KORPdmLinkSpec& link) {
          return link.child == child && SameName(link.behavior, behavior);
        });
        if (same != links.end()) {
          same->quantity += quantity;
          continue;
        }
        links.push_back({child, behavior, quantity, {}});
      }
      if (refused) return KORPdmStatus::Failure("some referenced objects cannot be linked (VRCAD_RET_STAT)");
      if (instances) {
        if (auto status = PlaceInstances(store, *instances, meta, links); !status) return status;
      }
      return store.ReplaceLinks(parent, behaviors, links, operation);
    } catch (...) {
      session.Database().FailSaveOperation();
      throw;
    }
  }
  KORPdmStatus ParentOf(const KORPdmObjectStore& store, const KORPdmRecordList& item, KORPdmObjectRef& parent) const {
    int32_t objectId = 0, classId = 0;
    if (item.RecordCount() == 1 && item.GetValueAsInteger(0, "OBJECT_ID", objectId) && objectId > 0 &&
        item.GetValueAsInteger(0, "CLASS_ID", classId)) {
      parent = {static_cast<int16_t>(classId), objectId};
      KORPdmObjectInfo info;
      return store.RetrieveObject(parent, info);
    }
    KORPdmRecordList copy = Standard(item, 0);
    return store.FindObject(copy, parent);
  }
  KORPdmStatus LinkedParentOf(KORPdmRecordList& item, KORPdmObjectRef& parent) const {
    int32_t found = 0, objectId = 0, classId = 0;
    if (item.RecordCount() >= 1 && item.GetValueAsInteger(0, "OBJECT_FOUND", found) && found == 1 &&
        item.GetValueAsInteger(0, "OBJECT_ID", objectId) && item.GetValueAsInteger(0, "CLASS_ID", classId)) {
      parent = {static_cast<int16_t>(classId), objectId};
      KORPdmObjectInfo info;
      return Core().ObjectStore().RetrieveObject(parent, info);
    }
    return Core().ObjectStore().FindObject(item, parent);
  }
  static KORPdmStatus ChildOf(const KORPdmObjectStore& store, const KORPdmRecordList& referenced, int row,
                              KORPdmObjectRef& child) {
    int32_t found = 0, objectId = 0, classId = 0;
    if (referenced.GetValueAsInteger(row, "OBJECT_FOUND", found) && found == 1 &&
        referenced.GetValueAsInteger(row, "OBJECT_ID", objectId) && referenced.GetValueAsInteger(row, "CLASS_ID", classId)) {
      child = {static_cast<int16_t>(classId), objectId};
      KORPdmObjectInfo info;
      return store.RetrieveObject(child, info);
    }
    KORPdmRecordList one = Standard(referenced, row);
    return store.FindObject(one, child);
  }
  // The columns that name a document (the others of a row instruct the link, they describe no object).
  static KORPdmRecordList Standard(const KORPdmRecordList& list, int row) {
    KORPdmRecordList one;
    for (const char* column : {"FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "FILE_TYPE"}) {
      if (list.HeaderIndex(column) < 0) continue;
      (void)one.AddHeader(column, 257, KORPdmType::Text);
      (void)one.SetValue(0, column, list.GetValue(row, column));
    }
    return one;
  }
  static bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
  }
  // Each instance row goes to the documents-tree link of the child the PDM finds for its FILE_NAME, component
  // name and integration behaviour (the first such link); a row whose child is not linked is refused.
  static KORPdmStatus PlaceInstances(const KORPdmObjectStore& store, const KORPdmRecordList& instances,
                                     const KORPdmMetaInfo& meta, std::vector<KORPdmLinkSpec>& links) {
    static constexpr const char* kPositionColumns[12] = {"RQX_A11", "RQX_A12", "RQX_A13", "RQX_A21", "RQX_A22", "RQX_A23",
                                                         "RQX_A31", "RQX_A32", "RQX_A33", "RQX_U1", "RQX_U2", "RQX_U3"};
    for (int row = 0; row < instances.RecordCount(); ++row) {
      KORPdmRecordList one = Standard(instances, row);
      KORPdmObjectRef child;
      if (auto found = store.FindObject(one, child); !found) return found;
      KORPdmLinkSpec* target = nullptr;
      for (size_t i = 0; i < links.size() && !target; ++i) {
        const KORPdmLinkBehaviorDef* behavior = meta.LinkBehavior(links[i].behavior);
        const KORPdmClassDef* linkClass = behavior ? meta.Class(behavior->linkClassId) : nullptr;
        if (links[i].child == child && linkClass && linkClass->name == "Documents Tree") target = &links[i];
      }
      if (!target) return KORPdmStatus::Failure("an instance record names a child that is not linked");
      KORPdmInstance instance;
      instance.name = instances.GetValue(row, "RQX_INSTANCE_NAME").AsString();
      for (size_t k = 0; k < 12; ++k) {
        double value = 0;
        (void)instances.GetValueAsDouble(row, kPositionColumns[k], value);
        instance.position[k] = value;
      }
      target->instances.push_back(std::move(instance));
    }
    return KORPdmStatus::Ok();
  }

  // The life-cycle operation behind a code of the CAD-integration calls; null for a code of none.
  static const char* OperationOfCode(short code) {
    static const char* const names[] = {"SAVE", "CHECKOUT", "CHECKIN", "APPROVE", "NEWRELEASE", "FREEZE"};
    return code >= 1 && code <= 6 ? names[code - 1] : nullptr;
  }
  // Builds the rows aside and hands them over whole, so a failure leaves the caller's list as it was.
  KORPdmStatus FillLinkedObjects(const std::vector<KORPdmLink>& links, const KORPdmRecordList& attributes,
                                 KORPdmRecordList& out) const {
    KORPdmRecordList rows;
    rows.CopyExternal(out);
    for (auto [name, size, type] : {std::tuple{"OBJECT_ID", int16_t{4}, KORPdmType::Integer},
                                    std::tuple{"CLASS_ID", int16_t{2}, KORPdmType::SmallInt},
                                    std::tuple{"LINK_BEHAVIOR", int16_t{257}, KORPdmType::Text},
                                    std::tuple{"QUANTITY", int16_t{4}, KORPdmType::Integer}})
      if (auto added = rows.AddHeader(name, size, type); !added) return added;
    const KORPdmMetaInfo& meta = Core().Database().MetaInfo();
    for (const KORPdmLink& link : links) {
      const int row = rows.RecordCount();
      if (auto set = rows.SetValueAsInteger(row, "OBJECT_ID", link.child.objectId); !set) return set;
      (void)rows.SetValueAsSmallInt(row, "CLASS_ID", link.child.classId);
      (void)rows.SetValueAsString(row, "LINK_BEHAVIOR", link.behavior);
      (void)rows.SetValueAsInteger(row, "QUANTITY", link.quantity);
      std::vector<std::string> names;
      for (const KORPdmColumn& column : attributes.Columns())
        if (meta.Attribute(link.child.classId, column.name)) names.push_back(column.name);
      if (names.empty()) continue;
      KORPdmRecord values;
      if (auto status = Core().ObjectStore().GetAttributes(link.child, names, values); !status) return status;
      for (size_t i = 0; i < values.Columns().size(); ++i) {
        const KORPdmColumn& column = values.Columns()[i];
        if (auto added = rows.AddHeader(column.name, column.size, column.type); !added) return added;
        if (auto set = rows.SetValue(row, column.name, values.Values()[i]); !set) return set;
      }
    }
    out.CopyExternal(rows);
    return KORPdmStatus::Ok();
  }
  KORPdmSession& Core() const { return State()->Session(_usid); }
  // Another session of the client, logged in to the database this one is connected to.
  const KORPdmSession* LoggedInPeer(const KORPdmSession& session) const {
    KORPdmClient& client = State()->Client();
    for (int i = 0; i < client.SessionCount(); ++i) {
      const KORPdmSession& other = client.Session(i);
      if (&other != &session && other.IsLoggedIn() && other.IsConnected() &&
          other.DatabaseEntry().alias == session.DatabaseEntry().alias && !State()->joined.count(other.Usid()))
        return &other;
    }
    return nullptr;
  }
  KORPdmStatus Find(KORPdmRecordList& list, KORPdmObjectRef& ref) const {
    if (auto status = Core().ObjectStore().FindObject(list, ref); !status) return status;
    if (auto added = list.AddHeader("CLASS_ID", 2, KORPdmType::SmallInt); !added) return added;
    if (auto added = list.AddHeader("OBJECT_ID", 4, KORPdmType::Integer); !added) return added;
    if (auto set = list.SetValueAsSmallInt(0, "CLASS_ID", ref.classId); !set) return set;
    return list.SetValueAsInteger(0, "OBJECT_ID", ref.objectId);
  }
  KORPdmAutoSessionState& SessionState() const { return State()->SessionState(_usid); }
  int32_t _usid;
  std::vector<KORPdmRefusedValue> _refused;  // what the last save left out
};

}  // namespace

KORComPtr<IDispatch> KORPdmMakeCADInterface(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<CADInterface>(state, usid);
}
