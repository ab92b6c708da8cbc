// The application frame, its editors and windows.
#include "KORFrame.h"

#include "KORMsgCatalog.h"
#include "KORSession.h"

#include <WinWindow.h>

#include <algorithm>
#include <map>

// Keeps the application's current frame and, in it, the lists of editors and windows. OpenEditor
// gives a document of the session one editor with one window and makes it current; CloseEditor
// takes them out again. The frame's lists share ownership of editors and windows, while _current
// and the table of running files refer weakly and do not keep a closed editor alive. Create must
// come first: without a frame, GetFrame gives null and the lookups that need it fail or come back
// empty.
const char* const KORFrmNoWinName = "No Name";
const char* const KORFrmWinReadOnly = " (Read Only)";
const char* const KORFrmFileMenuCatalog = "KORFileMenu";
const char16_t* const KORFrameMainWindowClass = u"KORFrameMainWindow";
const char16_t* const KORFrameMainWindowTitle = u"KORVA";

KORImplementClass(KORApplicationFrame, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")

namespace {
// The frame, holding the reference it was made with.
KORVar<KORApplicationFrame>& Current() {
  static KORVar<KORApplicationFrame> frame;
  return frame;
}

std::string TitleOf(const KORDocument& document) { return KORFrmWindowTitle(document.GetDisplayName(), document.IsReadOnly()); }
}  // namespace

std::string KORFrmWindowTitle(const std::string& name, bool readOnly) {
  std::string title = name;
  // With the built-in texts, "Part1" opened read-only becomes "Part1 (Read Only)", and an empty
  // name becomes "No Name (Read Only)".
  if (title.empty()) title = KORMsgCatalog::BuildMessage(KORFrmFileMenuCatalog, "NoWinName", KORFrmNoWinName).ToUTF8();
  if (readOnly) title += KORMsgCatalog::BuildMessage(KORFrmFileMenuCatalog, "WinReadOnly", KORFrmWinReadOnly).ToUTF8();
  return title;
}

// SetWindowTitle gives all windows of the editor the same title, so the first one can speak for
// them.
std::string KORFrmEditor::GetWindowTitle() const { return _windows.empty() ? std::string() : _windows[0]->GetTitle(); }

void KORFrmEditor::SetWindowTitle(std::string title) {
  for (const auto& window : _windows) window->SetTitle(title);
}

KORFrmEditorRef KORFrmEditor::GetCurrentEditor() {
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  return frame ? frame->GetCurrentEditor() : nullptr;
}

namespace {
// The running-object table of files: each file's latest editor, held weakly.
std::map<std::string, std::weak_ptr<KORFrmEditor>>& RunningFiles() {
  static std::map<std::string, std::weak_ptr<KORFrmEditor>> files;
  return files;
}
}  // namespace

HRESULT KORFrmEditor::ROTRegister(const std::string& path) {
  if (path.empty()) return E_FAIL;
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  if (!frame) return E_FAIL;
  // Searches the frame's list instead of using `this`, because the table needs a weak reference
  // made from the shared pointer that owns the editor.
  for (const KORFrmEditorRef& editor : frame->GetEditors())
    if (editor.get() == this) {
      RunningFiles()[path] = editor;
      return S_OK;
    }
  return E_FAIL;  // an editor the frame does not hold cannot be found running
}

// Paths are compared as exact strings, so the spelling must be the one registered. Entries are not
// erased when an editor closes; once it is destroyed, lock turns its entry into null.
KORFrmEditorRef KORFrmEditor::FindRunning(const std::string& path) {
  auto found = RunningFiles().find(path);
  return found == RunningFiles().end() ? nullptr : found->second.lock();
}

KORApplicationFrame* KORApplicationFrame::GetFrame() { return Current().get(); }

KORApplicationFrame::KORApplicationFrame(HWND mainWindow) : _mainWindow(mainWindow) {
  // A null or dead handle makes the frame create its own window. _ownWindow is set only then, so
  // the destructor leaves a window passed in by the caller alone.
  if (!IsWindow(_mainWindow)) _mainWindow = _ownWindow = KORWinCreateWindow(KORFrameMainWindowClass, KORFrameMainWindowTitle, true);
}

KORApplicationFrame::~KORApplicationFrame() {
  if (_ownWindow) DestroyWindow(_ownWindow);
}

KORApplicationFrame& KORApplicationFrame::Create(HWND mainWindow) {
  // The previous frame is let go before the new one is built, so the two are never current
  // together.
  Destroy();
  Current().Attach(new KORApplicationFrame(mainWindow));
  return *Current();
}

void KORApplicationFrame::Destroy() {
  // No longer the frame while it goes, so that what its extensions do on their way out finds none.
  KORVar<KORApplicationFrame> frame = std::move(Current());
  // Set to null outright instead of relying on what the move left behind. The local releases the
  // old frame at the end of the function, after this line.
  Current() = nullptr;
}

HRESULT KORApplicationFrame::OpenEditor(const KORDocumentRef& document, KORFrmEditorRef& out) {
  out.reset();
  KORSession* session = KORSession::GetPtrSession();
  if (!document || !session || !session->Contains(document)) return E_FAIL;
  // Opening a document again gives back its editor and leaves the current one as it is;
  // SetCurrentEditor is the way to switch.
  for (const auto& editor : _editors)
    if (editor->GetDocument() == document) {
      out = editor;
      return S_OK;
    }
  auto editor = std::make_shared<KORFrmEditor>();
  editor->_document = document;
  auto window = std::make_shared<KORFrmWindow>("KORDocumentWindow", TitleOf(*document));
  window->_editor = editor;
  // The window is held both by its editor and by the frame; CloseEditor walks the editor's list to
  // know which ones to take out of the frame's.
  editor->_windows.push_back(window);
  _windows.push_back(window);
  _editors.push_back(editor);
  _current = editor;
  out = editor;
  return S_OK;
}

HRESULT KORApplicationFrame::CloseEditor(const KORFrmEditorRef& editor) {
  auto it = std::find(_editors.begin(), _editors.end(), editor);
  if (!editor || it == _editors.end()) return E_FAIL;
  for (const auto& window : editor->_windows) std::erase(_windows, window);
  _editors.erase(it);
  // When the current editor closes, the last opened of the rest takes over: with A, B and C open
  // and C current, closing C makes B current. Closing A instead leaves C current.
  if (_current.lock() == editor) _current = _editors.empty() ? std::weak_ptr<KORFrmEditor>() : _editors.back();
  return S_OK;
}

void KORApplicationFrame::CloseEditorsOf(const KORDocument* document) {
  // Collected first, since CloseEditor erases from _editors and would invalidate a loop running
  // over it.
  std::vector<KORFrmEditorRef> closing;
  for (const auto& editor : _editors)
    if (editor->GetDocument().get() == document) closing.push_back(editor);
  for (const auto& editor : closing) CloseEditor(editor);
}

HRESULT KORApplicationFrame::SetCurrentEditor(const KORFrmEditorRef& editor) {
  if (!editor || std::find(_editors.begin(), _editors.end(), editor) == _editors.end()) return E_FAIL;
  _current = editor;
  return S_OK;
}

std::vector<KORFrmWindowRef> KORApplicationFrame::GetCurrentLayout() const { return _windows; }

KORFrmWindowRef KORApplicationFrame::AddWindow(std::string lateType, std::string title) {
  // Made without an editor, which is what later lets RemoveWindow take it out.
  auto window = std::make_shared<KORFrmWindow>(std::move(lateType), std::move(title));
  _windows.push_back(window);
  return window;
}

HRESULT KORApplicationFrame::RemoveWindow(const KORFrmWindowRef& window) {
  if (!window || window->GetEditor()) return E_FAIL;  // a document window goes with its editor
  auto it = std::find(_windows.begin(), _windows.end(), window);
  if (it == _windows.end()) return E_FAIL;
  _windows.erase(it);
  return S_OK;
}

// S_OK with a null `out` means that the document has no editor; E_FAIL is kept for a missing frame
// or document.
HRESULT KORAfrGetEditorFromDocument(const KORDocumentRef& document, KORFrmEditorRef& out) {
  out.reset();
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  if (!frame || !document) return E_FAIL;
  for (const auto& editor : frame->GetEditors())
    if (editor->GetDocument() == document) {
      out = editor;
      break;
    }
  return S_OK;
}

// Builds the title again from the document's present name and read-only state, so it has to be
// called after either changes.
HRESULT KORFmuUpdateWindowName(const KORFrmEditorRef& editor) {
  if (!editor) return E_POINTER;
  KORDocumentRef document = editor->GetDocument();
  if (!document) return E_FAIL;
  editor->SetWindowTitle(TitleOf(*document));
  return S_OK;
}
