// State commands: the graph, its agents and the evaluation of transitions.
#include "KORStateCommand.h"

// Runs a dialog as a graph of states: when an agent is valuated, the transitions leaving the
// current state are tested, and the first whose condition holds runs its action and moves the
// command on. Start has the graph built once, enters the initial state and activates the command.
// The command owns its states, transitions, conditions and actions, and the raw pointers it hands
// out stay valid while those lists grow. An action or the completion may delete the command, so a
// weak pointer from Life is tested before members are used again.
KORImplementClass(KORStateCommand, KORImplementation, KORCommand, KORNullLateType, "KORUI")

KORImplementClass(KORPathElementAgent, KORImplementation, KORDialogAgent, KORNullLateType, "KORUI")

KORImplementClass(KORDialogAgent, KORImplementation, KORCommand, KORNullLateType, "KORUI")

KORDialogAgent::KORDialogAgent(std::string name, int behavior, int mode)
    : KORCommand(nullptr, std::move(name), mode), _behavior(behavior) {}

void KORDialogAgent::AcceptOnNotify(KORCommand* sender, const KORNotificationName& notification) {
  AddAnalyseNotificationCB(sender, notification, [this](KORCommand* from, KORNotification*) { Valuate(from); });
}

void KORDialogAgent::Accept() { Valuate(nullptr); }

void KORDialogAgent::Valuate(KORCommand* sender) {
  // The flag and the sender are stored before the owner is told, because the owner evaluates its
  // conditions within that call and IsOutputSetCondition reads the flag.
  _outputSet = true;
  _lastSender = sender;
  if (KORStateCommand* owner = _owner.Get()) owner->OnAgentValuated(this);
}

void KORPathElementAgent::SetValue(KORPathElement path) {
  _path = std::move(path);
  Valuate(nullptr);
}

void KORDialogState::AddDialogAgent(KORDialogAgent* agent) {
  if (!agent) return;
  _agents.emplace_back(agent);
  // A state made by AddDialogState has its owner already; the agents of a state without one get
  // theirs when the state is entered.
  if (_owner) {
    agent->_owner = _owner;
    // An agent made without a parent is destroyed with its command.
    if (!agent->GetFather()) agent->SetFather(_owner);
  }
}

KORStateCommand::KORStateCommand(std::string name, int behavior, int mode, KORCommand* parent)
    : KORCommand(parent, std::move(name), mode), _behavior(behavior) {}

KORStateCommand::~KORStateCommand() = default;

void KORStateCommand::Start() {
  // The flag is set before BuildGraph runs, so a Start called from inside it does not build the
  // graph twice.
  if (!_graphBuilt) {
    _graphBuilt = true;
    BuildGraph();
  }
  std::weak_ptr<int> self = Life();
  if (!_current && !_completed && _initial) Enter(_initial);
  if (self.expired()) return;
  Activate();
}

KORDialogState* KORStateCommand::GetInitialState(const std::string& name) {
  if (!_initial) _initial = AddDialogState(name);
  return _initial;
}

KORDialogState* KORStateCommand::AddDialogState(const std::string& name) {
  _states.push_back(std::make_unique<KORDialogState>(name));
  _states.back()->_owner = this;
  return _states.back().get();
}

// A null target is allowed and means the end of the dialog, while a null source is refused. A
// transition without a condition is kept but never taken; one without an action just changes the
// state.
KORDialogTransition* KORStateCommand::AddTransition(KORDialogState* from, KORDialogState* to,
                                                    KORStateCondition* condition, KORDiaAction* action) {
  if (!from) return nullptr;
  auto transition = std::make_unique<KORDialogTransition>();
  transition->from = from;
  transition->to = to;
  transition->condition = condition;
  transition->action = action;
  _transitions.push_back(std::move(transition));
  return _transitions.back().get();
}

KORStateCondition* KORStateCommand::Condition(std::function<bool()> test) {
  _conditions.push_back(std::make_unique<KORStateCondition>(std::move(test)));
  return _conditions.back().get();
}

KORStateCondition* KORStateCommand::IsOutputSetCondition(KORDialogAgent* agent) {
  // The condition holds a command reference instead of the bare pointer, and answers false when
  // that reference is empty.
  KORCommandRef<KORDialogAgent> ref(agent);
  return Condition([ref] { return ref && ref->IsOutputSet(); });
}

KORStateCondition* KORStateCommand::AndCondition(KORStateCondition* a, KORStateCondition* b) {
  return Condition([a, b] { return a && b && a->Evaluate() && b->Evaluate(); });
}

KORStateCondition* KORStateCommand::OrCondition(KORStateCondition* a, KORStateCondition* b) {
  return Condition([a, b] { return (a && a->Evaluate()) || (b && b->Evaluate()); });
}

KORDiaAction* KORStateCommand::Action(std::function<bool()> run) {
  _actions.push_back(std::make_unique<KORDiaAction>(std::move(run)));
  return _actions.back().get();
}

void KORStateCommand::Enter(KORDialogState* state) {
  _current = state;
  if (!state) {
    // A null state completes the command. The flag and the history are written first and
    // OnCompleted comes last, since it may delete the command.
    _completed = true;
    _history.push_back("(final)");
    OnCompleted();
    return;
  }
  _history.push_back(state->GetName());
  for (auto& agent : state->_agents) {
    // An agent the transition's action valuated keeps its output, so that the new state fires on it.
    bool valuatedByAction = false;
    for (auto& v : _valuatedDuringAction) valuatedByAction = valuatedByAction || v.Get() == agent.Get();
    if (agent && !valuatedByAction) {
      agent->_owner = this;
      agent->InitializeAcquisition();
    }
  }
}

void KORStateCommand::OnAgentValuated(KORDialogAgent* agent) {
  // A valuation made while transitions are being evaluated does not start a nested evaluation: the
  // agent is noted and the running loop is asked for another round.
  if (_evaluating) {
    _valuatedDuringAction.emplace_back(agent);
    _again = true;
    return;
  }
  Evaluate();
}

void KORStateCommand::Evaluate() {
  std::weak_ptr<int> self = Life();
  _evaluating = true;
  // Each round takes at most one transition. If the action leading from A to B valuates an agent
  // of B, _again is set, Enter leaves that agent's output alone, and the next round can leave B at
  // once.
  do {
    _again = false;
    if (_completed || !_current) break;
    KORDialogState* from = _current;
    for (auto& transition : _transitions) {
      if (transition->from != from) continue;
      if (!transition->condition || !transition->condition->Evaluate()) continue;
      KORDialogTransition taken = *transition;
      // Emptied just before the action, so that Enter spares the agents valuated by this action
      // and not those of an earlier round.
      _valuatedDuringAction.clear();
      bool done = !taken.action || taken.action->Run();
      if (self.expired()) return;  // the action deleted the command
      if (done) {
        Enter(taken.to);
        if (self.expired()) return;  // ended by its completion
      } else {
        // Refused: the state waits again for its agents.
        for (auto& agent : from->_agents) {
          if (agent) agent->InitializeAcquisition();
        }
      }
      // Transitions are tried in the order they were added, and those after the first match are
      // not looked at in this round, even when the action refused.
      break;
    }
  } while (_again);
  if (self.expired()) return;
  _evaluating = false;
  _valuatedDuringAction.clear();
}
