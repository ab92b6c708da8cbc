// KORCommandSelector: the command an editor is running now (File > Open runs as "OpenBox"), one selector
// per editor of the application frame.
#pragma once

#include "KORCommand.h"
#include "KORFrame.h"

class KORCommandSelector {
 public:
  // The selector of the editor, made on first use; null for a null editor.
  static KORCommandSelector* OfEditor(const KORFrmEditorRef& editor);
  // The selector of the frame's current editor; null without a frame or an editor.
  static KORCommandSelector* OfCurrentEditor();
  static void Reset();

  // Null when no command is active or it has been destroyed since.
  KORCommand* GetActivatedCommand() const { return _active.Get(); }
  void SetActivatedCommand(KORCommand* command) { _active = command; }

 private:
  KORCommandRef<KORCommand> _active;
};

// Makes a command the active one of a selector for a scope, then gives the place back to the one before.
class KORActiveCommandGuard {
 public:
  KORActiveCommandGuard(KORCommandSelector* selector, KORCommand* command);
  ~KORActiveCommandGuard();
  KORActiveCommandGuard(const KORActiveCommandGuard&) = delete;
  KORActiveCommandGuard& operator=(const KORActiveCommandGuard&) = delete;

 private:
  KORCommandSelector* _selector;
  KORCommandRef<KORCommand> _previous;
};
