// KORStateCommand: a command driven by a graph of states, agents and transitions. Agents are valuated by
// notifications of dialogs (or accepted by code); a valuated agent fires the first transition of the
// current state whose condition holds, runs its action and moves to its target (none: the final state).
#pragma once

#include "KORCommand.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KORStateCommand;

// An agent of a state command: its output is set when it is valuated.
class KORDialogAgent : public KORCommand {
 public:
  explicit KORDialogAgent(std::string name, int behavior = 0, int mode = KORCommand::Agent);
  KORDeclareClass

  // The agent is valuated each time `sender` sends the notification.
  void AcceptOnNotify(KORCommand* sender, const KORNotificationName& notification);
  // Valuates the agent (the module's `Accept` with no notification).
  void Accept();
  bool IsOutputSet() const { return outputSet_; }
  // Clears the output: the agent waits for its next valuation.
  void InitializeAcquisition() { outputSet_ = false; }
  KORCommand* GetValuatingSender() const { return lastSender_.Get(); }

  void SetBehavior(int behavior) { behavior_ = behavior; }
  int GetBehavior() const { return behavior_; }

 protected:
  void Valuate(KORCommand* sender);

 private:
  friend class KORStateCommand;
  friend class KORDialogState;
  KORCommandRef<KORStateCommand> owner_;
  bool outputSet_ = false;
  int behavior_ = 0;
  KORCommandRef<KORCommand> lastSender_;
};

// What a person picks: the path from the root of the model to the object, as objects and their names.
struct KORPathElement {
  std::vector<KORBaseUnknown_var> objects;
  std::vector<std::string> names;
  // The picked object (the end of the path), or null.
  KORBaseUnknown* GetLeaf() const { return objects.empty() ? nullptr : objects.back().get(); }
  std::string GetLeafName() const { return names.empty() ? std::string() : names.back(); }
  bool IsEmpty() const { return objects.empty() && names.empty(); }
};

// An agent valuated with a picked element.
class KORPathElementAgent : public KORDialogAgent {
  KORDeclareClass
 public:
  using KORDialogAgent::KORDialogAgent;
  // A person picks an element: the agent keeps it and is valuated.
  void SetValue(KORPathElement path);
  const KORPathElement& GetValue() const { return path_; }
  // The picked object, null when nothing was picked.
  KORBaseUnknown* GetElement() const { return path_.GetLeaf(); }

 private:
  KORPathElement path_;
};

class KORDialogState {
 public:
  explicit KORDialogState(std::string name) : name_(std::move(name)) {}
  const std::string& GetName() const { return name_; }
  void AddDialogAgent(KORDialogAgent* agent);
  const std::vector<KORCommandRef<KORDialogAgent>>& Agents() const { return agents_; }

 private:
  friend class KORStateCommand;
  std::string name_;
  std::vector<KORCommandRef<KORDialogAgent>> agents_;
  KORStateCommand* owner_ = nullptr;
};

class KORStateCondition {
 public:
  explicit KORStateCondition(std::function<bool()> test) : test_(std::move(test)) {}
  bool Evaluate() const { return test_ && test_(); }

 private:
  std::function<bool()> test_;
};

// A transition's action: answers whether the transition is done; false keeps the source state.
class KORDiaAction {
 public:
  explicit KORDiaAction(std::function<bool()> run) : run_(std::move(run)) {}
  bool Run() const { return !run_ || run_(); }

 private:
  std::function<bool()> run_;
};

struct KORDialogTransition {
  KORDialogState* from = nullptr;
  KORDialogState* to = nullptr;  // null: the final state
  KORStateCondition* condition = nullptr;
  KORDiaAction* action = nullptr;
};

class KORStateCommand : public KORCommand {
 public:
  explicit KORStateCommand(std::string name, int behavior = 0, int mode = KORCommand::Undefined,
                           KORCommand* parent = nullptr);
  ~KORStateCommand() override;
  KORDeclareClass

  // The framework's entry: the graph is built once, the initial state entered, then Activate.
  void Start() override;
  virtual void BuildGraph() {}

  void SetBehavior(int behavior) { behavior_ = behavior; }
  int GetBehavior() const { return behavior_; }

  KORDialogState* GetInitialState(const std::string& name = "Begin");
  KORDialogState* AddDialogState(const std::string& name);
  KORDialogTransition* AddTransition(KORDialogState* from, KORDialogState* to, KORStateCondition* condition,
                                     KORDiaAction* action = nullptr);
  KORStateCondition* IsOutputSetCondition(KORDialogAgent* agent);
  KORStateCondition* AndCondition(KORStateCondition* a, KORStateCondition* b);
  KORStateCondition* OrCondition(KORStateCondition* a, KORStateCondition* b);
  KORStateCondition* Condition(std::function<bool()> test);
  KORDiaAction* Action(std::function<bool()> run);

  KORDialogState* GetCurrentState() const { return current_; }
  bool IsCompleted() const { return completed_; }
  // Names of the states entered, in order, the final state as "(final)": what a test reads back.
  const std::vector<std::string>& History() const { return history_; }

  // Agents call this when valuated; evaluation never re-enters itself (valuations made by an action are
  // evaluated once it has finished).
  void OnAgentValuated(KORDialogAgent* agent);

 protected:
  // Called when the final state is reached.
  virtual void OnCompleted() {}

 private:
  void Enter(KORDialogState* state);
  void Evaluate();

  int behavior_ = 0;
  bool graphBuilt_ = false;
  bool completed_ = false;
  bool evaluating_ = false;
  bool again_ = false;
  KORDialogState* initial_ = nullptr;
  KORDialogState* current_ = nullptr;
  std::vector<std::unique_ptr<KORDialogState>> states_;
  std::vector<std::unique_ptr<KORDialogTransition>> transitions_;
  std::vector<std::unique_ptr<KORStateCondition>> conditions_;
  std::vector<std::unique_ptr<KORDiaAction>> actions_;
  std::vector<std::string> history_;
  std::vector<KORCommandRef<KORDialogAgent>> valuatedDuringAction_;
};
