// KORVtiGlobalRefresh: the command that refreshes the current document's tree against the PDM through the
// global refresh monitor.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiGlobalRefresh : public KORCommand {
  KORDeclareClass
 public:
  KORVtiGlobalRefresh();
  ~KORVtiGlobalRefresh() override;
  int Activate() override;
};

KORDeclareFactory(KORVtiGlobalRefresh);
