// The task controller and the journaled progress window it gives a task.
#include "KORTaskController.h"

#include "KORUIJournal.h"

#include <cstdio>

const IID IID_KORIProgressTaskUI = {0x6a1f0c31, 0x52d4, 0x4e0b, {0x9b, 0x7e, 0x21, 0x3c, 0x55, 0x0d, 0x8a, 0x41}};
const IID IID_KORIProgressTask = {0x6a1f0c32, 0x52d4, 0x4e0b, {0x9b, 0x7e, 0x21, 0x3c, 0x55, 0x0d, 0x8a, 0x41}};

namespace {
// The progress window of one run; a task that keeps a reference keeps it alive.
class KORProgressTaskUI final : public KORIProgressTaskUI {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_KORIProgressTaskUI) {
      *out = static_cast<KORIProgressTaskUI*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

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
  ~KORProgressTaskUI() = default;

  static void Record(const char* event, const std::string& text) {
    KORUIEntry entry;
    entry.kind = KORUIKind::Progress;
    entry.event = event;
    entry.name = KORTaskController::WindowName();
    entry.text = text;
    KORUIJournal::Instance().Record(std::move(entry));
  }

  ULONG count_ = 1;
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

  auto* ui = new KORProgressTaskUI();
  HRESULT hr = task->PerformTask(ui, argument);
  ui->Release();

  KORUIEntry end;
  end.kind = KORUIKind::Progress;
  end.event = "end";
  end.name = WindowName();
  char status[16];
  std::snprintf(status, sizeof status, "0x%08x", static_cast<unsigned>(hr));
  end.text = status;
  KORUIJournal::Instance().Record(std::move(end));
  return hr;
}
