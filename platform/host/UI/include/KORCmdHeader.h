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

  const std::string& GetID() const { return id_; }
  const std::string& GetCommandClass() const { return commandClass_; }
  const std::string& GetResourceFile() const { return resourceFile_; }

  void BecomeAvailable() { available_ = true; }
  void BecomeUnavailable() { available_ = false; }
  bool IsAvailable() const { return available_; }

  // Check headers: 1 checked, 0 unchecked. A plain header keeps what it is given.
  virtual void SetState(int state) { state_ = state; }
  int GetState() const { return state_; }

  // What a click does: the command started, or null (unavailable header, unknown class).
  virtual KORCommand* Start();

 private:
  std::string id_;
  std::string commandClass_;
  std::string resourceFile_;
  bool available_ = true;
  int state_ = 0;
};

// A check header starts one command when checked and another when unchecked; the command may set the
// state back when what it asked for did not happen.
class KORCheckHeader : public KORCmdHeader {
 public:
  KORCheckHeader(std::string id, std::string checkClass, std::string uncheckClass, int state = 0,
                 std::string resourceFile = {});
  const std::string& GetUncheckClass() const { return uncheckClass_; }
  KORCommand* Start() override;

 private:
  std::string uncheckClass_;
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

  Kind GetKind() const { return kind_; }
  const std::string& GetName() const { return name_; }
  int GetMode() const { return mode_; }

  // Inserts `next` (and the chain behind it) right after this access; the accesses that followed come
  // after the inserted chain. Takes ownership.
  void SetNext(KORCmdAccess* next);
  KORCmdAccess* GetNext() const { return next_.get(); }
  // Containers: appends a child chain. Takes ownership.
  void AddChild(KORCmdAccess* child);
  KORCmdAccess* GetFirstChild() const { return child_.get(); }

  // The header a starter starts: by default the one named like the access.
  void SetHeader(std::string headerId) { header_ = std::move(headerId); }
  const std::string& GetHeader() const { return header_; }
  // A starter starts its header's command; answers it, or null.
  KORCommand* Activate() const;

  // This access and the chain after it: "separator S, starter A, container C{starter B}".
  std::string Describe() const;

 private:
  Kind kind_;
  std::string name_;
  int mode_;
  std::string header_;
  std::unique_ptr<KORCmdAccess> next_;
  std::unique_ptr<KORCmdAccess> child_;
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
