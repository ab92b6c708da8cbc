// The PDM's life-cycle operations as its screens and its session utility run them: the life-cycle dialog when
// asked for, the events heard by the CAD integration (with what they carry), the operation on each object (and
// on the objects below it, for an operation on the tree), every object checked before anything changes.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "KORPdmAutoDialog.h"
#include "KORPdmAutoObject.h"
#include "KORVtDispIds.h"

namespace {

namespace Id = KORVtDispId;

constexpr const char* kLifeCycleDialog = "VantorelLifeCycle";
constexpr const char* kMessageBox = "VantorelMessage";

bool Is(const std::string& operation, const char* name) { return operation == name; }

// What the end of an operation tells the CAD integration: which operation, and whether every object went
// through it.
class FinishedOperation final : public KORPdmAutoObject {
 public:
  FinishedOperation(KORPdmAutoStateHandle state, KORPdmOperationDef def, bool completed)
      : KORPdmAutoObject(u"VtFinishedOperation", std::move(state)), _def(std::move(def)), _completed(completed) {
    Register(this, {
        {kGet, u"Id", Id::FinishedOperation::Id, 0, 0, &FinishedOperation::GetId},
        {kGet, u"Completed", Id::FinishedOperation::Completed, 0, 0, &FinishedOperation::GetCompleted},
        {kGet, u"Name", Id::FinishedOperation::Name, 0, 0, &FinishedOperation::GetName},
    });
  }

 private:
  KORVariant GetId(const KORDispatchArgs&) { return KORVariant(SHORT(_def.id)); }
  KORVariant GetCompleted(const KORDispatchArgs&) { return KORVariant(_completed); }
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(_def.name); }

  KORPdmOperationDef _def;
  bool _completed;
};

// A sink refuses an event by answering 1 or failing; a sink that does not listen to the event has no say.
bool Refused(const std::vector<KORFireResult>& results) {
  for (const auto& result : results) {
    if (result.status == DISP_E_MEMBERNOTFOUND) continue;
    if (FAILED(result.status)) return true;
    if (!result.result.IsEmpty()) {
      KORVariant answer(result.result);
      if (SUCCEEDED(answer.ChangeType(VT_I4)) && answer.lVal == 1) return true;
    }
  }
  return false;
}

// What the operation does to an object's file in the folder it works in: left as it is (0), copied where there
// was none (1), a read-only earlier copy replaced (2), a writable file that differs from the vault's found
// there (3), which a check out or new release replaces and a copy keeps.
constexpr int16_t kFileLeft = 0;
constexpr int16_t kFileCopied = 1;
constexpr int16_t kFileReplacedCopy = 2;
constexpr int16_t kFileChangedThere = 3;
constexpr int16_t kNoOverwrite = 0;
constexpr int16_t kOverwritten = 1;
constexpr int16_t kKept = 2;
// What this PDM does on every check in: the object is not kept checked out, its local copy is kept read-only,
// in its plain mode.
constexpr int16_t kKeepCheckedOut = 0;
constexpr int16_t kKeepLocalCopy = 1;
constexpr int16_t kCheckInMode = 1;

struct LocalFileFate {
  int16_t status = kFileLeft;
  int16_t overwrite = kNoOverwrite;
};

bool BringsVaultFile(const std::string& operation) {
  return Is(operation, "CHECKOUT") || Is(operation, "NEWRELEASE") || Is(operation, "CopyFile");
}

