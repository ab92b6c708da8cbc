// KORVtiLocate: the command that shows the selected documents, else the current one, in the PDM's view.
#pragma once

#include <KORStateCommand.h>
#include <KORTie.h>

#include <string>

class KORVtiLocate : public KORStateCommand {
  KORDeclareClass
 public:
  KORVtiLocate();

  void BuildGraph() override;
  // Locates at once: the graph's one transition waits for no pick.
  int Activate() override;
  int Desactivate() override;
  int Cancel() override;

  static std::string GetResourceFile() { return "KORVtiHeader"; }
  static std::string GetResourceClass() { return "KORVtiLocate"; }

 private:
  // False when there is no current editor.
  bool LocateSelection();
};

KORDeclareFactory(KORVtiLocate);
