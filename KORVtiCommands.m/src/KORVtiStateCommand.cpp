// KORVtiStateCommand: the state-command base with the task body and the launch of its progress task.
#include "KORVtiStateCommand.h"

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
