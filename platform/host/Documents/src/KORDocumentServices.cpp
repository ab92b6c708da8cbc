// Open, find, save, save as and remove. An open reads every file it needs before the session sees any of
// them, so a bad file fails the whole open and leaves the session as it was.
#include "KORDocumentServices.h"

#include "KORDocDescriptor.h"
#include "KORDocEnvironment.h"
#include "KORDocNotifications.h"
#include "KORFileMenuEndOpenDocDispatcher.h"
#include "KORDocPath.h"
#include "KORDocumentFile.h"
#include "KORDocumentIntrospectionServices.h"
#include "KORDocumentTypes.h"
#include "KORMRUManager.h"
#include "KORPrdSettings.h"
#include "KORSession.h"

#include <KORXMLWriter.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

namespace {

std::string& LastError() {
  static std::string error;
  return error;
}

HRESULT Fail(HRESULT hr, std::string message) {
  LastError() = std::move(message);
  return hr;
}

bool& LoadProhibited() {
  static bool prohibited = false;
  return prohibited;
}

bool FileExists(const std::string& path) {
  std::error_code code;
  return std::filesystem::exists(path, code);
}

HRESULT ReadTree(const KORSession& session, const std::string& path, bool loadPointed,
                 std::vector<KORDocumentRef>& loaded, std::set<std::string>& seen);

// A link of a document read by the running open whose file is nowhere to be found.
struct Missing {
  KORDocument* pointing;
  std::string pointed;
  std::string from;
};
std::vector<Missing>& MissingPointed() {
  static std::vector<Missing> missing;
  return missing;
}

// Once the documents read are in session: each missing pointed document the environments' loaders bring
// (through a descriptor), in one batch, is linked to where it now lies, each pointing document relinked and
// resolved once for all its links. Taken whole first, as a load opens documents too.
void LoadMissingPointed(const KORSession& session) {
  std::vector<Missing> missing = std::move(MissingPointed());
  MissingPointed().clear();
  if (missing.empty()) return;
  KORPointedDocumentLoaders::Batch batch;
  std::vector<KORDocument*> pointing;
  std::map<KORDocument*, std::map<std::string, std::string>> moves;
  for (const Missing& link : missing) {
    KORDocumentRef document = KORPointedDocumentLoaders::Load(link.pointed, link.from);
    if (!document || document->GetPhysicalPath().empty() || !session.FindDocumentByPath(document->GetPhysicalPath()))
      continue;
    auto [moved, added] = moves.try_emplace(link.pointing);
    if (added) pointing.push_back(link.pointing);
    moved->second.emplace(link.pointed, document->GetPhysicalPath());
  }
  for (KORDocument* document : pointing) {
    document->RelinkPaths(moves[document]);
    document->ResolveLinks([&](const std::string& path) { return session.FindDocumentByPath(path); });
  }
}

// Reads, depth first, the documents `document` points to that are neither in session nor read yet.
// `from` is where the document's file lies, against which the locators look.
HRESULT ReadPointed(const KORSession& session, KORDocument& document, const std::string& from,
                    std::vector<KORDocumentRef>& loaded, std::set<std::string>& seen) {
  for (const std::string& pointed : document.GetPointedPaths()) {
    std::string target = pointed;
    if (!FileExists(target)) {
      const std::string found = KORDocLocatorManager::Get().Locate(pointed, from);
      if (found.empty()) {
        // Asked of the environments' loaders once the pointing document is in session; until then, and when
        // none loads it, the link stays unresolved: the host opens what it can find.
        MissingPointed().push_back({&document, pointed, from});
        continue;
      }
      document.RelinkPath(pointed, found);
      target = found;
    }
    if (seen.count(target) || session.FindDocumentByPath(target)) continue;
    if (HRESULT hr = ReadTree(session, target, true, loaded, seen); FAILED(hr)) return hr;
  }
  return S_OK;
}

// Reads a document and, when asked, what it points to, into `loaded` (children before their parents).
// `path` is in normal form: the opened one normalised, the pointed ones as the links of a file read hold them.
HRESULT ReadTree(const KORSession& session, const std::string& path, bool loadPointed,
                 std::vector<KORDocumentRef>& loaded, std::set<std::string>& seen) {
  KORDocumentRef document;
  if (KORXMLStatus status = KORDocumentFile::ReadNormal(path, document); !status)
    return Fail(E_FAIL, "cannot open " + status.Error().ToString());
  seen.insert(document->GetPhysicalPath());
  if (loadPointed)
    if (HRESULT hr = ReadPointed(session, *document, document->GetPhysicalPath(), loaded, seen); FAILED(hr))
      return hr;
  loaded.push_back(document);
  return S_OK;
}

// Two documents of one identity cannot be in session together: refuses a batch in which one would be.
HRESULT CheckUUIDs(const KORSession& session, const std::vector<KORDocumentRef>& loaded) {
  std::unordered_map<std::string, const KORDocument*> known;
  for (const auto& other : session.GetDocuments()) known.emplace(other->GetUUID(), other.get());
  for (const auto& document : loaded) {
    auto [it, added] = known.emplace(document->GetUUID(), document.get());
    if (!added)
      return Fail(E_FAIL, "cannot open " + document->GetPhysicalPath() + ": it has the UUID of " +
                              it->second->GetPhysicalPath() + ", already in session");
  }
  return S_OK;
}

// The session every service needs; its absence is the failure the services answer.
KORSession* SessionOrFail() {
  KORSession* session = KORSession::GetPtrSession();
  if (!session) Fail(E_UNEXPECTED, "no session");
  return session;
}

}  // namespace

