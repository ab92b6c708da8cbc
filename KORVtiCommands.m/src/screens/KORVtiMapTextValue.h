// KORVtiMapTextValue: the command with which a designer picks a text of the current drawing and maps it to
// a PDM attribute in the drawing text mapping dialog.
#pragma once

#include <KORStateCommand.h>
#include <KORTie.h>

#include <string>

class KORVtiMapTextValue : public KORStateCommand {
  KORDeclareClass
 public:
  KORVtiMapTextValue();

  void BuildGraph() override;
  // Ends at once, without waiting for a pick, unless connected with a drawing as the current document.
  int Activate() override;
  int Cancel() override;

  // The agent waiting for the pick, a child of the command that goes with it; null before the graph is built.
  KORPathElementAgent* GetSelectionAgent() const { return _selectionAgent.Get(); }

  // The resources of the command's header: the main catalogue, under the command's own class.
  static std::string GetResourceFile() { return "KORVantorelIntegration"; }
  static std::string GetResourceClass() { return "KORVtiMapTextValue"; }

 protected:
  void OnCompleted() override;

 private:
  // The picked text, when it is a text of the current drawing and the PDM is connected.
  bool IsTextOfCurrentDrawingPicked() const;
  bool MapPickedText();

  KORCommandRef<KORPathElementAgent> _selectionAgent;
};

KORDeclareFactory(KORVtiMapTextValue);