std::string WithoutClosingSeparator(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

// The folder the object's file is in once the operation is over: the given target of a check out, new release
// or copy of a vault file, else where the user works on it now.
std::string FolderAfter(const std::string& operation, const KORPdmObjectInfo& info, const std::string& target) {
  if (BringsVaultFile(operation) && info.InVault() && !target.empty()) return WithoutClosingSeparator(target);
  return WithoutClosingSeparator(info.LocalFolder());
}

LocalFileFate FateOfLocalFile(const std::string& operation, const KORPdmObjectInfo& info, const std::string& folder) {
  if (!BringsVaultFile(operation) || !info.InVault() || info.cadRefFileName.empty()) return {};
  const std::string target = (std::filesystem::path(folder) / info.cadRefFileName).lexically_normal().string();
  switch (KORPdmLocalFileAgainstVault(target, info.vaultFile)) {
    case KORPdmLocalFile::Missing: return {kFileCopied, kNoOverwrite};
    case KORPdmLocalFile::ReadOnlyCopy: return {kFileReplacedCopy, kNoOverwrite};
    case KORPdmLocalFile::Changed: return {kFileChangedThere, Is(operation, "CopyFile") ? kKept : kOverwritten};
    default: return {};
  }
}

// Where a check out or a new release asked with no folder puts the object's file: back where its user stored it
// last, when that was the user who asks; else into that user's work folder, so that one user's operation
// never writes into another user's folder (refused when he has none). Empty for the object's own folder.
KORPdmStatus DefaultTargetFolder(const KORPdmSession& session, const std::string& operation, KORPdmObjectRef ref,
                                 std::string& out) {
  out.clear();
  if (!Is(operation, "CHECKOUT") && !Is(operation, "NEWRELEASE")) return KORPdmStatus::Ok();
  KORPdmObjectStore store = session.ObjectStore();
  KORPdmObjectInfo info;
  KORPdmRecord record;
  if (!store.RetrieveObject(ref, info) || !info.InVault() || !store.GetAttributes(ref, {"USER_ID_MOD"}, record))
    return KORPdmStatus::Ok();
  const std::string& login = session.User().login;
  if (KORPdmAutoSameLogin(record.GetValue("USER_ID_MOD").AsString(), login)) return KORPdmStatus::Ok();
  out = session.DefaultWorkFolder();
  if (out.empty())
    return KORPdmStatus::Failure("no work folder is defined for " + login + " to put " + info.cadRefFileName + " in");
  return KORPdmStatus::Ok();
}

// Whether an object below the one asked for takes part in the operation on the tree: it is in a state the
// operation starts from (a release checks in what is new or checked out first).
bool JoinsTree(const std::string& operation, int16_t state) {
  if (Is(operation, "CHECKIN")) return state == KORPdmState::New || state == KORPdmState::CheckedOut;
  if (Is(operation, "APPROVE"))
    return state == KORPdmState::New || state == KORPdmState::CheckedIn || state == KORPdmState::CheckedOut;
  if (Is(operation, "CHECKOUT")) return state == KORPdmState::CheckedIn;
  if (Is(operation, "NEWRELEASE")) return state == KORPdmState::Released;
  return false;
}

// A check out or a new release of an object takes along what keeps its file (a drawing's sheets): those are
// no members of their own.
KORPdmStatus LeaveOutTakenAlong(const KORPdmSession& session, const std::string& operation,
                                std::vector<KORPdmObjectRef>& members) {
  if (!Is(operation, "CHECKOUT") && !Is(operation, "NEWRELEASE")) return KORPdmStatus::Ok();
  const KORPdmLifeCycle lifeCycle = session.LifeCycle();
  std::vector<KORPdmObjectRef> along;
  for (const auto& ref : members) {
    std::vector<KORPdmObjectRef> sharing;
    if (auto status = lifeCycle.SharedFileObjects(ref, sharing); !status) return status;
    along.insert(along.end(), sharing.begin(), sharing.end());
  }
  std::erase_if(members, [&](const KORPdmObjectRef& ref) { return std::find(along.begin(), along.end(), ref) != along.end(); });
  return KORPdmStatus::Ok();
}

// Each object, with those below it when asked, children before their parents and each once.
KORPdmStatus Members(const KORPdmSession& session, const std::string& operation, const std::vector<KORPdmObjectRef>& refs,
                     bool tree, std::vector<KORPdmObjectRef>& out) {
  out.clear();
  if (!tree) {
    for (const auto& ref : refs)
      if (std::find(out.begin(), out.end(), ref) == out.end()) out.push_back(ref);
    return LeaveOutTakenAlong(session, operation, out);
  }
  KORPdmObjectStore store = session.ObjectStore();
  std::vector<KORPdmObjectRef> visited;
  struct Walk {
    KORPdmObjectStore& store;
    const std::string& operation;
    std::vector<KORPdmObjectRef>& visited;
    std::vector<KORPdmObjectRef>& out;
    KORPdmStatus Visit(KORPdmObjectRef ref, bool root) {
      if (std::find(visited.begin(), visited.end(), ref) != visited.end()) return KORPdmStatus::Ok();
      visited.push_back(ref);
      std::vector<KORPdmLink> links;
      if (auto status = store.GetLinks(ref, {}, links); !status) return status;
      for (const auto& link : links)
        if (auto status = Visit(link.child, false); !status) return status;
      KORPdmObjectInfo info;
      if (auto status = store.RetrieveObject(ref, info); !status) return status;
      if (root || (info.IsLatest() && JoinsTree(operation, info.state))) out.push_back(ref);
      return KORPdmStatus::Ok();
    }
  } walk{store, operation, visited, out};
  for (const auto& ref : refs)
    if (auto status = walk.Visit(ref, true); !status) return status;
  return LeaveOutTakenAlong(session, operation, out);
}

// Whether the operation may run on the object now; a release of a new or checked-out object checks it in first.
KORPdmStatus Allowed(const KORPdmSession& session, const std::string& operation, KORPdmObjectRef ref) {
  KORPdmLifeCycle lifeCycle = session.LifeCycle();
  if (Is(operation, "APPROVE")) {
    KORPdmObjectInfo info;
    if (auto status = session.ObjectStore().RetrieveObject(ref, info); !status) return status;
    if (info.state == KORPdmState::New || info.state == KORPdmState::CheckedOut) {
      if (!session.Database().HasRight(session.User(), "APPROVE"))
        return KORPdmStatus::Failure("the user " + session.User().login + " has no right to APPROVE");
      return lifeCycle.IsOperationAllowed(ref, "CHECKIN");
    }
  }
  return lifeCycle.IsOperationAllowed(ref, operation);
}

KORPdmStatus Run(KORPdmLifeCycle& lifeCycle, const KORPdmSession& session, const std::string& operation,
                 KORPdmObjectRef ref, const std::string& folder, KORPdmObjectRef& made) {
  made = ref;
  if (Is(operation, "CHECKIN")) return lifeCycle.CheckIn(ref);
  if (Is(operation, "CHECKOUT")) return lifeCycle.CheckOut(ref, folder);
  if (Is(operation, "NEWRELEASE")) return lifeCycle.NewRelease(ref, made, folder);
  if (Is(operation, "APPROVE")) {
    KORPdmObjectInfo info;
    if (auto status = session.ObjectStore().RetrieveObject(ref, info); !status) return status;
    if (info.state != KORPdmState::CheckedIn)
      if (auto status = lifeCycle.CheckIn(ref); !status) return status;
    return lifeCycle.Approve(ref);
  }
  return KORPdmStatus::Failure("the operation " + operation + " is no life-cycle operation");
}

}  // namespace

