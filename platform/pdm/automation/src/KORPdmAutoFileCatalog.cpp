// The client context service and its file catalogue: which PDM object's file, in which version, the client
// last put at a local path.
#include <filesystem>

#include "KORPdmAutoObject.h"
#include "KORVtDispIds.h"

namespace {

namespace Id = KORVtDispId;
namespace fs = std::filesystem;

// What the catalogue knows of one path.
struct CatalogueFile {
  // The lookup fills this record once and the result objects copy it on, so it describes the
  // moment of the lookup, not later changes on disk or in the catalogue.
  std::string path;
  // Independent of onDisk: a catalogued file deleted from disk has inCatalogue true and onDisk
  // false, and still gives return code 0.
  bool inCatalogue = false;
  bool onDisk = false;
  int32_t version = 0;
  std::string fileId;     // the object's FILE_NAME
  std::string component;  // the object's RQX_COMPONENT_NAME
};

class File final : public KORPdmAutoObject {
 public:
  File(KORPdmAutoStateHandle state, CatalogueFile file) : KORPdmAutoObject(u"VtFile", std::move(state)), _file(std::move(file)) {
    // The two numbers after each id are the fewest and most arguments a caller may pass. The value
    // of a property put is not counted, which is why SmFile's FileId put has 0, 0 yet reads
    // argument 0.
    Register(this, {
        {kGet, u"Path", Id::File::Path, 0, 0, &File::GetPath},
        {kGet, u"FileVersion", Id::File::FileVersion, 0, 0, &File::GetFileVersion},
        {kGet, u"FileId", Id::File::FileId, 0, 0, &File::GetFileId},
        {kGet, u"PrimaryComponentName", Id::File::PrimaryComponentName, 0, 0, &File::GetPrimaryComponentName},
        {kGet, u"ExistsInCatalog", Id::File::ExistsInCatalog, 0, 0, &File::GetExistsInCatalog},
        {kGet, u"ExistsInFileSystem", Id::File::ExistsInFileSystem, 0, 0, &File::GetExistsInFileSystem},
    });
  }

 private:
  KORVariant GetPath(const KORDispatchArgs&) { return KORPdmAutoText(_file.path); }
  KORVariant GetFileVersion(const KORDispatchArgs&) { return KORVariant(LONG(_file.version)); }
  KORVariant GetFileId(const KORDispatchArgs&) { return KORPdmAutoText(_file.fileId); }
  KORVariant GetPrimaryComponentName(const KORDispatchArgs&) { return KORPdmAutoText(_file.component); }
  KORVariant GetExistsInCatalog(const KORDispatchArgs&) { return KORVariant(_file.inCatalogue); }
  KORVariant GetExistsInFileSystem(const KORDispatchArgs&) { return KORVariant(_file.onDisk); }

  CatalogueFile _file;
};

// 0 the path is catalogued, 1 it is a file the catalogue does not know, 2 there is neither.
class ResultItem final : public KORPdmAutoObject {
 public:
  ResultItem(KORPdmAutoStateHandle state, CatalogueFile file)
      : KORPdmAutoObject(u"VtResultItem", std::move(state)), _file(std::move(file)) {
    Register(this, {
        {kGet, u"ReturnCode", Id::ResultItem::ReturnCode, 0, 0, &ResultItem::GetReturnCode},
        {kGet, u"VtFile", Id::ResultItem::VtFile, 0, 0, &ResultItem::GetVtFile},
    });
  }

 private:
  KORVariant GetReturnCode(const KORDispatchArgs&) {
    // The catalogue is tested first, so the disk only decides between 1 and 2. For example, a file
    // saved in the folder but never recorded gives 1, and a mistyped path gives 2.
    return KORVariant(LONG(_file.inCatalogue ? 0 : _file.onDisk ? 1 : 2));
  }
  KORVariant GetVtFile(const KORDispatchArgs&) {
    // Code 2 answers with an empty variant instead of an object. With code 1 the caller still gets
    // a file, but its FileId and PrimaryComponentName are empty, so callers should look at
    // ReturnCode first.
    if (!_file.inCatalogue && !_file.onDisk) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<File>(State(), _file));
  }

  CatalogueFile _file;
};

