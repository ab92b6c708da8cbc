// Loading the module's three libraries through the host's loader: what their passes register and build,
// the order of it, and that unloading undoes it (statics in reverse) so that a reload works.
#include "KORDictionary.h"
#include "KORLibraryStatics.h"
#include "KORModuleLoader.h"
#include "KORTraceChannel.h"
#include "WinCom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Loads three libraries through the host's loader and compares what appears in process-wide
// records: dictionary entries, static objects with their journal, and trace channels. Then it
// unloads them and checks that the records are emptied in reverse order. The order of this list is
// the load order, and the expected unload sequence depends on it. Because the records are shared
// by the whole process, a test relies on nothing staying loaded from the one before. The last
// group runs the korva program as a child process and judges its exit status and output.
const std::vector<std::string> kModuleLibraries{"KORVtiDLL", "KORVtiCommands", "KORVtiLargeAssembly"};
constexpr const char* kFramework = "KORVantorelIntegration";

// Compares the full name, which separates the module's dictionary entries from those of other
// libraries in the process.
bool IsModuleLibrary(const std::string& library) {
  for (const std::string& name : kModuleLibraries)
    if (name == library) return true;
  return false;
}

// Keeps the dictionary's own order, on which the checks of the first entry and of the three
// identifiers rest.
std::vector<KORDictionaryEntry> ModuleEntries() {
  std::vector<KORDictionaryEntry> entries;
  for (KORDictionaryEntry& entry : KORListDictionary())
    if (IsModuleLibrary(entry.library)) entries.push_back(std::move(entry));
  return entries;
}

// Reduces the records to their numbers, still in construction order, so that they compare directly
// with the expected tables.
std::vector<int> LiveNumbers(const char* library) {
  std::vector<int> numbers;
  for (const KORStaticObjectRecord& record : KORLibraryStatics::Live(library)) numbers.push_back(record.number);
  return numbers;
}

class ModuleLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KORLibraryStatics::ClearJournal();
    // A fatal failure while SetUp runs, in LoadAll too, keeps GoogleTest from running the test
    // body. When a body calls LoadAll itself, it goes on after such a failure.
    LoadAll();
  }
  void LoadAll() {
    for (const std::string& library : kModuleLibraries)
      ASSERT_EQ(loader_.LoadFromFolder(KOR_TEST_LIB_DIR, library), S_OK) << loader_.LastError();
  }
  // GoogleTest builds a new fixture object for each test, so each test has its own loader.
  KORModuleLoader loader_;
};

TEST_F(ModuleLoadTest, DeclaredInterfacesEnteredInOrderUnderTheModuleFramework) {
  std::vector<KORDictionaryEntry> entries = ModuleEntries();
  ASSERT_FALSE(entries.empty());
  struct Declared {
    const char* name;
    const char* iid;
    const char* base;
  };
  // The rows stand in the order of registration, since entry i is compared with row i.
  const Declared declared[] = {
      {"KORIVtiScriptsSettingsFactory", "{DB5D3120-9B9E-11D4-9F06-00508B6AE0E6}", "KORIGenericFactory"},
      {"KORIGenericProcessInfoNew", "{83F8F984-E823-41D1-8B5F-1FCF6C58C386}", "KORBaseUnknown"},
      {"KORIVtiVantorelPropertyPageEdtFactory", "{D47FFD29-83F8-4303-82EF-241ADB377DB2}", "KORIGenericFactory"},
  };
  std::vector<KORDictionaryEntry> identifiers;
  for (const KORDictionaryEntry& entry : entries) {
    // The framework is checked for entries of each kind; the identifiers alone are collected for
    // the closer look.
    EXPECT_EQ(entry.framework, kFramework) << entry.className;
    if (entry.kind == KORDictionaryEntryKind::InterfaceId) identifiers.push_back(entry);
  }
  // The pass opens with the scripts settings factory's identifier.
  EXPECT_EQ(entries.front().kind, KORDictionaryEntryKind::InterfaceId);
  EXPECT_EQ(entries.front().className, "KORIVtiScriptsSettingsFactory");
  // Fatal, because the loop below indexes three elements.
  ASSERT_EQ(identifiers.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(declared[i].name);
    const KORDictionaryEntry& entry = identifiers[i];
    EXPECT_EQ(entry.className, declared[i].name);
    EXPECT_EQ(GuidToString(entry.interfaceId), declared[i].iid);
    // This is the id of the meta class type itself and so the same for the three; the interface's
    // own id is in interfaceId.
    EXPECT_EQ(entry.metaClassId, KORMetaClass::ClassId());
    EXPECT_EQ(entry.library, "KORVtiDLL");
    const KORMetaClass* meta = entry.interfaceMeta;
    ASSERT_NE(meta, nullptr);
    // Compares addresses: the entry must refer to the very object the host finds by name, not to
    // an equal copy.
    EXPECT_EQ(meta, fct_FindMetaObject(declared[i].name));
    EXPECT_TRUE(meta->IsInterface());
    EXPECT_EQ(meta->GetIID(), entry.interfaceId);
    EXPECT_EQ(meta->GetFWname(), kFramework);
    ASSERT_NE(meta->GetBaseMetaObject(), nullptr);
    EXPECT_EQ(meta->GetBaseMetaObject()->GetClassName(), declared[i].base);
  }
}

