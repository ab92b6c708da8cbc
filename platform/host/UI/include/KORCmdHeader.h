// Command headers (what toolbars and menus show and start), the host's header list, creation of commands
// by class name, and menu accesses (`KORCmdAccess`: starters, containers and separators, chained).
#pragma once

#include "KORCommand.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Creation of a command by its class name, through the factories of the object dictionary.
class KORCmdCreation {
 public:
  // The new command, owned by the command tree; null when the class is unknown, its factory fails or
  // what it makes is no command (that object is released).
  static KORCommand* Create(const std::string& className);
  // Creates the command and starts it as the framework does (BuildGraph first for state commands).
  static KORCommand* Start(const std::string& className);
};

class KORCmdHeader {
 public:
  KORCmdHeader(std::string id, std::string commandClass, std::string resourceFile = {});
  virtual ~KORCmdHeader() = default;

  const std::string& GetID() const { return _id; }
  const std::string& GetCommandClass() const { return _commandClass; }
  const std::string& GetResourceFile() const { return _resourceFile; }

  void BecomeAvailable() { _available = true; }
  void BecomeUnavailable() { _available = false; }
  bool IsAvailable() const { return _available; }

  // Check headers: 1 checked, 0 unchecked. A plain header keeps what it is given.
  virtual void SetState(int state) { _state = state; }
  int GetState() const { return _state; }

  // What a click does: the command started, or null (unavailable header, unknown class).
  virtual KORCommand* Start();

 private:
  std::string _id;
  std::string _commandClass;
  std::string _resourceFile;
  bool _available = true;
  int _state = 0;
};

// A check header starts one command when checked and another when unchecked; the command may set the
// state back when what it asked for did not happen.
class KORCheckHeader : public KORCmdHeader {
 public:
  KORCheckHeader(std::string id, std::string checkClass, std::string uncheckClass, int state = 0,
                 std::string resourceFile = {});
  const std::string& GetUncheckClass() const { return _uncheckClass; }
  KORCommand* Start() override;

 private:
  std::string _uncheckClass;
};

// The host's list of headers, by identifier.
class KORCmdHeaderList {
 public:
  // Adds the header; one with the same identifier is replaced. Answers the header kept.
  static KORCmdHeader* Add(std::unique_ptr<KORCmdHeader> header);
  static KORCmdHeader* Find(const std::string& id);
  static bool Remove(const std::string& id);
  static std::vector<KORCmdHeader*> All();
  static void Clear();
};

// A menu or toolbar access. Accesses chain by `SetNext`; a container holds children.
class KORCmdAccess {
 public:
  enum class Kind { Starter, Container, Separator };
  KORCmdAccess(Kind kind, std::string name, int mode = 0);
  virtual ~KORCmdAccess();
  KORCmdAccess(const KORCmdAccess&) = delete;
  KORCmdAccess& operator=(const KORCmdAccess&) = delete;

  Kind GetKind() const { return _kind; }
  const std::string& GetName() const { return _name; }
  int GetMode() const { return _mode; }

  // Inserts `next` (and the chain behind it) right after this access; the accesses that followed come
  // after the inserted chain. Takes ownership.
  void SetNext(KORCmdAccess* next);
  KORCmdAccess* GetNext() const { return _next.get(); }
  // Containers: appends a child chain. Takes ownership.
  void AddChild(KORCmdAccess* child);
  KORCmdAccess* GetFirstChild() const { return _child.get(); }

  // The header a starter starts: by default the one named like the access.
  void SetHeader(std::string headerId) { _header = std::move(headerId); }
  const std::string& GetHeader() const { return _header; }
  // A starter starts its header's command; answers it, or null.
  KORCommand* Activate() const;

  // This access and the chain after it: "separator S, starter A, container C{starter B}".
  std::string Describe() const;

 private:
  Kind _kind;
  std::string _name;
  int _mode;
  std::string _header;
  std::unique_ptr<KORCmdAccess> _next;
  std::unique_ptr<KORCmdAccess> _child;
};

class KORCmdStarter : public KORCmdAccess {
 public:
  explicit KORCmdStarter(std::string name, int mode = 0) : KORCmdAccess(Kind::Starter, std::move(name), mode) {}
};
class KORCmdContainer : public KORCmdAccess {
 public:
  explicit KORCmdContainer(std::string name, int mode = 0) : KORCmdAccess(Kind::Container, std::move(name), mode) {}
};
class KORCmdSeparator : public KORCmdAccess {
 public:
  explicit KORCmdSeparator(std::string name, int mode = 0) : KORCmdAccess(Kind::Separator, std::move(name), mode) {}
};