int KORStartOpen() {
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return -1;
  return session->OpenDepth()++;
}

int KOREndOpen() {
  KORSession* session = KORSession::GetPtrSession();
  if (!session || session->OpenDepth() == 0) return -1;  // an end without its start changes nothing
  if (--session->OpenDepth() == 0) {
    std::vector<KORDocumentRef> created = std::move(session->CreatedInOpen());
    session->CreatedInOpen().clear();
    KORSendNotification<KOREndOpenTransactionNotification>(
        session, [&](KOREndOpenTransactionNotification& n) { n.SetListOfDocuments(std::move(created)); });
  }
  return session->OpenDepth();
}

int KORIsOpenStarted() {
  KORSession* session = KORSession::GetPtrSession();
  return session ? session->OpenDepth() - 1 : -1;
}

void KORBindParameters::ProhibitLoad() { LoadProhibited() = true; }
void KORBindParameters::ResetDefault() { LoadProhibited() = false; }
bool KORBindParameters::IsLoadProhibited() { return LoadProhibited(); }

KORLoadModeScope::KORLoadModeScope(int mode) : _session(KORSession::GetPtrSession()) {
  if (!_session) return;
  _previous = _session->GetLoadMode();
  _session->SetLoadMode(mode);
}

// Given back to the session it was taken from, even if another one has become current meanwhile.
KORLoadModeScope::~KORLoadModeScope() {
  if (_session) _session->SetLoadMode(_previous);
}

const std::string& KORDocumentServices::GetLastError() { return LastError(); }

int KORDocumentServices::IsKnownAsAPersistentType(const std::string& type) {
  int index = 0;
  for (const auto& info : KORDocumentTypes::All()) {
    if (!info.persistent) continue;
    if (KOREqualsIgnoringCase(info.type, type)) return index;
    ++index;
  }
  return -1;
}

HRESULT KORDocumentServices::Open(const std::string& path, KORDocumentRef& out, int flags) {
  out.reset();
  KORSession* session = SessionOrFail();
  if (!session) return E_UNEXPECTED;
  if (path.empty()) return Fail(E_INVALIDARG, "no path to open");
  const std::string normal = KORDocPath::Normalize(path);
  if (KORDocumentRef known = session->FindDocumentByPath(normal)) {
    out = known;
    return S_OK;
  }
  if (!FileExists(normal)) return Fail(E_FAIL, "cannot open " + normal + ": no such file");

  const bool loadPointed = !LoadProhibited() && session->GetLoadMode() == 0;
  std::vector<KORDocumentRef> loaded;
  std::set<std::string> seen;
  MissingPointed().clear();
  if (HRESULT hr = ReadTree(*session, normal, loadPointed, loaded, seen); FAILED(hr)) return hr;

  if (HRESULT hr = CheckUUIDs(*session, loaded); FAILED(hr)) return hr;

  KOROpenBracket bracket;
  for (const auto& document : loaded) session->AddDocument(document);
  LoadMissingPointed(*session);
  out = loaded.back();
  if (flags & 1) out->SetReadOnly(1);
  return S_OK;
}