// The PDM's own message box, telling the user why it refused the operation.
void KORPdmAutoTellRefusal(const std::string& operation, const std::string& why) {
  KORUIJournal& journal = KORUIJournal::Instance();
  KORUIEntry show;
  show.kind = KORUIKind::MessageBox;
  show.event = "show";
  show.name = kMessageBox;
  show.title = "Vantorel";
  show.text = operation + " refused: " + why;
  show.choices = {"OK"};
  journal.Record(show);
  bool scripted = false;
  (void)journal.TakeAnswer(kMessageBox, &scripted);
}

// The PDM's life-cycle dialog: OK carries the operation out (also its default), anything else cancels it.
bool KORPdmAutoConfirmLifeCycle(const std::string& operation, const std::vector<KORPdmObjectRef>& refs) {
  std::string content;
  for (const auto& ref : refs) content += std::to_string(ref.classId) + "/" + std::to_string(ref.objectId) + " ";
  KORPdmAutoDialogAnswer reply =
      KORPdmAutoShowDialog(kLifeCycleDialog, operation, std::to_string(refs.size()) + " object(s)", content, KORUIButtonOK);
  KORPdmAutoRecordAnswer(kLifeCycleDialog, reply, KORUIButtonName(reply.button));
  return reply.button == KORUIButtonOK;
}

