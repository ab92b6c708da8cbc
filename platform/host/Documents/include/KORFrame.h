// The application frame (when the host runs one): its main window handle, the editors of documents with
// their windows, the current editor and the current layout of windows.
#pragma once

#include "KORDocument.h"

#include <KORBaseUnknown.h>

#include <WinHResult.h>
#include <WinTypes.h>

#include <memory>
#include <string>
#include <vector>

class KORFrmEditor;
using KORFrmEditorRef = std::shared_ptr<KORFrmEditor>;

// A top-level window of the frame: a document window of an editor, or another kind ("KORDeskWindow").
class KORFrmWindow {
 public:
  KORFrmWindow(std::string lateType, std::string title) : _lateType(std::move(lateType)), _title(std::move(title)) {}
  const std::string& GetLateType() const { return _lateType; }
  bool IsAKindOf(const std::string& lateType) const { return _lateType == lateType; }
  const std::string& GetTitle() const { return _title; }
  void SetTitle(std::string title) { _title = std::move(title); }
  KORFrmEditorRef GetEditor() const { return _editor.lock(); }

 private:
  friend class KORApplicationFrame;
  std::string _lateType;
  std::string _title;
  std::weak_ptr<KORFrmEditor> _editor;
};
using KORFrmWindowRef = std::shared_ptr<KORFrmWindow>;

// The editor of one document: it shows the document in its window(s).
class KORFrmEditor {
 public:
  KORDocumentRef GetDocument() const { return _document.lock(); }
  const std::vector<KORFrmWindowRef>& GetWindows() const { return _windows; }
  // The title of its first window.
  std::string GetWindowTitle() const;
  void SetWindowTitle(std::string title);
  // The current editor of the frame, null when there is no frame or no editor.
  static KORFrmEditorRef GetCurrentEditor();
  // Enters the editor in the running-object table under the file `path`, so that what looks that file up
  // finds its document open in this session; a later entry of the same file replaces it. The table holds the
  // editor weakly: a closed editor is no longer found. E_FAIL for an empty path.
  HRESULT ROTRegister(const std::string& path);
  // The editor the table holds for the file, null when none (or it was closed).
  static KORFrmEditorRef FindRunning(const std::string& path);

 private:
  friend class KORApplicationFrame;
  std::weak_ptr<KORDocument> _document;
  std::vector<KORFrmWindowRef> _windows;
};

// A component object (late type "KORApplicationFrame"), so that modules can extend it through the dictionary;
// its extensions go with it.
class KORApplicationFrame : public KORBaseUnknown {
  KORDeclareClass
 public:
  // Null when the host runs without a frame (batch).
  static KORApplicationFrame* GetFrame();
  // The frame's main window is `mainWindow` when that is a window of the desktop; otherwise (null, or the
  // handle of a headless dialog, which is no desktop window) the frame makes its own, a shown top-level window
  // of class KORFrameMainWindowClass owned by the calling (user-interface) thread, destroyed with the frame.
  static KORApplicationFrame& Create(HWND mainWindow = nullptr);
  static void Destroy();
  ~KORApplicationFrame() override;

  HWND GetMainWindowHandle() const { return _mainWindow; }
  void SetMainWindowHandle(HWND handle) { _mainWindow = handle; }

  // An editor for a document of the session, with one window titled by the host; the editor already open
  // for it otherwise. E_FAIL for a document not in session.
  HRESULT OpenEditor(const KORDocumentRef& document, KORFrmEditorRef& out);
  HRESULT CloseEditor(const KORFrmEditorRef& editor);
  // Closes the editors of a document leaving the session.
  void CloseEditorsOf(const KORDocument* document);
  const std::vector<KORFrmEditorRef>& GetEditors() const { return _editors; }
  KORFrmEditorRef GetCurrentEditor() const { return _current.lock(); }
  HRESULT SetCurrentEditor(const KORFrmEditorRef& editor);
  // Every window of the frame in order: document windows and the others added (the desk).
  std::vector<KORFrmWindowRef> GetCurrentLayout() const;
  KORFrmWindowRef AddWindow(std::string lateType, std::string title);
  HRESULT RemoveWindow(const KORFrmWindowRef& window);

 private:
  explicit KORApplicationFrame(HWND mainWindow);

  HWND _mainWindow;
  HWND _ownWindow = nullptr;  // the main window the frame made, if it made one
  std::vector<KORFrmEditorRef> _editors;
  std::weak_ptr<KORFrmEditor> _current;
  std::vector<KORFrmWindowRef> _windows;
};

// The class and title of the main window a frame makes for itself.
extern const char16_t* const KORFrameMainWindowClass;
extern const char16_t* const KORFrameMainWindowTitle;

// Texts of the host's window titles: defaults of the keys "NoWinName" and "WinReadOnly" of the File menu's
// message catalogue KORFrmFileMenuCatalog.
extern const char* const KORFrmNoWinName;    // the title of a document without a name
extern const char* const KORFrmWinReadOnly;  // appended to the title of a read-only document
extern const char* const KORFrmFileMenuCatalog;
// The title of a window showing a document under `name`: the "NoWinName" text for an empty name, the
// "WinReadOnly" text appended for a read-only document.
std::string KORFrmWindowTitle(const std::string& name, bool readOnly);

// The editor of a document: S_OK and the editor, S_OK and null when it has none, E_FAIL without a frame
// or for a null document.
HRESULT KORAfrGetEditorFromDocument(const KORDocumentRef& document, KORFrmEditorRef& out);
// Gives the editor's windows the host's title of its document: its display name, read-only marked.
HRESULT KORFmuUpdateWindowName(const KORFrmEditorRef& editor);
