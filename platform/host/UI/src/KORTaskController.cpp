// The task controller and the journaled progress window it gives a task.
#include "KORTaskController.h"

#include "KORUIJournal.h"
#include "WinStatusText.h"

KORImplementInterface(KORIProgressTaskUI, "{6A1F0C31-52D4-4E0B-9B7E-213C550D8A41}", KORBaseUnknown, "KORUI")
KORImplementInterface(KORIProgressTask, "{6A1F0C32-52D4-4E0B-9B7E-213C550D8A41}", KORBaseUnknown, "KORUI")

namespace {
// The progress window of one run; a task that keeps a handle on it keeps it alive.
class KORProgressTaskUI final : public KORIProgressTaskUI {
 public:
  HRESULT SetRange(int minimum, int maximum) override {
    Record("range", std::to_string(minimum) + ".." + std::to_string(maximum));
    return S_OK;
  }
  HRESULT SetProgress(int position) override {
    Record("position", std::to_string(position));
    return S_OK;
  }
  HRESULT SetComment(const std::string& text) override {
    Record("comment", text);
    return S_OK;
  }
  HRESULT SetObject(const std::string& text) override {
    Record("object", text);
    return S_OK;
  }

 private:
  static void Record(const char* event, const std::string& text) {
    KORUIEntry entry;
    entry.kind = KORUIKind::Progress;
    entry.event = event;
    entry.name = KORTaskController::WindowName();
    entry.text = text;
    KORUIJournal::Instance().Record(std::move(entry));
  }
};
}  // namespace

HRESULT KORTaskController::Schedule(KORIProgressTask* task, int /*mode*/, KORCommand* argument, int /*interruptible*/,
                                    int /*modal*/, double /*delay*/, int /*options*/) {
  if (!task) return E_POINTER;
  std::string catalog;
  std::string icon;
  task->GetCatalogName(catalog);
  task->GetIcon(icon);

  KORUIEntry show;
  show.kind = KORUIKind::Progress;
  show.event = "show";
  show.name = WindowName();
  show.title = catalog;
  show.content = "icon=" + icon;
  KORUIJournal::Instance().Record(std::move(show));

  KORIProgressTaskUI_var ui;
  ui.Attach(new KORProgressTaskUI());
  HRESULT hr = task->PerformTask(ui.get(), argument);

  KORUIEntry end;
  end.kind = KORUIKind::Progress;
  end.event = "end";
  end.name = WindowName();
  // The outcome as the window's last line says it to the user, in words.
  end.text = KORResultText(hr);
  KORUIJournal::Instance().Record(std::move(end));
  return hr;
}