KORComPtr<IDispatch> KORPdmMakeFinishedOperation(const KORPdmAutoStateHandle& state, const KORPdmOperationDef& operation,
                                                 bool completed) {
  return KORPdmAutoMake<FinishedOperation>(state, operation, completed);
}

bool KORPdmAutoRefused(const std::vector<KORFireResult>& results) { return Refused(results); }

KORPdmStatus KORPdmAutoBeforeRunLists(const KORPdmSession& session, const KORPdmOperationDef& operation,
                                      const std::vector<KORPdmObjectRef>& members, const std::vector<std::string>& folders,
                                      KORPdmRecordList& objects, KORPdmRecordList& tasks) {
  if (folders.size() > 1 && folders.size() != members.size())
    return KORPdmStatus::Failure("the operation needs one target folder, or one per object");
  objects.Clear();
  tasks.Clear();
  KORPdmObjectStore store = session.ObjectStore();
  const bool approve = Is(operation.name, "APPROVE");
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  struct Column {
    const char* name;
    int16_t size;
    KORPdmType type;
  };
  static constexpr Column kTaskColumns[] = {
      {"CLASS_ID", 2, KORPdmType::SmallInt},          {"OBJECT_ID", 4, KORPdmType::Integer},
      {"OPERATION_ID", 2, KORPdmType::SmallInt},      {"FILE_NAME", 257, KORPdmType::Text},
      {"CAD_REF_FILE_NAME", 257, KORPdmType::Text},   {"DIRECTORY", 257, KORPdmType::Text},
      {"CAD_REF_DIRECTORY", 257, KORPdmType::Text},   {"RQX_COMPONENT_NAME", 257, KORPdmType::Text},
      {"REVISION", 33, KORPdmType::Text},             {"NM_FILE_OPER_STATUS", 2, KORPdmType::SmallInt},
      {"FIlE_OVERWRITE", 2, KORPdmType::SmallInt},    {"RQX_KEEP_CHECKEDOUT", 2, KORPdmType::SmallInt},
      {"RQX_KEEP_LOCAL_COPY", 2, KORPdmType::SmallInt}, {"CHECKININ_MODE", 2, KORPdmType::SmallInt}};
  for (const Column& column : kTaskColumns)
    if (auto status = tasks.AddHeader(column.name, column.size, column.type); !status) return status;
  for (const char* column : {"CLASS_ID", "OPERATION_ID"})
    if (auto status = objects.AddHeader(column, 2, KORPdmType::SmallInt); !status) return status;
  if (auto status = objects.AddHeader("OBJECT_ID", 4, KORPdmType::Integer); !status) return status;

  for (size_t i = 0; i < members.size(); ++i) {
    const KORPdmObjectRef ref = members[i];
    KORPdmObjectInfo info;
    if (auto status = store.RetrieveObject(ref, info); !status) return status;
    KORPdmRecord record;
    if (auto status = store.GetAttributes(ref, {}, record); !status) return status;
    (void)record.SetValue("CLASS_ID", KORPdmValue(int64_t{ref.classId}), KORPdmType::SmallInt);
    (void)record.SetValue("OBJECT_ID", KORPdmValue(int64_t{ref.objectId}), KORPdmType::Integer);
    (void)record.SetValue("OPERATION_ID", KORPdmValue(int64_t{operation.id}), KORPdmType::SmallInt);
    if (approve) {
      // What the release will write.
      (void)record.SetValue("RQX_APPROVED_BY", KORPdmValue(session.User().login), KORPdmType::Text);
      (void)record.SetValue("APPROVAL_DATE", KORPdmValue(now), KORPdmType::Date);
    }
    if (auto status = objects.CopyRecord(record); !status) return status;

    const std::string target = folders.empty() ? std::string() : folders.size() == 1 ? folders.front() : folders[i];
    const std::string after = FolderAfter(operation.name, info, target);
    const LocalFileFate fate = FateOfLocalFile(operation.name, info, after);
    const bool hasFile = !info.fileName.empty();
    std::string revision = info.revision;
    if (Is(operation.name, "NEWRELEASE")) revision = KORPdmNextRevision(info.revision);
    const int row = tasks.RecordCount();
    (void)tasks.SetValueAsSmallInt(row, "CLASS_ID", ref.classId);
    (void)tasks.SetValueAsInteger(row, "OBJECT_ID", ref.objectId);
    (void)tasks.SetValueAsSmallInt(row, "OPERATION_ID", operation.id);
    (void)tasks.SetValueAsString(row, "FILE_NAME", hasFile ? info.fileName : std::string());
    (void)tasks.SetValueAsString(row, "CAD_REF_FILE_NAME", hasFile ? info.cadRefFileName : std::string());
    (void)tasks.SetValueAsString(row, "DIRECTORY", hasFile ? after : std::string());
    (void)tasks.SetValueAsString(row, "CAD_REF_DIRECTORY", hasFile ? WithoutClosingSeparator(info.LocalFolder()) : std::string());
    (void)tasks.SetValueAsString(row, "RQX_COMPONENT_NAME", record.GetValue("RQX_COMPONENT_NAME").AsString());
    (void)tasks.SetValueAsString(row, "REVISION", revision);
    (void)tasks.SetValueAsSmallInt(row, "NM_FILE_OPER_STATUS", fate.status);
    (void)tasks.SetValueAsSmallInt(row, "FIlE_OVERWRITE", fate.overwrite);
    (void)tasks.SetValueAsSmallInt(row, "RQX_KEEP_CHECKEDOUT", kKeepCheckedOut);
    (void)tasks.SetValueAsSmallInt(row, "RQX_KEEP_LOCAL_COPY", kKeepLocalCopy);
    (void)tasks.SetValueAsSmallInt(row, "CHECKININ_MODE", kCheckInMode);
  }
  return KORPdmStatus::Ok();
}

