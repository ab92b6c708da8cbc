// KORVtiReplaceSelectedRevision: the command that puts another revision, chosen in the PDM's revision view,
// in place of the selected document (else the current one) and shows the operation's report.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiReplaceSelectedRevision : public KORCommand {
  KORDeclareClass
 public:
  KORVtiReplaceSelectedRevision();
  int Activate() override;
};

KORDeclareFactory(KORVtiReplaceSelectedRevision);