HRESULT KORDocumentServices::Open(const KORIDocId& id, KORDocumentRef& out, int flags) {
  out.reset();
  if (!SessionOrFail()) return E_UNEXPECTED;
  if (id.IsEmpty()) return Fail(E_INVALIDARG, "empty document identifier");
  if (GetDocumentInSession(id, out) == S_OK) return S_OK;
  auto environment = KORDocEnvManager::GetEnvironment(id.GetEnvironment());
  if (!environment) return Fail(E_FAIL, "no document environment \"" + id.GetEnvironment() + "\"");
  const std::string path = environment->GetPathOf(id);
  if (path.empty()) return Fail(E_FAIL, "the environment " + id.GetEnvironment() + " has no file for " + id.GetIdentifier());
  if (HRESULT hr = Open(path, out, flags); FAILED(hr)) return hr;
  if (id.GetEnvironment() != "File" && out->GetDocEnvironment() == "File") {
    out->SetDocEnvironment(id.GetEnvironment());
    out->SetStorageName(id.GetIdentifier());
  }
  return S_OK;
}

HRESULT KORDocumentServices::GetDocumentInSession(const KORIDocId& id, KORDocumentRef& out) {
  out.reset();
  KORSession* session = SessionOrFail();
  if (!session) return E_UNEXPECTED;
  if (id.IsEmpty()) return Fail(E_INVALIDARG, "empty document identifier");
  if ((out = session->FindDocumentByIdentity(id.GetEnvironment(), id.GetIdentifier(), id.GetType()))) return S_OK;
  // A "File" identifier is a path: the same file reached by another spelling is the same document.
  if (id.GetEnvironment() == "File") return GetDocumentInSession(id.GetIdentifier(), out);
  return Fail(E_FAIL, "no document " + id.GetIdentifier() + " in session");
}

HRESULT KORDocumentServices::GetDocumentInSession(const std::string& pathOrStorageName, KORDocumentRef& out) {
  out.reset();
  KORSession* session = SessionOrFail();
  if (!session) return E_UNEXPECTED;
  if (pathOrStorageName.empty()) return Fail(E_INVALIDARG, "empty document name");
  if (GetDocumentFromStorageName(pathOrStorageName, out) == S_OK) return S_OK;
  if ((out = session->FindDocumentByPath(KORDocPath::Normalize(pathOrStorageName)))) return S_OK;
  // A document not yet saved is known by its display name.
  for (const auto& document : session->GetDocuments())
    if (document->GetPhysicalPath().empty() && document->GetDisplayName() == pathOrStorageName) {
      out = document;
      return S_OK;
    }
  return Fail(E_FAIL, "no document " + pathOrStorageName + " in session");
}

HRESULT KORDocumentServices::GetDocumentFromStorageName(const std::string& storageName, KORDocumentRef& out) {
  out.reset();
  KORSession* session = SessionOrFail();
  if (!session) return E_UNEXPECTED;
  for (const auto& document : session->GetDocuments())
    if (!storageName.empty() && document->GetStorageName() == storageName) {
      out = document;
      return S_OK;
    }
  return Fail(E_FAIL, "no document stored as " + storageName + " in session");
}

HRESULT KORDocumentServices::Save(const KORDocumentRef& document) { return SaveAll({document}); }

HRESULT KORDocumentServices::SaveAs(const KORDocumentRef& document, const std::string& path, const std::string& type) {
  if (!document) return Fail(E_POINTER, "no document to save");
  if (path.empty()) return Fail(E_INVALIDARG, "no path to save " + document->GetDisplayName() + " as");
  const auto info = type.empty() ? KORDocumentTypes::FindByPath(path) : KORDocumentTypes::FindByType(type);
  if (!info) return Fail(E_INVALIDARG, "unknown document type for " + path);
  const std::string normal = KORDocPath::Normalize(path);

  if (!KOREqualsIgnoringCase(info->type, document->GetType())) {
    // An exchange copy: its own UUID, the document in session untouched.
    const std::string uuid = KORDocument::Create(document->GetType())->GetUUID();
    if (KORXMLStatus status = KORDocumentFile::Write(*document, normal, info->type, uuid); !status)
      return Fail(E_FAIL, "cannot save as " + status.Error().ToString());
    return S_OK;
  }
  return SaveAll({document}, {normal});
}