namespace {

// CheckLocking's files: one record per member with a file, its name and folder where the user works on it, and
// in record 0 ("SERV") the operation run on each member.
KORPdmStatus CheckLockingFiles(const KORPdmAutoStateHandle& state, const KORPdmSession& session,
                               const KORPdmOperationDef& operation, const std::vector<KORPdmObjectRef>& members,
                               KORComPtr<IDispatch>& out) {
  KORPdmObjectStore store = session.ObjectStore();
  KORPdmRecordList files, operations;
  if (auto status = files.AddHeader("CLASS_ID", 2, KORPdmType::SmallInt); !status) return status;
  if (auto status = files.AddHeader("OBJECT_ID", 4, KORPdmType::Integer); !status) return status;
  if (auto status = files.AddHeader("FILE_NAME", 257, KORPdmType::Text); !status) return status;
  if (auto status = files.AddHeader("DIRECTORY", 257, KORPdmType::Text); !status) return status;
  if (auto status = operations.AddHeader("CLASS_ID", 2, KORPdmType::SmallInt); !status) return status;
  if (auto status = operations.AddHeader("OBJECT_ID", 4, KORPdmType::Integer); !status) return status;
  if (auto status = operations.AddHeader("OPERATION_ID", 2, KORPdmType::SmallInt); !status) return status;
  for (const KORPdmObjectRef& ref : members) {
    KORPdmObjectInfo info;
    if (auto status = store.RetrieveObject(ref, info); !status) return status;
    const int done = operations.RecordCount();
    (void)operations.SetValueAsSmallInt(done, "CLASS_ID", ref.classId);
    (void)operations.SetValueAsInteger(done, "OBJECT_ID", ref.objectId);
    (void)operations.SetValueAsSmallInt(done, "OPERATION_ID", operation.id);
    if (info.fileName.empty()) continue;
    const int row = files.RecordCount();
    (void)files.SetValueAsSmallInt(row, "CLASS_ID", ref.classId);
    (void)files.SetValueAsInteger(row, "OBJECT_ID", ref.objectId);
    (void)files.SetValueAsString(row, "FILE_NAME", info.cadRefFileName.empty() ? info.fileName : info.cadRefFileName);
    (void)files.SetValueAsString(row, "DIRECTORY", WithoutClosingSeparator(info.LocalFolder()));
  }
  out = KORPdmMakeRecordList(state, std::move(files));
  if (KORPdmAutoRecordListOf(out.Get())->RecordCount() > 0)
    return KORPdmAutoSetObjectValue(out.Get(), 0, "SERV", KORPdmMakeRecordList(state, std::move(operations)));
  return KORPdmStatus::Ok();
}

// Raises one event to every advised sink; true when a sink refused it.
bool RaiseRefusable(const KORPdmAutoStateHandle& state, DISPID event, std::span<const KORVariant> args) {
  std::vector<KORFireResult> heard;
  state->fireCadEvent(event, args, &heard);
  return Refused(heard);
}

}  // namespace

