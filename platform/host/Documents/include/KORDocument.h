// KORDocument: a document of the host session, a file on disk with its type, UUID, identity, state flags,
// properties, parameters and its content (product structure or drafting), and the documents it points to.
#pragma once

#include "KORDocId.h"
#include "KORDrawing.h"
#include "KORParameter.h"
#include "KORProduct.h"

#include <KORBaseUnknown.h>
#include <KORNameIndex.h>
#include <WinHResult.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class KORDocument : public std::enable_shared_from_this<KORDocument> {
 public:
  // A new, never-saved document of a known type; E_INVALIDARG answers null for an unknown type.
  static KORDocumentRef Create(const std::string& type);
  ~KORDocument();
  KORDocument(const KORDocument&) = delete;
  KORDocument& operator=(const KORDocument&) = delete;

  // Identity.
  const std::string& GetType() const { return _type; }
  // The class name of the document's implementation ("KORPart", "KORProduct", "KORDrawing", "cgr", ...).
  const std::string& GetLateType() const { return _type; }
  bool IsAKindOf(std::string_view lateType) const;
  const std::string& GetUUID() const { return _uuid; }
  KORIDocId GetDocId() const;
  // The environment's name of the document: its path in the "File" environment unless one was set.
  std::string GetStorageName() const;
  void SetStorageName(std::string storageName);
  const std::string& GetPhysicalPath() const { return _path; }
  // The file name, or the default name of a new document ("Product1").
  std::string GetDisplayName() const;
  const std::string& GetDocEnvironment() const { return _environment; }
  void SetDocEnvironment(std::string environment);

  // State.
  bool IsSaved() const { return _saved; }
  bool IsModified() const { return _modified; }
  bool IsDirty() const { return _modified; }
  // 1 marks the document modified (first-modification event included), 0 marks it unmodified.
  void SetDirty(int dirty);
  int GetSaveFlag() const { return _saveFlag; }
  void SetSaveFlag(int flag) { _saveFlag = flag ? 1 : 0; }
  bool IsReadOnly() const { return _readOnly; }
  void SetReadOnly(int readOnly) { _readOnly = readOnly != 0; }
  // Read-only again from the file: set when the file exists and cannot be written.
  void ComputeReadOnly();
  // Whether the document is open for a design comparison (shown beside another version of itself): such a
  // document is compared, not edited.
  bool IsOpenForDesignCompare() const { return _designCompare; }
  void SetOpenForDesignCompare(bool open) { _designCompare = open; }

  // Links: pointed documents in order, each once; pointing documents are the session's that point here.
  std::vector<KORDocumentRef> IsPointingAt() const;
  std::vector<std::string> GetPointedPaths() const;
  // 1: documents pointing here directly; 2: also those pointing at them, and so on.
  std::vector<KORDocumentRef> IsPointedBy(int mode) const;

  // Property sets ("KORSummaryInformation" / "LastSaveVersion", ...): E_FAIL when not set. Setting answers
  // E_INVALIDARG, and changes nothing, for a set, key or value a document cannot hold (KORDocCanHold).
  HRESULT SetProperty(const std::string& set, const std::string& key, std::string value);
  HRESULT GetProperty(const std::string& set, const std::string& key, std::string& value) const;
  using PropertySetMap = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;
  const PropertySetMap& PropertySets() const { return _sets; }
  // What the host records itself when it saves: taken in without counting as a modification.
  void RecordSaveProperties(const PropertySetMap& stamps);
  // Values of `from` replace those of the same set and key in `into`, or are added after them.
  static void MergePropertySets(PropertySetMap& into, const PropertySetMap& from);
  // Document properties by name, in the order set; E_INVALIDARG as for SetProperty.
  HRESULT SetDocProperty(const std::string& name, std::string value);
  HRESULT GetDocProperty(const std::string& name, std::string& value) const;
  HRESULT RemoveDocProperty(const std::string& name);
  const std::vector<std::pair<std::string, std::string>>& DocProperties() const { return _docProperties; }
  // Room for that many document properties in all, for a reader that knows how many come.
  void ReserveDocProperties(std::size_t count);

  // Knowledge parameters of the document.
  KORParameterList& Parameters() { return _parameters; }
  const KORParameterList& Parameters() const { return _parameters; }
  // Root product for parts, products, cgr and model documents; null for drawings and others.
  KORProduct* GetRootProduct() { return _product.get(); }
  const KORProduct* GetRootProduct() const { return _product.get(); }
  KORDrawing* GetDrawing() { return _drawing.get(); }
  const KORDrawing* GetDrawing() const { return _drawing.get(); }
  // Documents pointed at by other links than instances and views (the host's other link types).
  struct OtherLink {
    std::string path;
    std::string linkType;  // a KORLinkType name ("Reference Link", "Design Link", ...)
  };
  const std::vector<OtherLink>& GetOtherLinks() const { return _otherLinks; }
  // E_INVALIDARG for no document, itself, or a document never saved (a link is a path).
  HRESULT AddOtherLink(const KORDocumentRef& document, const std::string& linkType);
  void AddOtherLinkPath(const std::string& path, const std::string& linkType);

  // Locks keep the document in session: Remove refuses a locked document.
  void Lock() { ++_locks; }
  HRESULT Unlock();
  bool IsLocked() const { return _locks > 0; }
  int GetLockCount() const { return _locks; }

  // The document as a component-model object (late type: its type), publisher of its notifications
  // and the object the data extensions of modules attach to (they go with it):
  // KORFirstModificationNotification, KORNameModificationNotification, KORDBPropertyModificationNotification,
  // KORRedrawNotification. It lives as long as the document, or longer when a handle holds it.
  KORBaseUnknown* GetObject() const;

  // The document's providers list (KORIProviders): objects a module adds for an interface it implements
  // (state icons, short help), in order, each once per interface.
  HRESULT AddProvider(const std::string& interfaceName, const KORBaseUnknown_var& provider);
  HRESULT RemoveProvider(const std::string& interfaceName, const KORBaseUnknown_var& provider);
  std::vector<KORBaseUnknown_var> GetProviders(const std::string& interfaceName) const;

  // The PDM-property modification signal: counted, and raised as an event of the session.
  void SignalDBPropertyModification();
  int GetDBPropertyModificationCount() const { return _dbPropertySignals; }
  // Asks for the document to be drawn again; recorded by the session.
  void Redraw();

  // What the file looked like when the document last read or wrote it, so that services can tell whether
  // the file changed behind the session: unknown until then.
  struct FileStamp {
    bool known = false;
    long long modifiedNs = 0;
    long long size = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
  };
  const FileStamp& GetFileStamp() const { return _fileStamp; }
  // The stamp of the file at `path` now; unknown when there is no such file.
  static FileStamp StampOfFile(const std::string& path);

  // Called by the document services when the document is read, saved or renamed.
  void MarkModified();
  void MarkSaved();
  void SetPhysicalPath(std::string path);
  // The same for a path already in normal form (KORDocPath::Normalize), as the services hold them.
  void SetNormalPhysicalPath(std::string normal);
  // A document made from a file but not yet saved anywhere: no path, never saved, writable.
  void ForgetFile();
  void SetUUID(std::string uuid) { _uuid = std::move(uuid); }
  void SetDefaultName(std::string name) { _defaultName = std::move(name); }
  // Binds the links still unresolved to the documents the look-up finds by path.
  void ResolveLinks(const std::function<KORDocumentRef(const std::string&)>& lookup);
  // Paths of the instances and views not bound to a document.
  std::vector<std::string> GetUnresolvedPaths() const;
  // Links to that document (leaving the session) go back to its path.
  void UnbindLinksTo(const KORDocument* document);
  // Points the links still unresolved that name `oldPath` at `newPath` (a locator found the file elsewhere).
  void RelinkPath(const std::string& oldPath, const std::string& newPath);
  // The same for many paths at once (old path to new), in one walk of the links.
  void RelinkPaths(const std::map<std::string, std::string>& moves);
  // A new UUID, for a document made from another.
  void RenewUUID();

 private:
  explicit KORDocument(std::string type);
  // Whether the document is in the current session: only such documents send notifications.
  bool InSession() const;

  KORVar<KORBaseUnknown> _object;
  std::string _type;
  std::string _uuid;
  std::string _path;
  std::string _storageName;
  std::string _environment = "File";
  std::string _defaultName;
  bool _saved = false;
  bool _modified = false;
  bool _readOnly = false;
  bool _designCompare = false;
  int _saveFlag = 1;
  int _locks = 0;
  int _dbPropertySignals = 0;
  // Positions by key beside the ordered lists, so that setting and reading many properties is linear.
  PropertySetMap _sets;
  std::map<std::string, KORNameIndex> _setIndex;
  std::vector<std::pair<std::string, std::string>> _docProperties;
  KORNameIndex _docPropertyIndex;
  FileStamp _fileStamp;
  KORParameterList _parameters;
  std::unique_ptr<KORProduct> _product;
  std::unique_ptr<KORDrawing> _drawing;
  std::vector<OtherLink> _otherLinks;
  std::vector<std::pair<std::string, KORBaseUnknown_var>> _providers;
};

// The root product of a document, a handle that keeps the document alive; null when it has none.
std::shared_ptr<KORProduct> PrdGiveDocRootProduct(const KORDocumentRef& document);
// The host's dirty status: 0 not modified, 1 modified by synchronisation, 2 a pointed document modified, 3 modified.
int KORGetDocumentDirtyStatus(const KORDocumentRef& document);
void KORLockDocument(const KORDocumentRef& document);
HRESULT KORUnLockDocument(const KORDocumentRef& document);