// The statics KORVtiDLL builds today, in table order; each class written later adds its numbers here.
const std::vector<int> kDllStatics{1, 2, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 48, 50, 51, 52, 57};

// The number of a static object among those a library holds now.
const KORStaticObjectRecord& LiveStatic(const std::vector<KORStaticObjectRecord>& live, int number) {
  auto found = std::find_if(live.begin(), live.end(), [number](const auto& r) { return r.number == number; });
  // GoogleTest reports the exception as a failure of the test, so a missing number is named
  // instead of an end iterator being read.
  if (found == live.end()) throw std::runtime_error("no static #" + std::to_string(number));
  // The reference points into the caller's vector, which has to live as long as the result is
  // used.
  return *found;
}

TEST_F(ModuleLoadTest, StaticObjectsBuiltInTableOrder) {
  EXPECT_EQ(LiveNumbers("KORVtiDLL"), kDllStatics);
  // Numbers run across the module and not per library: 53 to 56 belong here, while 57 is again one
  // of KORVtiDLL's.
  EXPECT_EQ(LiveNumbers("KORVtiLargeAssembly"), (std::vector<int>{53, 54, 55, 56}));
  // With no statics of its own, this library also adds nothing to the expected unload sequence.
  EXPECT_TRUE(LiveNumbers("KORVtiCommands").empty());

  struct Channel {
    const char* name;
    const char* description;
    bool on;
  };
  for (const Channel& expected : {Channel{"KORVti_Dia", "Vantorel (dialog traces)", false},
                                  Channel{"FrmCtx", "ApplicationFrame context traces", false},
                                  Channel{"KORVti_Record", "ZEL/DUV. Record State Manager", true}}) {
    SCOPED_TRACE(expected.name);
    KORTraceChannel* channel = KORTraceChannel::Find(expected.name);
    ASSERT_NE(channel, nullptr);
    EXPECT_STREQ(channel->GetDescription().ConvertToChar(), expected.description);
    EXPECT_STREQ(channel->GetOutput().ConvertToChar(), "STDERR");
    EXPECT_EQ(channel->GetBufferSize(), 1024);
    // KOR_TRACE may force channels on; the default is what the table says otherwise.
    if (!std::getenv("KOR_TRACE")) {
      EXPECT_EQ(channel->IsOn(), expected.on);
    }
  }
  // Kept in a local variable because LiveStatic returns references into it.
  const std::vector<KORStaticObjectRecord> live = KORLibraryStatics::Live("KORVtiDLL");
  // Looks for the value alone, so the wording around it in the description is free to change.
  EXPECT_NE(LiveStatic(live, 19).description.find("-12345"), std::string::npos);
  EXPECT_NE(LiveStatic(live, 45).description.find("\"KORVtiSaveProgressInfo\""), std::string::npos);
}

