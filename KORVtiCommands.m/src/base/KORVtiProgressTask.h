// KORVtiProgressTask: the host progress task whose body is the task body of the state command that owns
// it; building one runs it to the end inside the host's progress window.
#pragma once

#include <KORCommand.h>
#include <KORTaskController.h>
#include <KORTie.h>
#include <KORUnicodeString.h>

class KORVtiProgressTask : public KORCommand {
  KORDeclareClass
 public:
  // Schedules the task at once with a task controller; the parent comes back as the perform argument.
  KORVtiProgressTask(KORCommand* parent, const KORUnicodeString& catalogName, const KORUnicodeString& iconName);

  // KORIProgressTask, through its tie. The argument must be the owning KORVtiStateCommand.
  HRESULT PerformTask(KORIProgressTaskUI* ui, KORCommand* argument);
  HRESULT GetCatalogName(std::string& name);
  HRESULT GetIcon(std::string& icon);

 private:
  KORUnicodeString _catalogName;
  KORUnicodeString _iconName;
};

KORDeclareTIECreator(KORIProgressTask, KORVtiProgressTask);
