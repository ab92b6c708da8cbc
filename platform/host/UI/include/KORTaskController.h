// Progress tasks: a task run synchronously by the host's task controller inside a progress window whose
// range, position, comment and object text are all written to the UI journal.
#pragma once

#include "KORCommand.h"
#include "KORTie.h"

#include <string>

// What a running task reports to the progress window.
class KORIProgressTaskUI : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT SetRange(int minimum, int maximum) = 0;
  virtual HRESULT SetProgress(int position) = 0;
  virtual HRESULT SetComment(const std::string& text) = 0;
  virtual HRESULT SetObject(const std::string& text) = 0;
};
KORDeclareHandle(KORIProgressTaskUI);

// A task the controller can run: its body, and the catalogue and icon of its window.
class KORIProgressTask : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT PerformTask(KORIProgressTaskUI* ui, KORCommand* argument) = 0;
  virtual HRESULT GetCatalogName(std::string& name) = 0;
  virtual HRESULT GetIcon(std::string& icon) = 0;
};
KORDeclareHandle(KORIProgressTask);

// The tie of KORIProgressTask over an implementation, for `KORImplementTIE(KORIProgressTask, Class)`.
template <class Impl>
class TIEKORIProgressTask : public KORTieBase<KORIProgressTask, Impl> {
 public:
  using KORTieBase<KORIProgressTask, Impl>::KORTieBase;
  HRESULT PerformTask(KORIProgressTaskUI* ui, KORCommand* argument) override {
    return this->Target()->PerformTask(ui, argument);
  }
  HRESULT GetCatalogName(std::string& name) override { return this->Target()->GetCatalogName(name); }
  HRESULT GetIcon(std::string& icon) override { return this->Target()->GetIcon(icon); }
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