TEST_F(ModuleLoadTest, UnloadDestroysStaticsInReverseOrderAndRemovesEntries) {
  // Drops the construction events of SetUp's load; they would otherwise fail the check that each
  // event is a destruction.
  KORLibraryStatics::ClearJournal();
  loader_.UnloadAll();
  std::vector<std::pair<std::string, int>> destroyed;
  for (const KORStaticObjectEvent& event : KORLibraryStatics::Journal()) {
    EXPECT_FALSE(event.constructed);
    destroyed.emplace_back(event.object.library, event.object.number);
  }
  // The libraries unload in reverse load order, each destroying its statics in reverse construction order.
  std::vector<std::pair<std::string, int>> expected{
      {"KORVtiLargeAssembly", 56}, {"KORVtiLargeAssembly", 55}, {"KORVtiLargeAssembly", 54},
      {"KORVtiLargeAssembly", 53}};
  // Walks the table backwards, so after 56 to 53 of the other library come 57, 52, 51 and so on
  // down to 1.
  for (auto number = kDllStatics.rbegin(); number != kDllStatics.rend(); ++number)
    expected.emplace_back("KORVtiDLL", *number);
  EXPECT_EQ(destroyed, expected);
  EXPECT_TRUE(ModuleEntries().empty());
  EXPECT_EQ(KORTraceChannel::Find("KORVti_Record"), nullptr);
  EXPECT_TRUE(KORLibraryStatics::Live("KORVtiDLL").empty());
}

TEST_F(ModuleLoadTest, LibraryNeededByAnotherStaysUntilThatOneGoes) {
  // S_FALSE means the loader let go of the library but it remains in the process. So IsLoaded says
  // false while the statics are still alive, held by another library that needs them.
  EXPECT_EQ(loader_.Unload("KORVtiDLL"), S_FALSE);
  EXPECT_NE(loader_.LastError().find("stays loaded"), std::string::npos) << loader_.LastError();
  EXPECT_FALSE(loader_.IsLoaded("KORVtiDLL"));
  EXPECT_EQ(LiveNumbers("KORVtiDLL"), kDllStatics);
  // Once the libraries that need it are unloaded the last hold is gone, and its statics are
  // destroyed although the loader no longer listed it.
  loader_.UnloadAll();
  EXPECT_TRUE(LiveNumbers("KORVtiDLL").empty());
  EXPECT_EQ(KORTraceChannel::Find("KORVti_Dia"), nullptr);
}

TEST_F(ModuleLoadTest, ReloadAfterUnloadRegistersAgainWithTheSameMetaObjects) {
  const KORMetaClass* before = fct_FindMetaObject("KORIGenericProcessInfoNew");
  ASSERT_NE(before, nullptr);
  // Taken before unloading; the same count after the reload shows that entries are neither lost
  // nor entered twice.
  const std::size_t entries = ModuleEntries().size();
  loader_.UnloadAll();
  // The meta object outlives the library: it is the host's, made once for the process.
  EXPECT_EQ(fct_FindMetaObject("KORIGenericProcessInfoNew"), before);
  // Uses the same loader again, so UnloadAll has to leave it fit for further loads.
  LoadAll();
  EXPECT_EQ(ModuleEntries().size(), entries);
  EXPECT_EQ(fct_FindMetaObject("KORIGenericProcessInfoNew"), before);
  for (const KORDictionaryEntry& entry : ModuleEntries()) {
    if (entry.className == "KORIGenericProcessInfoNew") {
      EXPECT_EQ(entry.interfaceMeta, before);
    }
  }
  EXPECT_EQ(LiveNumbers("KORVtiDLL"), kDllStatics);
  EXPECT_NE(KORTraceChannel::Find("KORVti_Record"), nullptr);
}

TEST(ModuleLoadComTest, LoadingAndUnloadingMakesNoComCall) {
  // The counters are process-wide and have to be reset before the first load. That is why this
  // test does not use the fixture, whose SetUp would already have loaded the libraries.
  KORResetComInitCounts();
  {
    KORModuleLoader loader;
    for (const std::string& library : kModuleLibraries)
      ASSERT_EQ(loader.LoadFromFolder(KOR_TEST_LIB_DIR, library), S_OK) << loader.LastError();
    EXPECT_EQ(KORGetComInitCounts().initializeCalls, 0);
  }
  // Read after the inner block, so calls made while the loader is destroyed would count as well.
  const KORComInitCounts counts = KORGetComInitCounts();
  EXPECT_EQ(counts.initializeCalls, 0);
  EXPECT_EQ(counts.uninitializeCalls, 0);
  EXPECT_EQ(counts.depth, 0);
}

