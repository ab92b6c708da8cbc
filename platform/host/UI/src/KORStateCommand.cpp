// State commands: the graph, its agents and the evaluation of transitions.
#include "KORStateCommand.h"

KORImplementClass(KORStateCommand, KORImplementation, KORCommand, KORNullLateType, "KORUI")

KORImplementClass(KORPathElementAgent, KORImplementation, KORDialogAgent, KORNullLateType, "KORUI")

KORImplementClass(KORDialogAgent, KORImplementation, KORCommand, KORNullLateType, "KORUI")

KORDialogAgent::KORDialogAgent(std::string name, int behavior, int mode)
    : KORCommand(nullptr, std::move(name), mode), behavior_(behavior) {}

void KORDialogAgent::AcceptOnNotify(KORCommand* sender, const KORNotificationName& notification) {
  AddAnalyseNotificationCB(sender, notification, [this](KORCommand* from, KORNotification*) { Valuate(from); });
}

void KORDialogAgent::Accept() { Valuate(nullptr); }

void KORDialogAgent::Valuate(KORCommand* sender) {
  outputSet_ = true;
  lastSender_ = sender;
  if (KORStateCommand* owner = owner_.Get()) owner->OnAgentValuated(this);
}

void KORPathElementAgent::SetValue(KORPathElement path) {
  path_ = std::move(path);
  Valuate(nullptr);
}

void KORDialogState::AddDialogAgent(KORDialogAgent* agent) {
  if (!agent) return;
  agents_.emplace_back(agent);
  if (owner_) {
    agent->owner_ = owner_;
    // An agent made without a parent is destroyed with its command.
    if (!agent->GetFather()) agent->SetFather(owner_);
  }
}

KORStateCommand::KORStateCommand(std::string name, int behavior, int mode, KORCommand* parent)
    : KORCommand(parent, std::move(name), mode), behavior_(behavior) {}

KORStateCommand::~KORStateCommand() = default;

void KORStateCommand::Start() {
  if (!graphBuilt_) {
    graphBuilt_ = true;
    BuildGraph();
  }
  std::weak_ptr<int> self = Life();
  if (!current_ && !completed_ && initial_) Enter(initial_);
  if (self.expired()) return;
  Activate();
}

KORDialogState* KORStateCommand::GetInitialState(const std::string& name) {
  if (!initial_) initial_ = AddDialogState(name);
  return initial_;
}

KORDialogState* KORStateCommand::AddDialogState(const std::string& name) {
  states_.push_back(std::make_unique<KORDialogState>(name));
  states_.back()->owner_ = this;
  return states_.back().get();
}

KORDialogTransition* KORStateCommand::AddTransition(KORDialogState* from, KORDialogState* to,
                                                    KORStateCondition* condition, KORDiaAction* action) {
  if (!from) return nullptr;
  auto transition = std::make_unique<KORDialogTransition>();
  transition->from = from;
  transition->to = to;
  transition->condition = condition;
  transition->action = action;
  transitions_.push_back(std::move(transition));
  return transitions_.back().get();
}

KORStateCondition* KORStateCommand::Condition(std::function<bool()> test) {
  conditions_.push_back(std::make_unique<KORStateCondition>(std::move(test)));
  return conditions_.back().get();
}

KORStateCondition* KORStateCommand::IsOutputSetCondition(KORDialogAgent* agent) {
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
  actions_.push_back(std::make_unique<KORDiaAction>(std::move(run)));
  return actions_.back().get();
}

void KORStateCommand::Enter(KORDialogState* state) {
  current_ = state;
  if (!state) {
    completed_ = true;
    history_.push_back("(final)");
    OnCompleted();
    return;
  }
  history_.push_back(state->GetName());
  for (auto& agent : state->agents_) {
    // An agent the transition's action valuated keeps its output, so that the new state fires on it.
    bool valuatedByAction = false;
    for (auto& v : valuatedDuringAction_) valuatedByAction = valuatedByAction || v.Get() == agent.Get();
    if (agent && !valuatedByAction) {
      agent->owner_ = this;
      agent->InitializeAcquisition();
    }
  }
}

void KORStateCommand::OnAgentValuated(KORDialogAgent* agent) {
  if (evaluating_) {
    valuatedDuringAction_.emplace_back(agent);
    again_ = true;
    return;
  }
  Evaluate();
}

void KORStateCommand::Evaluate() {
  std::weak_ptr<int> self = Life();
  evaluating_ = true;
  do {
    again_ = false;
    if (completed_ || !current_) break;
    KORDialogState* from = current_;
    for (auto& transition : transitions_) {
      if (transition->from != from) continue;
      if (!transition->condition || !transition->condition->Evaluate()) continue;
      KORDialogTransition taken = *transition;
      valuatedDuringAction_.clear();
      bool done = !taken.action || taken.action->Run();
      if (self.expired()) return;  // the action deleted the command
      if (done) {
        Enter(taken.to);
        if (self.expired()) return;  // ended by its completion
      } else {
        // Refused: the state waits again for its agents.
        for (auto& agent : from->agents_) {
          if (agent) agent->InitializeAcquisition();
        }
      }
      break;
    }
  } while (again_);
  if (self.expired()) return;
  evaluating_ = false;
  valuatedDuringAction_.clear();
}
