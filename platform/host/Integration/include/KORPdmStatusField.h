// KORPdmStatusField: the field of the host's status bar that shows the PDM connection of the generic
// PDM-integration layer. It follows the session's connection object through the connection's own
// status-changed notification, and each change is shown, which the UI journal records as it records windows.
#pragma once

#include "KORIDBConnection.h"
#include "KORSession.h"

#include <KORCallbackManager.h>

#include <memory>

class KORPdmStatusField : public KORSessionLifeCycleObject, public KORCallbackOwner {
 public:
  // The journal name of the field.
  static constexpr const char* Name = "PDM";

  // Starts showing the session's connection; nothing when no integration module answers KORIDBConnection
  // for the session. The field lives until the session ends; a second call for the same session adds none.
  static void Watch(KORSession& session);

  KORPdmStatusField(const KORSession& session, KORIDBConnection_var connection);
  ~KORPdmStatusField() override;
  // Stops following the connection, before the session's objects go.
  void Remove() override;
  void OnCallbackManagerGone(KORCallbackManager& manager) override;

 private:
  void Show();
  const KORSession* _session = nullptr;
  KORIDBConnection_var _connection;
  KORCallbackManager* _manager = nullptr;
  KORCallbackId _callback{};
};