TEST(ModuleLoadFailureTest, MissingFolderLoadsNothingAndSaysWhy) {
  KORModuleLoader loader;
  EXPECT_EQ(loader.LoadFromFolder("/nonexistent/modules", "KORVtiDLL"), E_FAIL);
  // The message has to carry the full path, with the lib prefix and .so suffix that the loader
  // adds to the library name.
  EXPECT_NE(loader.LastError().find("/nonexistent/modules/libKORVtiDLL.so"), std::string::npos);
  EXPECT_TRUE(ModuleEntries().empty());
}

// korva itself, as `make demo` runs it.
struct RunResult {
  // The program's exit code, or -1 when it could not be started or did not exit normally, for
  // example when a signal ended it.
  int status;
  std::string output;
};

RunResult RunKorva(const std::string& arguments, const std::string& environment = {}) {
  // The environment text stands in front of the program, so the shell sets NAME=value for this run
  // alone. Both parameters reach the shell as they are, so callers quote paths themselves. Error
  // output is merged into the captured text, where the tests look for messages.
  const std::string command = environment + " '" KOR_TEST_BINARY_DIR "/bin/korva' " + arguments + " 2>&1";
  RunResult result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> chunk;
  while (std::size_t read = std::fread(chunk.data(), 1, chunk.size(), pipe)) result.output.append(chunk.data(), read);
  // Called after the output is read to its end, as pclose waits for the child and returns its wait
  // status.
  int status = pclose(pipe);
  // The wait status is not the exit code: on Linux an exit with 2 arrives as 512 and has to be
  // decoded.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(KorvaTest, ListsTheModuleRegistrations) {
  RunResult run = RunKorva("--modules '" KOR_TEST_LIB_DIR "' --list-registrations");
  EXPECT_EQ(run.status, 0) << run.output;
  // KORVtiDLL's statics and the large-assembly library's four.
  const std::string statics =
      "Static objects of the module, in construction order (" + std::to_string(kDllStatics.size() + 4) + "):";
  // The table has 46 numbers, so with the four of the other library the heading must end in
  // "(50):". The heading is held in a named string so that its c_str() stays valid through the
  // loop.
  for (const char* fragment :
       {"Dictionary entries of the module (",
        "1 | interface-id | KORIVtiScriptsSettingsFactory | interface | - | - | KORIVtiScriptsSettingsFactory "
        "{DB5D3120-9B9E-11D4-9F06-00508B6AE0E6} | KORVantorelIntegration | KORVtiDLL",
        statics.c_str(),
        "KORVtiDLL #39 KORVtiRecordTrace = trace channel \"KORVti_Record\", description \"ZEL/DUV. Record State "
        "Manager\"",
        "KORVtiLargeAssembly #56 KORVtiWIPInstanceAdd = string \"Instance_Add\""}) {
    EXPECT_NE(run.output.find(fragment), std::string::npos) << fragment << "\n" << run.output;
  }
}

TEST(KorvaTest, DefaultFolderIsTheLibBesideBin) {
  RunResult run = RunKorva("--list-registrations");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Dictionary entries of the module ("), std::string::npos) << run.output;
}

TEST(KorvaTest, BadFolderOrOptionIsAClearError) {
  RunResult missing = RunKorva("--modules /nonexistent/modules");
  // Status 1 stands for a folder that cannot be loaded, status 2 for a command line that is not
  // understood.
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("cannot load /nonexistent/modules/libKORVtiDLL.so"), std::string::npos)
      << missing.output;
  RunResult unknown = RunKorva("--frobnicate");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.output.find("unknown option --frobnicate"), std::string::npos) << unknown.output;
  // A known option without its value also counts as a wrong command line.
  RunResult incomplete = RunKorva("--modules");
  EXPECT_EQ(incomplete.status, 2);
}

TEST(KorvaTest, EnvironmentFolderUnlessTheOptionGivesOne) {
  RunResult fromEnvironment = RunKorva("--list-registrations", "KOR_MODULE_PATH=/nonexistent/fromenv");
  EXPECT_EQ(fromEnvironment.status, 1);
  EXPECT_NE(fromEnvironment.output.find("/nonexistent/fromenv/libKORVtiDLL.so"), std::string::npos)
      << fromEnvironment.output;
  // The variable names a folder that does not exist, so success shows that the option was used in
  // its place.
  RunResult fromOption = RunKorva("--modules '" KOR_TEST_LIB_DIR "'", "KOR_MODULE_PATH=/nonexistent/fromenv");
  EXPECT_EQ(fromOption.status, 0) << fromOption.output;
}

}  // namespace