class ResultItems final : public KORPdmAutoObject {
 public:
  ResultItems(KORPdmAutoStateHandle state, std::vector<CatalogueFile> files)
      : KORPdmAutoObject(u"VtResultItems", std::move(state)), _files(std::move(files)) {
    Register(this, {
        {kGet, u"Count", Id::ResultItems::Count, 0, 0, &ResultItems::GetCount},
        {kGet, u"Item", Id::ResultItems::Item, 1, 1, &ResultItems::GetItem},
    });
  }

 private:
  KORVariant GetCount(const KORDispatchArgs&) { return KORVariant(LONG(_files.size())); }
  KORVariant GetItem(const KORDispatchArgs& args) {
    const LONG index = args.Long(0);
    // The index counts from zero: with two results, 0 and 1 are valid, while 2 and -1 raise
    // DISP_E_BADINDEX. The negative test must come before the cast to size_t, which would turn -1
    // into a huge index.
    if (index < 0 || index >= LONG(_files.size())) throw KORAutomationError(DISP_E_BADINDEX, u"no result at that index");
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<ResultItem>(State(), _files[static_cast<size_t>(index)]));
  }

  std::vector<CatalogueFile> _files;
};

// A file given to the catalogue to register: its path, the identity of the document it holds (the document's
// RQX_FILE_ID), its masks, and whether the next Update records it.
class SmFile final : public KORPdmAutoObject {
 public:
  // Shares the type name and the Path and FileId ids with File, but is writable and starts
  // unmarked. FileId means something else here: File reports the object's FILE_NAME, whereas this
  // one is matched against RQX_FILE_ID.
  SmFile(KORPdmAutoStateHandle state, std::string path) : KORPdmAutoObject(u"VtFile", std::move(state)), path(std::move(path)) {
    Register(this, {
        {kGet, u"Path", Id::File::Path, 0, 0, &SmFile::GetPath},
        {kGet, u"FileId", Id::File::FileId, 0, 0, &SmFile::GetFileId},
        {kPut, u"FileId", Id::File::FileId, 0, 0, &SmFile::PutFileId},
        {kCall, u"MarkToSynchronizeWithServer", Id::File::MarkToSynchronizeWithServer, 1, 1, &SmFile::Mark},
        {kGet, u"Masks", Id::File::Masks, 0, 0, &SmFile::GetMasks},
    });
  }
  std::string path;
  std::string fileId;
  bool marked = false;
  // Shared with every FileMasks handed out. Each read of Masks makes a new wrapper around this
  // same list, so a mask added through one wrapper is counted by the others, and the list outlives
  // this file while a wrapper is held.
  std::shared_ptr<std::vector<std::string>> masks = std::make_shared<std::vector<std::string>>();

 private:
  KORVariant GetPath(const KORDispatchArgs&) { return KORPdmAutoText(path); }
  KORVariant GetFileId(const KORDispatchArgs&) { return KORPdmAutoText(fileId); }
  KORVariant PutFileId(const KORDispatchArgs& args) {
    fileId = KORPdmAutoArgText(args, 0);
    return KORVariant();
  }
  KORVariant Mark(const KORDispatchArgs& args) {
    // Passing false takes the file out of the next Update again. Update does not clear the mark,
    // so a file left marked is recorded once more by each later Update of the same list.
    marked = args.Bool(0);
    return KORVariant();
  }
  KORVariant GetMasks(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmAutoMake<FileMasks>(State(), masks)); }

  class FileMasks final : public KORPdmAutoObject {
   public:
    FileMasks(KORPdmAutoStateHandle state, std::shared_ptr<std::vector<std::string>> masks)
        : KORPdmAutoObject(u"VtFileMasks", std::move(state)), _masks(std::move(masks)) {
      Register(this, {
          {kGet, u"Count", Id::FileMasks::Count, 0, 0, &FileMasks::GetCount},
          {kCall, u"Add", Id::FileMasks::Add, 1, 1, &FileMasks::Add},
      });
    }

   private:
    KORVariant GetCount(const KORDispatchArgs&) { return KORVariant(LONG(_masks->size())); }
    KORVariant Add(const KORDispatchArgs& args) {
      _masks->push_back(KORPdmAutoArgText(args, 0));
      return KORVariant();
    }
    std::shared_ptr<std::vector<std::string>> _masks;
  };
};