namespace {

// One document of a save: where it goes, what it holds, and what the host records once it is written.
struct PlannedSave {
  KORDocumentRef document;
  std::string path;
  bool moves = false;  // a save as: the document takes the path
  KORDocument::PropertySetMap stamps;
  std::string content;
};

// The checks of a save (or, with a path, a save as of the same type); S_FALSE when there is nothing to write.
HRESULT Plan(const KORDocumentRef& document, const std::string& path, PlannedSave& out) {
  if (!document) return Fail(E_POINTER, "no document to save");
  out.document = document;
  if (path.empty()) {
    if (!document->GetSaveFlag()) return S_FALSE;
    if (document->GetPhysicalPath().empty())
      return Fail(E_FAIL, document->GetDisplayName() + " was never saved: it needs a path (save as)");
    if (document->IsReadOnly()) return Fail(E_ACCESSDENIED, document->GetPhysicalPath() + " is read-only");
    out.path = document->GetPhysicalPath();
  } else {
    // A path naming another type would give a file that opens as that type.
    if (const auto info = KORDocumentTypes::FindByPath(path); info && !KOREqualsIgnoringCase(info->type, document->GetType()))
      return Fail(E_INVALIDARG, "cannot save " + document->GetDisplayName() + " as " + path +
                                    ": not a file of its type " + document->GetType());
    out.path = KORDocPath::Normalize(path);
    out.moves = true;
    if (KORSession* session = KORSession::GetPtrSession())
      if (KORDocumentRef other = session->FindDocumentByPath(out.path); other && other != document)
        return Fail(E_FAIL, "cannot save as " + out.path + ": another document of the session is that file");
  }
  out.stamps = KORDocumentIntrospectionServices::SaveStamps(*document, std::time(nullptr));
  if (KORXMLStatus status = KORDocumentFile::Serialize(*document, out.path, out.content, {}, {}, out.stamps); !status)
    return Fail(E_FAIL, std::string(out.moves ? "cannot save as " : "cannot save ") + status.Error().ToString());
  return S_OK;
}

void RecordSaved(const PlannedSave& plan) {
  KORDocument& document = *plan.document;
  document.RecordSaveProperties(plan.stamps);
  if (plan.moves) {
    const bool storedByPath = document.GetStorageName() == document.GetPhysicalPath();
    if (storedByPath) document.SetStorageName({});
    document.SetNormalPhysicalPath(plan.path);
    document.SetReadOnly(0);
    document.ComputeReadOnly();
  }
  document.MarkSaved();
}

}  // namespace

HRESULT KORDocumentServices::SaveAll(const std::vector<KORDocumentRef>& documents, const std::vector<std::string>& paths) {
  if (!paths.empty() && paths.size() != documents.size())
    return Fail(E_INVALIDARG, "a save of several documents takes one path per document, or none");
  std::vector<PlannedSave> plans;
  plans.reserve(documents.size());
  std::unordered_map<std::string, const KORDocument*> targets;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    PlannedSave plan;
    const HRESULT hr = Plan(documents[i], paths.empty() ? std::string() : paths[i], plan);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) continue;
    if (auto [it, added] = targets.emplace(plan.path, plan.document.get()); !added) {
      if (it->second == plan.document.get()) continue;  // listed twice: written once
      return Fail(E_FAIL, "cannot save " + plan.path + ": two documents of the save are that file");
    }
    plans.push_back(std::move(plan));
  }
  if (plans.empty()) return S_FALSE;
  std::vector<KORXMLFileContent> files;
  files.reserve(plans.size());
  for (PlannedSave& plan : plans) files.push_back({plan.path, std::move(plan.content)});
  if (KORXMLStatus status = KORXMLWriter::ReplaceFiles(std::move(files)); !status)
    return Fail(E_FAIL, std::string(plans.size() == 1 && plans.front().moves ? "cannot save as " : "cannot save ") +
                            status.Error().ToString());
  for (const PlannedSave& plan : plans) RecordSaved(plan);
  return S_OK;
}

