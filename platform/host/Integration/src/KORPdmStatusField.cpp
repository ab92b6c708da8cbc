// The PDM field of the status bar: follows the session's connection and shows each status change.
#include "KORPdmStatusField.h"

#include <KORFrame.h>
#include <KORUIJournal.h>

#include <algorithm>
#include <vector>

namespace {

// The sessions watched now, so that one session gets one field.
std::vector<const KORSession*>& Watched() {
  static std::vector<const KORSession*> sessions;
  return sessions;
}

}  // namespace

void KORPdmStatusField::Watch(KORSession& session) {
  auto& watched = Watched();
  if (std::find(watched.begin(), watched.end(), &session) != watched.end()) return;
  // The connection is the application frame's when the host runs one, else the session's.
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  KORIDBConnection_var connection = frame ? KORIDBConnection_var(frame) : KORIDBConnection_var(&session);
  if (!connection) return;
  auto field = std::make_shared<KORPdmStatusField>(session, std::move(connection));
  if (!field->_manager) return;
  watched.push_back(&session);
  session.AddLifeCycleObject(field);
}

KORPdmStatusField::KORPdmStatusField(const KORSession& session, KORIDBConnection_var connection)
    : _session(&session), _connection(std::move(connection)) {
  _manager = _connection ? _connection->GetCallbackManager() : nullptr;
  if (!_manager) return;
  _callback = _manager->AddCallback(_connection->GetConnectionStatusChangedEvt().Std(),
                                    [this](KORBaseUnknown*, KORNotification*) { Show(); }, this);
}

void KORPdmStatusField::OnCallbackManagerGone(KORCallbackManager& manager) {
  if (&manager == _manager) _manager = nullptr;
}

KORPdmStatusField::~KORPdmStatusField() { Remove(); }

void KORPdmStatusField::Remove() {
  if (_manager) _manager->RemoveCallback(_callback);
  _manager = nullptr;
  _connection = KORIDBConnection_var();
  auto& watched = Watched();
  watched.erase(std::remove(watched.begin(), watched.end(), _session), watched.end());
  _session = nullptr;
}

void KORPdmStatusField::Show() {
  KORUIEntry entry;
  entry.kind = KORUIKind::StatusBar;
  entry.event = "text";
  entry.name = Name;
  entry.text = _connection && _connection->IsConnected() ? "Connected" : "Not connected";
  KORUIJournal::Instance().Record(std::move(entry));
}