class SmFiles final : public KORPdmAutoObject {
 public:
  explicit SmFiles(KORPdmAutoStateHandle state) : KORPdmAutoObject(u"VtSmFiles", std::move(state)) {
    Register(this, {
        {kCall, u"Add", Id::SmFiles::Add, 1, 1, &SmFiles::Add},
        {kGet, u"Count", Id::SmFiles::Count, 0, 0, &SmFiles::GetCount},
    });
  }
  // Holds references to the very objects returned by Add, not copies. A caller can therefore set
  // FileId and the mark after adding, and Update sees the values current when it runs.
  std::vector<KORComPtr<IDispatch>> files;

 private:
  // (path): a new file of that path, kept for the Update.
  KORVariant Add(const KORDispatchArgs& args) {
    const std::string path = KORPdmAutoArgText(args, 0);
    if (path.empty()) throw KORAutomationError(E_INVALIDARG, u"a file is added by its path");
    // Duplicates are not looked for: adding one path twice makes two separate files, each with its
    // own identity and mark.
    files.push_back(KORPdmAutoMake<SmFile>(State(), path));
    return KORPdmAutoObjectAnswer(files.back());
  }
  KORVariant GetCount(const KORDispatchArgs&) { return KORVariant(LONG(files.size())); }
};

// References between files: this catalogue records none, it takes them where callers pass them.
class SmReferences final : public KORPdmAutoObject {
 public:
  explicit SmReferences(KORPdmAutoStateHandle state) : KORPdmAutoObject(u"VtSmReferences", std::move(state)) {
    Register(this, {{kGet, u"Count", Id::SmReferences::Count, 0, 0, &SmReferences::GetCount}});
  }

 private:
  KORVariant GetCount(const KORDispatchArgs&) { return KORVariant(LONG(0)); }
};

// Key type 0 names files by their path, the only key this catalogue keeps.
class FileIdentifiers final : public KORPdmAutoObject {
 public:
  explicit FileIdentifiers(KORPdmAutoStateHandle state) : KORPdmAutoObject(u"VtFileIdentifiers", std::move(state)) {
    Register(this, {
        {kGet, u"KeyType", Id::FileIdentifiers::KeyType, 0, 0, &FileIdentifiers::GetKeyType},
        {kPut, u"KeyType", Id::FileIdentifiers::KeyType, 0, 0, &FileIdentifiers::PutKeyType},
        {kGet, u"Count", Id::FileIdentifiers::Count, 0, 0, &FileIdentifiers::GetCount},
        {kCall, u"Add", Id::FileIdentifiers::Add, 1, 1, &FileIdentifiers::Add},
    });
  }
  std::vector<std::string> paths;

 private:
  KORVariant GetKeyType(const KORDispatchArgs&) { return KORVariant(SHORT(_keyType)); }
  KORVariant PutKeyType(const KORDispatchArgs& args) {
    const SHORT type = args.Short(0);
    // A refused type leaves the key type at 0, so the paths already added keep their meaning.
    if (type != 0) throw KORAutomationError(E_INVALIDARG, u"files are known by their path only (key type 0)");
    _keyType = type;
    return KORVariant();
  }
  KORVariant GetCount(const KORDispatchArgs&) { return KORVariant(LONG(paths.size())); }
  KORVariant Add(const KORDispatchArgs& args) {
    // The order of adding and any repeats are kept, because GetFileItems pairs results with
    // identifiers by position. Adding A, B, A gives three results, with A at 0 and 2.
    paths.push_back(KORPdmAutoArgText(args, 0));
    return KORVariant();
  }

  SHORT _keyType = 0;
};

// A retrieve filter: every item is retrieved; it is accepted where callers pass one.
class RetrieveFilter final : public KORPdmAutoObject {
 public:
  explicit RetrieveFilter(KORPdmAutoStateHandle state) : KORPdmAutoObject(u"VtRetrieveFilter", std::move(state)) {}
};

