// KORVtiStateCommand: the base of the module's dialog-driven state commands, which run their operation as
// the task body of a progress task so that the host shows its progress window meanwhile.
#pragma once

#include <KORStateCommand.h>
#include <KORTaskController.h>
#include <KORVar.h>

#include <string>

class KORVtiStateCommand : public KORStateCommand {
  KORDeclareClass
 public:
  explicit KORVtiStateCommand(std::string className);
  ~KORVtiStateCommand() override;

  // The operation the progress task runs, with the host's progress window; commands without one fail.
  virtual HRESULT RunTask(KORIProgressTaskUI* progress);

  KORDialogAgent* GetLaunchAgent() const { return _launchAgent.Get(); }

  // The resource questions of the host's command headers. Level 0 is the command's own: its resource file
  // ("KORVtiHeader" unless set), its resource class (its class name unless set) and 1, another resource file
  // applies. Each deeper level is the dialog-agent base's answer at the level less one; a negative level has
  // no resources (empty, 0).
  virtual std::string GetResourceFile(int level) const;
  virtual std::string GetResourceClass(int level) const;
  virtual int IsAnotherResourceFile(int level) const;

 protected:
  // For the commands filed elsewhere: bulk loading's "KORVtiHeaderStandard", save as type's class "KORVtiSave".
  void SetResourceFile(std::string file) { _resourceFile = std::move(file); }
  void SetResourceClass(std::string resourceClass) { _resourceClass = std::move(resourceClass); }

  void SetLaunchAgent(KORDialogAgent* agent) { _launchAgent = agent; }

  // The task launch action: runs this command's task body in a progress task of the main catalogue, then
  // asks for the task's and this command's delayed destruction. The transition is done either way.
  bool LaunchProgressTask();

  // What the commands without a dialog of their own (save, save as, check in, release) share.
  // The graph: behaviour 0x40; only while connected, the launch agent `agentName` in the initial state
  // "Begin" with a transition to the final state that runs the task launch action once it is valuated.
  void BuildLaunchGraph(const char* agentName);
  // Selects the engine "ZELEngine", then, while connected, valuates the launch agent. Answers 0.
  int ActivateLaunch();
  // Asks for the launch agent's delayed destruction. Answers 0.
  int CancelLaunch();

 private:
  // Null until the graph makes it; gone with the command or by Cancel's delayed destruction.
  KORCommandRef<KORDialogAgent> _launchAgent;
  std::string _resourceFile = "KORVtiHeader";
  std::string _resourceClass;
};
