// Events of documents and sessions, raised in the host's order to subscribers that hold a subscription token;
// the token unsubscribes when it goes, even after the publisher has gone.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KORDocument;
using KORDocumentRef = std::shared_ptr<KORDocument>;

// Callbacks of one publisher, called in subscription order; a callback may unsubscribe itself or others.
template <typename Event>
class KORCallbackList {
 public:
  using Callback = std::function<void(const Event&)>;

  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept : _list(std::move(other._list)), _id(other._id) { other._id = 0; }
    Subscription& operator=(Subscription&& other) noexcept {
      if (this != &other) {
        Reset();
        _list = std::move(other._list);
        _id = other._id;
        other._id = 0;
      }
      return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
      if (auto list = _list.lock()) list->Remove(_id);
      _list.reset();
      _id = 0;
    }
    bool IsActive() const { return _id != 0 && !_list.expired(); }

   private:
    friend class KORCallbackList;
    Subscription(std::weak_ptr<typename KORCallbackList::State> list, unsigned id) : _list(std::move(list)), _id(id) {}
    std::weak_ptr<typename KORCallbackList::State> _list;
    unsigned _id = 0;
  };

  KORCallbackList() : _state(std::make_shared<State>()) {}

  [[nodiscard]] Subscription Subscribe(Callback callback) {
    const unsigned id = ++_state->nextId;
    _state->entries.push_back({id, std::make_shared<Callback>(std::move(callback))});
    return Subscription(_state, id);
  }

  void Raise(const Event& event) const {
    // A copy, so that callbacks may change the subscriptions while the event runs.
    const auto entries = _state->entries;
    for (const auto& entry : entries)
      if (_state->Contains(entry.id)) (*entry.callback)(event);
  }

  std::size_t Count() const { return _state->entries.size(); }

 private:
  struct Entry {
    unsigned id;
    std::shared_ptr<Callback> callback;
  };
  struct State {
    std::vector<Entry> entries;
    unsigned nextId = 0;
    void Remove(unsigned id) {
      std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }
    bool Contains(unsigned id) const {
      for (const auto& e : entries)
        if (e.id == id) return true;
      return false;
    }
  };
  std::shared_ptr<State> _state;
};

enum class KORDocEventKind {
  DocumentCreated,           // a document entered the session (new or opened)
  EndOpenTransaction,        // the outermost open bracket closed; documents created in it
  CloseDocumentTransaction,  // a document is leaving the session
  ReplaceUUIDs,              // documents were given new UUIDs
  NameModification,          // a document's name (path, storage name) changed
  FirstModification,         // a document went from unmodified to modified
  DBPropertyModification,    // a PDM-facing property of a document was changed
  Redraw,                    // a document asked to be drawn again
};

struct KORDocEvent {
  KORDocEventKind kind;
  KORDocumentRef document;                // the document concerned (none for an end of open)
  std::vector<KORDocumentRef> documents;  // created documents, documents with new UUIDs
  std::string oldName;                    // name modification: old and new paths
  std::string newName;

  // The host's notification class for the event ("KORNameModificationNotification", ...).
  const char* NotificationName() const;
};

using KORDocEventSubscription = KORCallbackList<KORDocEvent>::Subscription;

// The session's document events, one list per kind.
class KORDocEvents {
 public:
  [[nodiscard]] KORDocEventSubscription Subscribe(KORDocEventKind kind, KORCallbackList<KORDocEvent>::Callback callback);
  void Raise(const KORDocEvent& event) const;

 private:
  KORCallbackList<KORDocEvent> _lists[8];
};

// The process-wide disconnection manager: a disconnection request notifies every subscriber. It exists
// before any session so that a static object of a library may subscribe while the library loads.
struct KORDisconnectionNotification {};
class KORDisconnectionManager {
 public:
  static KORDisconnectionManager& GetManager();
  [[nodiscard]] KORCallbackList<KORDisconnectionNotification>::Subscription Subscribe(
      KORCallbackList<KORDisconnectionNotification>::Callback callback);
  void Disconnect();
  std::size_t SubscriberCount() const { return _list.Count(); }

 private:
  KORCallbackList<KORDisconnectionNotification> _list;
};

// The File menu's end-of-open dispatcher: raised after a document opened from the File menu is in session.
struct KORFileMenuEndOpenDocNotification {
  KORDocumentRef document;
};
class KORFileMenuEndOpenDocDispatcher {
 public:
  static KORFileMenuEndOpenDocDispatcher& Get();
  [[nodiscard]] KORCallbackList<KORFileMenuEndOpenDocNotification>::Subscription Subscribe(
      KORCallbackList<KORFileMenuEndOpenDocNotification>::Callback callback);
  void Dispatch(const KORDocumentRef& document);

 private:
  KORCallbackList<KORFileMenuEndOpenDocNotification> _list;
};