class FileCatalog final : public KORPdmAutoObject {
 public:
  // Keeps the session's number rather than the session itself; each operation looks the session up
  // again through the shared state.
  FileCatalog(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtFileCatalog", std::move(state)), _usid(usid) {
    Register(this, {
        {kCall, u"NewVtFileIdentifiers", Id::FileCatalog::NewVtFileIdentifiers, 0, 0,
         &FileCatalog::NewVtFileIdentifiers},
        {kCall, u"NewVtRetrieveFilter", Id::FileCatalog::NewVtRetrieveFilter, 0, 0, &FileCatalog::NewVtRetrieveFilter},
        {kCall, u"GetFileItems", Id::FileCatalog::FileItems, 1, 2, &FileCatalog::GetFileItems},
        {kCall, u"IsPartOfSharedWorkspace", Id::FileCatalog::IsPartOfSharedWorkspace, 1, 1,
         &FileCatalog::IsPartOfSharedWorkspace},
        {kCall, u"NewSmFiles", Id::FileCatalog::NewSmFiles, 0, 0, &FileCatalog::NewSmFiles},
        {kCall, u"NewSmReferences", Id::FileCatalog::NewSmReferences, 0, 0, &FileCatalog::NewSmReferences},
        {kCall, u"Update", Id::FileCatalog::Update, 1, 4, &FileCatalog::Update},
    });
  }

 private:
  KORVariant NewSmFiles(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmAutoMake<SmFiles>(State())); }
  KORVariant NewSmReferences(const KORDispatchArgs&) {
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<SmReferences>(State()));
  }
  // (files, references, check in, force): each marked file, which must lie on disk, is recorded as holding
  // the latest revision of the document of its file identity (RQX_FILE_ID); all or none.
  KORPdmStatus Update(const KORDispatchArgs& args) {
    // Gets back from the caller's IDispatch to the native list, since the marks and identities are
    // read directly from it. An object of another kind is refused as a type mismatch of argument
    // 0. The optional arguments 1 to 3 are accepted but not read.
    SmFiles* files = KORPdmAutoNativeOf<SmFiles>(args.Dispatch(0).Get());
    if (!files) throw KORDispatchArgumentError{0, DISP_E_TYPEMISMATCH};
    KORPdmSession& session = State()->Session(_usid);
    KORPdmObjectStore store = session.ObjectStore();
    // One transaction: the documents are found, and every file recorded, in one state of the PDM, all or none.
    KORPdmDatabase::Batch all(session.Database());
    std::vector<KORPdmObjectInfo> objects;
    // Listed once for the whole call; the pointers taken into this vector below stay valid because
    // it is not changed afterwards.
    if (auto status = store.ListObjects(objects); !status) return status;
    std::vector<std::pair<std::string, KORPdmObjectRef>> records;
    for (const auto& dispatch : files->files) {
      SmFile* file = KORPdmAutoNativeOf<SmFile>(dispatch.Get());
      // Unmarked files are passed over without any check, so a missing file on disk matters only
      // when it is marked. With nothing marked, Update records nothing and succeeds.
      if (!file || !file->marked) continue;
      std::error_code error;
      // The error_code overload keeps an unreadable path from throwing: it counts as no file, as
      // does a folder, and the whole update fails.
      if (!fs::is_regular_file(file->path, error)) return KORPdmStatus::Failure("no file " + file->path);
      // The file identity is the document's RQX_FILE_ID: its latest revision is the one the file holds.
      const KORPdmObjectInfo* latest = nullptr;
      // Scans every object without stopping at a match, so if several latest revisions carry the
      // same identity, the last one listed is taken. Each marked file repeats the scan and its
      // attribute reads, so the cost grows with files times objects.
      for (const KORPdmObjectInfo& info : objects) {
        if (!info.IsLatest()) continue;
        KORPdmRecord identity;
        // An object whose attributes cannot be read counts as no match. The test for an empty
        // identity keeps a file whose FileId was never set from matching documents that have no
        // RQX_FILE_ID; such a file ends in NothingFound.
        if (store.GetAttributes(info.ref, {"RQX_FILE_ID"}, identity) &&
            !file->fileId.empty() && identity.GetValue("RQX_FILE_ID").AsString() == file->fileId)
          latest = &info;
      }
      if (!latest) return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound, "no document of the file " + file->path);
      records.emplace_back(file->path, latest->ref);
    }
    // Writing starts only once every marked file has found its document. If the third of three
    // files has none, the function has already returned and the first two were not written.
    for (const auto& [path, ref] : records)
      if (auto status = store.RecordLocalFile(path, ref); !status) return status;
    all.Commit();
    return KORPdmStatus::Ok();
  }
  KORVariant NewVtFileIdentifiers(const KORDispatchArgs&) {
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<FileIdentifiers>(State()));
  }
  KORVariant NewVtRetrieveFilter(const KORDispatchArgs&) {
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<RetrieveFilter>(State()));
  }
  // (identifiers, filter): one result per identifier, in order.
  KORVariant GetFileItems(const KORDispatchArgs& args) {
    // Only the identifiers are read; a filter passed as second argument changes nothing. An empty
    // identifier list gives a result list with Count 0.
    FileIdentifiers* identifiers = KORPdmAutoNativeOf<FileIdentifiers>(args.Dispatch(0).Get());
    if (!identifiers) throw KORDispatchArgumentError{0, DISP_E_TYPEMISMATCH};
    std::vector<CatalogueFile> files;
    for (const auto& path : identifiers->paths) files.push_back(Look(path));
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<ResultItems>(State(), std::move(files)));
  }
  // (folder): whether the folder lies in the session's work folder, which its users share.
  KORVariant IsPartOfSharedWorkspace(const KORDispatchArgs& args) {
    return KORVariant(KORPdmPathInside(KORPdmAutoArgText(args, 0), State()->Session(_usid).DefaultWorkFolder()));
  }

  CatalogueFile Look(const std::string& path) const {
    KORPdmSession& session = State()->Session(_usid);
    CatalogueFile file;
    file.path = path;
    std::error_code error;
    // Checked before the catalogue, so that the early returns below still report whether an
    // uncatalogued file exists.
    file.onDisk = fs::is_regular_file(path, error);
    KORPdmObjectStore store = session.ObjectStore();
    KORPdmObjectRef ref;
    // No entry for the path is an ordinary outcome, not an error: the record goes back with
    // inCatalogue false. On success the call fills both the object reference and the version.
    if (!store.LocalFile(path, ref, file.version)) return file;
    KORPdmRecord names;
    if (!store.GetAttributes(ref, {"FILE_NAME", "RQX_COMPONENT_NAME"}, names)) return file;
    // Set only after the object's attributes were read too, so a catalogued result always comes
    // from an entry whose object could be read.
    file.inCatalogue = true;
    file.fileId = names.GetValue("FILE_NAME").AsString();
    file.component = names.GetValue("RQX_COMPONENT_NAME").AsString();
    return file;
  }
  int32_t _usid;
};

