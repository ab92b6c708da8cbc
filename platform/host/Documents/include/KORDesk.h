// The desk: the host's window of document links. While open it is a "KORDeskWindow" window of the frame and
// shows each document of the session under a name: the document's own, again after each rename of its file,
// or the new name of a name change of a class derived from the host's (a display name given from outside).
#pragma once

#include "KORDocument.h"
#include "KORFrame.h"

#include <KORCallbackManager.h>

#include <map>
#include <memory>
#include <string>

class KORDesk final : public KORCallbackOwner {
 public:
  // Opens the desk in the frame (the one already open otherwise); null without a frame or a session.
  static KORDesk* Open();
  // The open desk, null when none is.
  static KORDesk* Get();
  static void Close();
  ~KORDesk();
  KORDesk(const KORDesk&) = delete;
  KORDesk& operator=(const KORDesk&) = delete;

  // The name the desk shows for a document of the session; empty for one it does not show.
  std::string GetShownName(const KORDocumentRef& document) const;

  void OnCallbackManagerGone(KORCallbackManager& manager) override;

 private:
  KORDesk() = default;
  void Follow(const KORDocumentRef& document);

  KORFrmWindowRef _window;
  // The managers holding the desk's subscriptions, with the document each publishes for (none: the session).
  std::map<KORCallbackManager*, const KORDocument*> _followed;
  std::map<const KORDocument*, std::string> _names;
};