KORPdmStatus KORPdmAutoRunLifeCycle(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& operation,
                                    const std::vector<KORPdmObjectRef>& refs, const KORPdmRecordList* parameters,
                                    KORPdmRecordList* results, bool showDialog, bool tree, bool interactive,
                                    bool announced) {
  KORPdmSession& session = state->Session(usid);
  // A copy: the group's transaction, when refused, reads the meta information again.
  const KORPdmOperationDef* defined = session.Database().MetaInfo().OperationByName(operation);
  if (!defined) return KORPdmStatus::Failure("no operation " + operation);
  const KORPdmOperationDef operationDef = *defined;
  const KORPdmOperationDef* def = &operationDef;
  if (refs.empty()) return KORPdmStatus::Failure("no object to " + operation);
  if (showDialog && !KORPdmAutoConfirmLifeCycle(operation, refs))
    return KORPdmStatus::Fail(KORPdmStatusCode::Cancelled, operation + " cancelled");
  // The PDM's own window tells its user why it refused; so does its dialog.
  const bool tell = showDialog || interactive;
  // What is asked for must be allowed before the CAD side is told anything.
  for (const auto& ref : refs) {
    if (auto status = Allowed(session, operation, ref); !status) {
      if (tell) KORPdmAutoTellRefusal(operation, status.Message());
      return status;
    }
  }

  std::string folder;
  if (parameters) (void)parameters->GetValueAsString(0, "DIRECTORY", folder);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();

  const bool heard = bool(state->fireCadEvent);
  auto finish = [&](bool completed) {
    if (!heard) return;
    const KORVariant args[] = {KORPdmAutoObjectAnswer(KORPdmMakeSession(state, usid)),
                               KORPdmAutoObjectAnswer(KORPdmMakeFinishedOperation(state, *def, completed))};
    state->fireCadEvent(Id::CADEvents::OnFinishLifeCycleOperation, args, nullptr);
  };
  // A refusal once the CAD side has been told: in the PDM's own window the CAD side hears the end too.
  auto refuse = [&](const KORPdmStatus& why) {
    if (tell) KORPdmAutoTellRefusal(operation, why.Message());
    if (interactive) finish(false);
    return why;
  };
  auto refusedBy = [&](const char* event) {
    return KORPdmStatus::Failure(operation + " refused by the CAD integration at " + event);
  };

  const KORVariant operationArg = KORPdmAutoObjectAnswer(KORPdmMakeOperation(state, *def));
  const KORVariant firstArg = KORPdmAutoObjectAnswer(KORPdmMakeObjects(state, usid, {refs.front()}));
  std::vector<KORPdmObjectRef> members;
  if (auto status = Members(session, operation, refs, tree, members); !status) return status;
  if (heard) {
    // The CAD side may save documents that take part before a check in or a release.
    if (interactive && (Is(operation, "CHECKIN") || Is(operation, "APPROVE"))) {
      KORComPtr<IDispatch> files;
      if (auto status = CheckLockingFiles(state, session, *def, members, files); !status) return status;
      const KORVariant first = KORPdmAutoObjectAnswer(KORPdmMakeObject(state, usid, refs.front()));
      const KORVariant args[] = {first, KORPdmAutoObjectAnswer(files)};
      if (RaiseRefusable(state, Id::CADEvents::CheckLocking, args)) return refuse(refusedBy("CheckLocking"));
      if (auto status = Members(session, operation, refs, tree, members); !status) return refuse(status);
    }
    const KORVariant args[] = {firstArg, KORPdmAutoObjectAnswer(KORPdmMakeObjects(state, usid, members)), operationArg};
    if (RaiseRefusable(state, Id::CADEvents::OnStartLifeCycleOperation, args))
      return refuse(interactive ? refusedBy("OnStartLifeCycleOperation")
                              : KORPdmStatus::Failure(operation + " refused by the CAD integration"));
    // What the CAD side saved at the start may have changed the tree.
    if (auto status = Members(session, operation, refs, tree, members); !status) return interactive ? refuse(status) : status;
  }
  // Every object is checked before any changes, so that a refusal leaves them all as they were.
  for (const auto& ref : members)
    if (auto status = Allowed(session, operation, ref); !status) return refuse(status);
  std::vector<std::string> targets(members.size(), folder);
  for (size_t i = 0; i < members.size() && folder.empty(); ++i)
    if (auto status = DefaultTargetFolder(session, operation, members[i], targets[i]); !status) return refuse(status);
  if (heard && (interactive || announced)) {
    KORPdmRecordList objects, tasks;
    if (auto status = KORPdmAutoBeforeRunLists(session, *def, members, targets, objects, tasks); !status)
      return refuse(status);
    const KORVariant args[] = {KORPdmAutoObjectAnswer(KORPdmMakeSession(state, usid)),
                               KORPdmAutoObjectAnswer(KORPdmMakeRecordList(state, std::move(objects))),
                               KORPdmAutoObjectAnswer(KORPdmMakeRecordList(state, std::move(tasks)))};
    if (RaiseRefusable(state, Id::CADEvents::BeforeRun, args)) return refuse(refusedBy("BeforeRun"));
  }

  KORPdmLifeCycle lifeCycle = session.LifeCycle();
  KORPdmStatus first = KORPdmStatus::Ok();
  std::vector<KORPdmObjectRef> made = members;
  size_t refusedAt = members.size();
  {
    // The whole group is one transaction: no other user's operation comes between two of its objects, each
    // object's rules are checked in it, and a refusal of one leaves every object and every file as it was.
    KORPdmDatabase::Batch group(session.Database());
    if (Is(operation, "CHECKIN")) {
      // The vault files of the whole group are flushed in one batch.
      first = lifeCycle.GroupCheckIn(members, &refusedAt);
      if (!first && refusedAt == members.size()) refusedAt = 0;
    } else {
      for (size_t i = 0; i < members.size() && first; ++i) {
        first = Run(lifeCycle, session, operation, members[i], targets[i], made[i]);
        if (!first) refusedAt = i;
      }
    }
    if (first) {
      group.Commit();
      first = group.Kept();
    } else if (members.size() > 1) {
      first = KORPdmStatus::Fail(first.Code(), first.Message() + "; none of the " + std::to_string(members.size()) +
                                                   " objects of the operation was changed");
    }
  }
  if (results) {
    (void)results->AddHeader("CLASS_ID", 2, KORPdmType::SmallInt);
    (void)results->AddHeader("OBJECT_ID", 4, KORPdmType::Integer);
    (void)results->AddHeader("STATUS", 2, KORPdmType::SmallInt);
    for (size_t i = 0; i < members.size(); ++i) {
      // Refused, each object is as it was: the one refused says why, the others that they were not done.
      const bool done = refusedAt == members.size();
      const int16_t code = done ? first.Code() : i == refusedAt ? first.Code() : KORPdmStatusCode::Failure;
      const KORPdmObjectRef ref = done ? made[i] : members[i];
      const int row = results->RecordCount();
      (void)results->SetValueAsSmallInt(row, "CLASS_ID", ref.classId);
      (void)results->SetValueAsInteger(row, "OBJECT_ID", ref.objectId);
      (void)results->SetValueAsSmallInt(row, "STATUS", code);
    }
  }
  if (!first && tell) KORPdmAutoTellRefusal(operation, first.Message());
  finish(bool(first));
  return first;
}
