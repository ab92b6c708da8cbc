// What the PDM benchmarks share: a fresh embedded PDM installation with a product of N new parts in its work
// folder, connected through the integration engine as the commands use it, and a second user who opens it.
#pragma once

#include "IVt.h"
#include "KORDocumentServices.h"
#include "KORApplication.h"
#include "KORFmuOpenDriver.h"
#include "KORIVtiEngineInt.h"
#include "KORIVtiEngineManager.h"
#include "KORPdmAutomation.h"
#include "KORPdmConfig.h"
#include "KORPdmInstallation.h"
#include "KORPdmSetup.h"
#include "KORProduct.h"
#include "KORSession.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "WinCom.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace KORBench {

namespace fs = std::filesystem;

inline constexpr const char* kPassword = "secret";
inline constexpr const char* kConnectionPassword = "dbsecret";

inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One fresh installation with a product "Assembly" of `parts` new parts, connected through the engine as
// "admin"; the documents lie in the installation's work folder, or with `ownFolder` in a folder of the first
// user's own (which the second user never sees).
class FreshPdm {
 public:
  explicit FreshPdm(int parts, bool ownFolder = false) {
    std::string pattern = (fs::temp_directory_path() / "korpdm-bench-XXXXXX").string();
    _root = ::mkdtemp(pattern.data());
    _folder = _root / "pdm";
    _documents = ownFolder ? _root / "first-user" : Work();
    KORPdmInitOptions init;
    init.folder = _folder.string();
    init.password = kPassword;
    init.connectionPassword = kConnectionPassword;
    init.strength = KORPdmHashStrength::Minimum;
    if (auto status = KORPdmInitInstallation(init); !status) throw std::runtime_error(status.Message());
    fs::copy_file(Database(), _root / "fresh.db");
    // The link behaviours korva ships, so that the save links the product to its parts.
    fs::create_directories(_root / "reffiles" / "Vantorel");
    std::ofstream(_root / "reffiles" / "Vantorel" / "LinkBehaviors.txt")
        << "RQX_KORVA_PRODUCT;RQX_KORVA_COMPOSEDOF\nRQX_KORVA_DRAWING;RQX_KOR_DESIGN_LNK\n";
    ::setenv("KORReffilesPath", (_root / "reffiles").c_str(), 1);
    if (FAILED(CoInitialize(nullptr))) throw std::runtime_error("COM");
    KORPdmAutomationOptions options;
    options.installationFolder = _folder.string();
    options.connectionPassword = kConnectionPassword;
    if (KORPdmRegisterAutomation(options) != S_OK) throw std::runtime_error("automation");
    KORSession::Create("bench-pdm");
    KORDocumentRef product;
    if (FAILED(KORFileMenuMethods::New("KORProduct", product))) throw std::runtime_error("new product");
    fs::create_directories(_documents);
    for (int i = 0; i < parts; ++i) {
      KORDocumentRef part;
      if (FAILED(KORFileMenuMethods::New("KORPart", part))) throw std::runtime_error("new part");
      const fs::path path = _documents / ("P" + std::to_string(i) + ".KORPart");
      if (FAILED(KORDocumentServices::SaveAs(part, path.string()))) throw std::runtime_error("part on disk");
      KORProductInstanceRef instance;
      if (FAILED(product->GetRootProduct()->AddProduct(part, instance))) throw std::runtime_error("instance");
      _files.push_back(path);
    }
    _productPath = _documents / "Assembly.KORProduct";
    if (FAILED(KORDocumentServices::SaveAs(product, _productPath.string()))) throw std::runtime_error("product on disk");
    _files.push_back(_productPath);
    _product = product;
    Connect("admin");
  }
  ~FreshPdm() {
    EndSession();
    KORPdmUnregisterAutomation();
    CoUninitialize();
    std::error_code ignored;
    fs::remove_all(_root, ignored);
  }
  FreshPdm(const FreshPdm&) = delete;
  FreshPdm& operator=(const FreshPdm&) = delete;

  HRESULT Save() { return _engine->Save(Product(), nullptr); }
  HRESULT CheckIn() { return _engine->LifeCycleCheckIn(Product(), nullptr); }
  HRESULT CheckOut() { return _engine->LifeCycleCheckOut(Product()); }
  HRESULT UndoCheckOut() { return _engine->LifeCycleUndoCheckOut(Product()); }
  void Touch() { _product->SetDirty(0); }

