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
  bool IsOutputSet() const { return _outputSet; }
  // Clears the output: the agent waits for its next valuation.
  void InitializeAcquisition() { _outputSet = false; }
  KORCommand* GetValuatingSender() const { return _lastSender.Get(); }

  void SetBehavior(int behavior) { _behavior = behavior; }
  int GetBehavior() const { return _behavior; }

 protected:
  void Valuate(KORCommand* sender);

 private:
  friend class KORStateCommand;
  friend class KORDialogState;
  KORCommandRef<KORStateCommand> _owner;
  bool _outputSet = false;
  int _behavior = 0;
  KORCommandRef<KORCommand> _lastSender;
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
  const KORPathElement& GetValue() const { return _path; }
  // The picked object, null when nothing was picked.
  KORBaseUnknown* GetElement() const { return _path.GetLeaf(); }

 private:
  KORPathElement _path;
};

class KORDialogState {
 public:
  explicit KORDialogState(std::string name) : _name(std::move(name)) {}
  const std::string& GetName() const { return _name; }
  void AddDialogAgent(KORDialogAgent* agent);
  const std::vector<KORCommandRef<KORDialogAgent>>& Agents() const { return _agents; }

 private:
  friend class KORStateCommand;
  std::string _name;
  std::vector<KORCommandRef<KORDialogAgent>> _agents;
  KORStateCommand* _owner = nullptr;
};

class KORStateCondition {
 public:
  explicit KORStateCondition(std::function<bool()> test) : _test(std::move(test)) {}
  bool Evaluate() const { return _test && _test(); }

 private:
  std::function<bool()> _test;
};

// A transition's action: answers whether the transition is done; false keeps the source state.
class KORDiaAction {
 public:
  explicit KORDiaAction(std::function<bool()> run) : _run(std::move(run)) {}
  bool Run() const { return !_run || _run(); }

 private:
  std::function<bool()> _run;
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

  void SetBehavior(int behavior) { _behavior = behavior; }
  int GetBehavior() const { return _behavior; }

  KORDialogState* GetInitialState(const std::string& name = "Begin");
  KORDialogState* AddDialogState(const std::string& name);
  KORDialogTransition* AddTransition(KORDialogState* from, KORDialogState* to, KORStateCondition* condition,
                                     KORDiaAction* action = nullptr);
  KORStateCondition* IsOutputSetCondition(KORDialogAgent* agent);
  KORStateCondition* AndCondition(KORStateCondition* a, KORStateCondition* b);
  KORStateCondition* OrCondition(KORStateCondition* a, KORStateCondition* b);
  KORStateCondition* Condition(std::function<bool()> test);
  KORDiaAction* Action(std::function<bool()> run);

  KORDialogState* GetCurrentState() const { return _current; }
  bool IsCompleted() const { return _completed; }
  // Names of the states entered, in order, the final state as "(final)": what a test reads back.
  const std::vector<std::string>& History() const { return _history; }

  // Agents call this when valuated; evaluation never re-enters itself (valuations made by an action are
  // evaluated once it has finished).
  void OnAgentValuated(KORDialogAgent* agent);

 protected:
  // Called when the final state is reached.
  virtual void OnCompleted() {}

 private:
  void Enter(KORDialogState* state);
  void Evaluate();

  int _behavior = 0;
  bool _graphBuilt = false;
  bool _completed = false;
  bool _evaluating = false;
  bool _again = false;
  KORDialogState* _initial = nullptr;
  KORDialogState* _current = nullptr;
  std::vector<std::unique_ptr<KORDialogState>> _states;
  std::vector<std::unique_ptr<KORDialogTransition>> _transitions;
  std::vector<std::unique_ptr<KORStateCondition>> _conditions;
  std::vector<std::unique_ptr<KORDiaAction>> _actions;
  std::vector<std::string> _history;
  std::vector<KORCommandRef<KORDialogAgent>> _valuatedDuringAction;
};