class ClientContext final : public KORPdmAutoObject {
  std::string _application;

 public:
  ClientContext(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtClientContext", std::move(state)), _usid(usid) {
    Register(this, {
        {kGet, u"FileCatalog", Id::ClientContext::FileCatalog, 0, 0, &ClientContext::GetFileCatalog},
        {kCall, u"Initialize", Id::ClientContext::Initialize, 1, 1, &ClientContext::Initialize},
    });
  }

 private:
  KORVariant GetFileCatalog(const KORDispatchArgs&) {
    (void)State()->Session(_usid).User();
    // Makes a new catalogue object on each read. They all work on the same session and keep no
    // list of their own, so it does not matter which one a caller uses. Initialize need not have
    // been called before.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<FileCatalog>(State(), _usid));
  }
  // (application name): the context serves that integration; an empty name is refused.
  KORPdmStatus Initialize(const KORDispatchArgs& args) {
    (void)State()->Session(_usid);
    const std::string name = KORPdmAutoArgText(args, 0);
    // Returns before the assignment, so a refused call keeps the name set earlier; a later valid
    // call replaces it.
    if (name.empty()) return KORPdmStatus::Failure("a client context serves a named application");
    _application = name;
    return KORPdmStatus::Ok();
  }

  int32_t _usid;
};

class ClientContextService final : public KORPdmAutoObject {
 public:
  ClientContextService(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtClientContextService", std::move(state)), _usid(usid) {
    Register(this, {
        {kCall, u"GetClientContext", Id::ClientContextService::ClientContext, 0, 0,
         &ClientContextService::GetClientContext},
    });
  }

 private:
  KORVariant GetClientContext(const KORDispatchArgs&) {
    (void)State()->Session(_usid);
    // Each call gives a separate context, so an application name set on one is not seen by
    // another.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<ClientContext>(State(), _usid));
  }

  int32_t _usid;
};

}  // namespace

// The way in from outside: service, context and catalogue each pass on the same state and usid. No
// session is looked up here; that first happens when GetClientContext is called.
KORComPtr<IDispatch> KORPdmMakeClientContextService(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<ClientContextService>(state, usid);
}