  // A second user with the installation's work folder emptied, in a session of their own, connected: as on
  // another machine, nothing of the product is on disk or in session, and the first user's folder is gone.
  void BecomeSecondUser() {
    EndSession();
    std::unique_ptr<KORPdmDatabase> database;
    KORPdmInstallation installation;
    if (!KORPdmInstallation::Open(_folder.string(), installation) || installation.Databases().empty() ||
        !installation.Connect(installation.Databases().front(), database) ||
        !database->AddUser("second", kPassword, false, KORPdmHashStrength::Minimum))
      throw std::runtime_error("second user");
    database.reset();
    for (const fs::path& folder : {_documents, Work()})
      for (const auto& entry : fs::directory_iterator(folder)) {
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
        fs::remove_all(entry.path());
      }
    KORSession::Create("bench-pdm-second");
    Connect("second");
  }
  // File > Open with the PDM's source and its open dialog answered with the product's file name.
  KORFmuOpenResult OpenFromPdm() {
    Answer("File Open", "select Sources [1], OK");
    Answer("VantorelOpenDialog", "type Name \"Assembly.KORProduct\", OK");
    KORFmuOpenResult result = KORFmuOpenDriver::OpenFromMenu();
    if (!result.documents.empty()) _product = result.documents.front();
    return result;
  }

  fs::path Database() const { return _folder / "databases" / "VANTOREL.db"; }
  fs::path Work() const { return _folder / "work"; }
  const fs::path& Folder() const { return _folder; }
  const fs::path& Root() const { return _root; }
  // The documents' files, the product's last.
  const std::vector<fs::path>& Files() const { return _files; }

 private:
  // The product as the session holds it now: a check out reloads the document from its file made writable, so a
  // handle taken before it names a document gone from the session.
  KORIDBItemInt_var Product() {
    if (KORSession* session = KORSession::GetPtrSession(); session && !session->Contains(_product)) {
      KORDocumentRef current;
      if (SUCCEEDED(KORDocumentServices::GetDocumentInSession(_product->GetPhysicalPath(), current)) && current)
        _product = current;
    }
    return KORIDBItemInt_var(_product->GetObject());
  }
  static void Answer(const std::string& window, const std::string& text) {
    KORUIAnswer answer;
    std::string error;
    if (!KORUIAnswer::Parse(text, answer, error)) throw std::runtime_error(error);
    KORUIJournal::Instance().QueueAnswer(window, answer);
  }
  void Connect(const std::string& login) {
    KORIVtiEngineManager_var manager(KORSession::GetPtrSession());
    KORBaseUnknown_var engine;
    if (!manager || FAILED(manager->GetEngine("ZELEngine", engine))) throw std::runtime_error("engine");
    _engine = KORIVtiEngineInt_var(engine.get());
    KORUIJournal::Instance().QueueAnswer("VantorelLogin",
                                         KORUIAnswer::Button(KORUIButtonOK).Type("Login", login).Type("Password", kPassword));
    if (!_engine || FAILED(_engine->Connect("", "")) || KORVtiIsConnected() != 1) throw std::runtime_error("connect");
  }
  void EndSession() {
    if (_engine) _engine->Disconnect();
    _engine = nullptr;
    _product = nullptr;
    KORSession::End();
  }

  fs::path _root, _folder, _documents, _productPath;
  std::vector<fs::path> _files;
  KORDocumentRef _product;
  KORIVtiEngineInt_var _engine;
};

// Runs one benchmark over the sizes of parts, `repetitions` times each; `--parts=N[,M...]` runs those sizes
// once each instead (to profile smaller products).
inline int RunOverParts(const char* name, void (*function)(benchmark::State&), int argc, char** argv,
                        std::vector<long> sizes, int repetitions) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--parts=", 0) != 0) {
      rest.push_back(argv[i]);
      continue;
    }
    sizes.clear();
    repetitions = 1;
    for (std::size_t at = 8; at < arg.size();) {
      const std::size_t comma = std::min(arg.find(',', at), arg.size());
      sizes.push_back(std::stol(arg.substr(at, comma - at)));
      at = comma + 1;
    }
  }
  auto* bench = benchmark::RegisterBenchmark(name, function);
  for (long size : sizes) bench->Arg(size);
  bench->Iterations(1)->Repetitions(repetitions)->Unit(benchmark::kMillisecond);
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace KORBench
