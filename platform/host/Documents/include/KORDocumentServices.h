// Document services of the host: open (with what it points to), find in session, save, save as, remove,
// the open bracket, the binding parameters, and the File menu's New and New From.
#pragma once

#include "KORDocId.h"
#include "KORDocument.h"
#include "KORSession.h"

#include <WinHResult.h>

#include <string>
#include <vector>

// Nesting of opens: documents created inside the outermost bracket are announced together at its end.
// KORIsOpenStarted answers -1 when no open runs, else the nesting depth less one.
int KORStartOpen();
int KOREndOpen();
int KORIsOpenStarted();

// Holds an open bracket for a scope.
class KOROpenBracket {
 public:
  KOROpenBracket() { KORStartOpen(); }
  ~KOROpenBracket() { KOREndOpen(); }
  KOROpenBracket(const KOROpenBracket&) = delete;
  KOROpenBracket& operator=(const KOROpenBracket&) = delete;
};

class KORBindParameters {
 public:
  // Until ResetDefault, opens leave the documents a document points to unloaded.
  static void ProhibitLoad();
  static void ResetDefault();
  static bool IsLoadProhibited();
};

// Holds the prohibition for a scope and leaves the binding as it found it, on every way out.
class KORProhibitLoadScope {
 public:
  KORProhibitLoadScope() : _was(KORBindParameters::IsLoadProhibited()) { KORBindParameters::ProhibitLoad(); }
  ~KORProhibitLoadScope() {
    if (!_was) KORBindParameters::ResetDefault();
  }
  KORProhibitLoadScope(const KORProhibitLoadScope&) = delete;
  KORProhibitLoadScope& operator=(const KORProhibitLoadScope&) = delete;

 private:
  bool _was;
};

// Sets the current session's load mode for a scope and restores the mode found.
class KORLoadModeScope {
 public:
  explicit KORLoadModeScope(int mode);
  ~KORLoadModeScope();
  KORLoadModeScope(const KORLoadModeScope&) = delete;
  KORLoadModeScope& operator=(const KORLoadModeScope&) = delete;

 private:
  KORVar<KORSession> _session;
  int _previous = 0;
};

class KORDocumentServices {
 public:
  // Opens the document of that path with, unless loading is prohibited or the load mode is 1, the documents
  // it points to. A document already in session is answered as it is. flags: 1 opens read-only.
  // Any failure (missing, unreadable, malformed file, itself or a pointed one) answers E_FAIL with
  // GetLastError() saying why, and leaves the session as it was. A pointed file that is missing leaves its
  // link unresolved.
  static HRESULT Open(const std::string& path, KORDocumentRef& out, int flags = 0);
  // By identifier: its environment gives the file; the document is then known by the identifier (its
  // storage name) in that environment. E_FAIL for an unknown environment or an identifier without file.
  static HRESULT Open(const KORIDocId& id, KORDocumentRef& out, int flags = 0);
  // By identifier, or by path or storage name; E_FAIL (and a null document) when not in session.
  static HRESULT GetDocumentInSession(const KORIDocId& id, KORDocumentRef& out);
  static HRESULT GetDocumentInSession(const std::string& pathOrStorageName, KORDocumentRef& out);
  static HRESULT GetDocumentFromStorageName(const std::string& storageName, KORDocumentRef& out);
  // Writes the document to its path. S_FALSE when its save flag is off; E_ACCESSDENIED when read-only;
  // E_FAIL for a document never saved (it has no path) or a failed write, which leaves the old file intact.
  static HRESULT Save(const KORDocumentRef& document);
  // Same type (empty or the document's): the document moves to the new path. Another type: a copy of that
  // type is written and the document stays as it is.
  static HRESULT SaveAs(const KORDocumentRef& document, const std::string& path, const std::string& type = {});
  // Saves the documents together as one durable batch: every file written and flushed before any replaces
  // its old one, each folder flushed once. With `paths` (one per document), each document with a non-empty
  // path is saved as that path (a save as of its own type; a path of another known type is refused), each with an
  // empty one in place. Documents saved in place whose save flag is off are left out; S_FALSE when none is
  // left. Any failure answers as Save or SaveAs would; when it comes before the files are replaced, every
  // old file stays as it was, and a document is marked saved only when the whole save succeeded.
  static HRESULT SaveAll(const std::vector<KORDocumentRef>& documents, const std::vector<std::string>& paths = {});
  // Takes the document out of the session. flags 1 also removes the documents it pointed at that nothing
  // else in session points at. Refused (E_FAIL) for a locked document or one another document points at.
  static HRESULT Remove(const KORDocumentRef& document, int flags = 0);
  // Index of the type among the host's persistent types, -1 when unknown.
  static int IsKnownAsAPersistentType(const std::string& type);
  // Why the last failing service failed.
  static const std::string& GetLastError();
};

class KORFileMenuMethods {
 public:
  // A new document of the type, named by default ("Part1"), in session.
  static HRESULT New(const std::string& type, KORDocumentRef& out);
  // A new document with the content of the file, a new UUID and no path yet.
  static HRESULT NewFrom(const std::string& path, KORDocumentRef& out);
  // An open from the File menu: the document goes on the recently-used list and the end-of-open
  // dispatcher is told.
  static HRESULT Open(const std::string& path, KORDocumentRef& out);
  // The same by identifier (its environment gives the file).
  static HRESULT Open(const KORIDocId& id, KORDocumentRef& out);
};
