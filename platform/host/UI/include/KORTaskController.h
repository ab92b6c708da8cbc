// Progress tasks: a task run synchronously by the host's task controller inside a progress window whose
// range, position, comment and object text are all written to the UI journal.
#pragma once

#include "KORCommand.h"
#include "WinUnknown.h"

#include <string>

extern const IID IID_KORIProgressTaskUI;
extern const IID IID_KORIProgressTask;

// What a running task reports to the progress window.
struct KORIProgressTaskUI : public IUnknown {
  virtual HRESULT SetRange(int minimum, int maximum) = 0;
  virtual HRESULT SetProgress(int position) = 0;
  virtual HRESULT SetComment(const std::string& text) = 0;
  virtual HRESULT SetObject(const std::string& text) = 0;

 protected:
  ~KORIProgressTaskUI() = default;
};

// A task the controller can run: its body, and the catalogue and icon of its window.
struct KORIProgressTask : public IUnknown {
  virtual HRESULT PerformTask(KORIProgressTaskUI* ui, KORCommand* argument) = 0;
  virtual HRESULT GetCatalogName(std::string& name) = 0;
  virtual HRESULT GetIcon(std::string& icon) = 0;

 protected:
  ~KORIProgressTask() = default;
};

class KORTaskController {
 public:
  // Name of the progress window in the journal.
  static const char* WindowName() { return "ProgressTask"; }

  // Runs the task now, inside its progress window, and answers the task's status (E_POINTER without a
  // task). The flags are the host's scheduling options; a headless run has one way to run a task.
  HRESULT Schedule(KORIProgressTask* task, int mode, KORCommand* argument, int interruptible, int modal,
                   double delay, int options);
};