HRESULT KORDocumentServices::Remove(const KORDocumentRef& document, int flags) {
  KORSession* session = SessionOrFail();
  if (!session) return E_UNEXPECTED;
  if (!document || !session->Contains(document)) return Fail(E_FAIL, "the document is not in session");
  if (document->IsLocked()) return Fail(E_FAIL, document->GetDisplayName() + " is locked");
  if (const auto pointing = document->IsPointedBy(1); !pointing.empty())
    return Fail(E_FAIL, document->GetDisplayName() + " is used by " + pointing.front()->GetDisplayName());

  const std::vector<KORDocumentRef> pointed = document->IsPointingAt();
  session->RemoveDocument(document);
  if (flags & 1)
    for (const auto& child : pointed)
      if (session->Contains(child) && !child->IsLocked() && child->IsPointedBy(1).empty()) Remove(child, flags);
  return S_OK;
}

HRESULT KORFileMenuMethods::New(const std::string& type, KORDocumentRef& out) {
  out.reset();
  KORSession* session = SessionOrFail();
  if (!session) return E_UNEXPECTED;
  KORDocumentRef document = KORDocument::Create(type);
  if (!document) return Fail(E_INVALIDARG, "cannot create a document of type \"" + type + "\"");
  const std::string name = session->NextDefaultName(document->GetType());
  document->SetDefaultName(name);
  // With manual input the user gives the part number; the host proposes none.
  if (KORProduct* product = document->GetRootProduct(); product && !KORPrdSettings::ManualInput())
    product->SetPartNumber(name);
  session->AddDocument(document);
  out = document;
  return S_OK;
}

HRESULT KORFileMenuMethods::NewFrom(const std::string& path, KORDocumentRef& out) {
  out.reset();
  KORSession* session = SessionOrFail();
  if (!session) return E_UNEXPECTED;
  KORDocumentRef source;
  if (KORXMLStatus status = KORDocumentFile::Read(path, source); !status)
    return Fail(E_FAIL, "cannot create from " + status.Error().ToString());

  // The pointed documents are shared with the source, so they are opened as usual; all of them are read
  // before any enters the session, so that a bad one leaves the session as it was.
  const std::string from = source->GetPhysicalPath();
  source->ForgetFile();
  source->RenewUUID();
  std::vector<KORDocumentRef> loaded;
  std::set<std::string> seen;
  MissingPointed().clear();
  if (!LoadProhibited() && session->GetLoadMode() == 0)
    if (HRESULT hr = ReadPointed(*session, *source, from, loaded, seen); FAILED(hr)) return hr;
  loaded.push_back(source);
  if (HRESULT hr = CheckUUIDs(*session, loaded); FAILED(hr)) return hr;
  {
    KOROpenBracket bracket;
    source->SetDefaultName(session->NextDefaultName(source->GetType()));
    for (const auto& document : loaded) session->AddDocument(document);
    LoadMissingPointed(*session);
  }
  source->SetDirty(1);
  KORSendNotification<KORReplaceUUIDsNotification>(
      session, [&](KORReplaceUUIDsNotification& n) { n.SetListOfDocuments({source}); });
  out = source;
  return S_OK;
}

HRESULT KORFileMenuMethods::Open(const std::string& path, KORDocumentRef& out) {
  if (HRESULT hr = KORDocumentServices::Open(path, out); FAILED(hr)) return hr;
  KORMRUManager::GetMRUManager().Add(out->GetPhysicalPath());
  KORFileMenuEndOpenDocDispatcher::Get()->Dispatch(out);
  return S_OK;
}

HRESULT KORFileMenuMethods::Open(const KORIDocId& id, KORDocumentRef& out) {
  if (HRESULT hr = KORDocumentServices::Open(id, out); FAILED(hr)) return hr;
  KORMRUManager::GetMRUManager().Add(out->GetPhysicalPath());
  KORFileMenuEndOpenDocDispatcher::Get()->Dispatch(out);
  return S_OK;
}
