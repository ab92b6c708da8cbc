// KORVtiStateCommand: the state-command base with the task body, the launch of its progress task and the
// resource questions of the command headers.
#include "base/KORVtiStateCommand.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiDBConnection.h"
#include "KORVtiFramework.h"
#include "base/KORVtiProgressTask.h"

#include <KORVtiDlgService.h>

KORVtiImplementClass(KORVtiStateCommand, KORImplementation, KORStateCommand, KORNullLateType)

namespace {
// The dialog-agent base's own resources, by the host toolkit's rule for its classes: its class name at its
// level 0, nothing deeper.
constexpr const char* DialogAgentResources = "KORDialogAgent";
std::string DialogAgentResource(int level) { return level == 0 ? DialogAgentResources : std::string(); }
}  // namespace

KORVtiStateCommand::KORVtiStateCommand(std::string className)
    : KORStateCommand(className, 0, KORCommand::Undefined), _resourceClass(std::move(className)) {}

KORVtiStateCommand::~KORVtiStateCommand() = default;

HRESULT KORVtiStateCommand::RunTask(KORIProgressTaskUI* /*progress*/) { return E_FAIL; }

std::string KORVtiStateCommand::GetResourceFile(int level) const {
  if (level == 0) return _resourceFile;
  return level > 0 ? DialogAgentResource(level - 1) : std::string();
}

std::string KORVtiStateCommand::GetResourceClass(int level) const {
  if (level == 0) return _resourceClass;
  return level > 0 ? DialogAgentResource(level - 1) : std::string();
}

int KORVtiStateCommand::IsAnotherResourceFile(int level) const {
  // The dialog-agent base has no resource file beyond its own.
  return level == 0 ? 1 : 0;
}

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
