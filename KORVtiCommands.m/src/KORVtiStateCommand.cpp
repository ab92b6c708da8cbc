// KORVtiStateCommand: the state-command base with the task body and the launch of its progress task.
#include "KORVtiStateCommand.h"

#include "KORVtiCommandEngine.h"
#include "KORVtiDBConnection.h"
#include "KORVtiFramework.h"
#include "KORVtiProgressTask.h"

#include <KORVtiDlgService.h>

KORVtiImplementClass(KORVtiStateCommand, KORImplementation, KORStateCommand, "KORNull")

KORVtiStateCommand::KORVtiStateCommand(std::string className)
    : KORStateCommand(std::move(className), 0, KORCommand::Undefined) {}

KORVtiStateCommand::~KORVtiStateCommand() = default;

HRESULT KORVtiStateCommand::RunTask(KORIProgressTaskUI* /*progress*/) { return E_FAIL; }

bool KORVtiStateCommand::LaunchProgressTask() {
  // The task has run to its end when its constructor returns; it is a child of this command.
  if (auto* task = KORObjectAllocator::New<KORVtiProgressTask>(this, KORVtiMainCatalog, "I_HolvaneSave"))
    task->RequestDelayedDestruction();
  RequestDelayedDestruction();
  return true;
}

void KORVtiStateCommand::BuildLaunchGraph(const char* agentName) {
  SetBehavior(0x40);
  // Disconnected, the command has nothing to do: no agent, no state, no transition.
  if (!KORVtiIsConnected()) return;
  auto* agent = new KORDialogAgent(agentName, 0, KORCommand::Agent);
  SetLaunchAgent(agent);
  KORDialogState* begin = GetInitialState("Begin");
  begin->AddDialogAgent(agent);
  AddTransition(begin, nullptr, IsOutputSetCondition(agent), Action([this] { return LaunchProgressTask(); }));
}

int KORVtiStateCommand::ActivateLaunch() {
  KORVtiSelectZELEngine();
  if (KORVtiIsConnected() && GetLaunchAgent()) GetLaunchAgent()->Accept();
  return 0;
}

int KORVtiStateCommand::CancelLaunch() {
  if (KORDialogAgent* agent = GetLaunchAgent()) agent->RequestDelayedDestruction();
  return 0;
}
