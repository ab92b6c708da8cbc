// The desk window: it follows the session's documents, as they come, and their name changes.
#include "KORDesk.h"

#include "KORDocNotifications.h"
#include "KORSession.h"

namespace {
std::unique_ptr<KORDesk>& Current() {
  static std::unique_ptr<KORDesk> desk;
  return desk;
}
}  // namespace

KORDesk* KORDesk::Open() {
  if (Current()) return Current().get();
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  KORSession* session = KORSession::GetPtrSession();
  if (!frame || !session) return nullptr;
  std::unique_ptr<KORDesk> desk(new KORDesk());
  desk->_window = frame->AddWindow("KORDeskWindow", "Desk");
  for (const KORDocumentRef& document : session->GetDocuments()) desk->Follow(document);
  KORDesk* made = desk.get();
  KORCallbackManager* sessionManager = session->GetCallbackManager();
  if (!sessionManager) return nullptr;
  sessionManager->AddCallback(
      session->GetCreateDocumentEvent(),
      [made](KORBaseUnknown*, KORNotification* notification) {
        if (auto* created = dynamic_cast<KORDocNotification*>(notification)) made->Follow(created->GetDocument());
      },
      made);
  desk->_followed[sessionManager] = nullptr;
  Current() = std::move(desk);
  return made;
}

KORDesk* KORDesk::Get() { return Current().get(); }

void KORDesk::Close() { Current().reset(); }

KORDesk::~KORDesk() {
  for (const auto& [manager, document] : _followed) manager->RemoveCallbacksOf(this);
  if (KORApplicationFrame* frame = KORApplicationFrame::GetFrame(); frame && _window) frame->RemoveWindow(_window);
}

void KORDesk::Follow(const KORDocumentRef& document) {
  if (!document || _names.count(document.get())) return;
  KORCallbackManager* manager = document->GetObject()->GetCallbackManager();
  if (!manager) return;
  const KORDocument* key = document.get();
  _names[key] = document->GetDisplayName();
  manager->AddCallback(
      KORNameModificationNotification::ClassName(),
      [this, key](KORBaseUnknown*, KORNotification* notification) {
        auto* change = dynamic_cast<KORNameModificationNotification*>(notification);
        if (!change) return;
        // The document's own rename carries paths: the desk shows the document's name for it. A name change
        // of another kind gives the name to show.
        const KORDocumentRef& renamed = change->GetDocument();
        if (change->IsA(KORNameModificationNotification::ClassName()) && renamed)
          _names[key] = renamed->GetDisplayName();
        else
          _names[key] = change->GetNewName();
      },
      this);
  _followed[manager] = key;
}

std::string KORDesk::GetShownName(const KORDocumentRef& document) const {
  KORSession* session = KORSession::GetPtrSession();
  if (!document || !session || !session->Contains(document)) return {};
  auto found = _names.find(document.get());
  return found == _names.end() ? std::string() : found->second;
}

// A document whose object is gone is no longer shown; a new document may come at the same address.
void KORDesk::OnCallbackManagerGone(KORCallbackManager& manager) {
  auto found = _followed.find(&manager);
  if (found == _followed.end()) return;
  if (found->second) _names.erase(found->second);
  _followed.erase(found);
}
