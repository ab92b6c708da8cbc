// The PDM COM utility layer end to end against a fresh PDM installation through the real automation layer:
// binding chains and their failures, reuse and start of the client, record lists, configuration values and
// the meta-information and revision look-ups on the default schema.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "engine/CCADDllApp.h"
#include "KORDocumentServices.h"
#include "KORPath.h"
#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORSession.h"
#include "KORVtiDlgService.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiReportWindowManager.h"
#include "session/KORVtiVTCOMUtilServices.h"

namespace {

namespace C = KORPdmDefaultClass;

// The fixture has two sides. The tests call the utility functions, which bind their results into
// wrapper objects and into globals such as KORVtiGlobalApplication and VtCADInterface.
// CoreSession() reaches the same PDM without those functions, to prepare data and to read back
// what to expect. The installation is in place from the start but the module is not connected: a
// test that needs the connection calls ConnectModule() first, and the steps before that call check
// the unconnected answers.
class VTCOMUtilTest : public KORVtiPdmTest {
 protected:
  void TearDown() override {
    // The module's globals outlive a test, so they are reset here, and before the base class takes
    // down what it set up. The next test relies on finding no application bound.
    KORVtiCADDllApp->ResetOnDisconnect();
    KORVtiPdmTest::TearDown();
  }
  // Needs no connection, because AttachVtRecordList starts the client when none runs. The check is
  // an EXPECT since ASSERT macros return without a value and so cannot be used in a function that
  // returns one. After a failure the caller gets the unbound wrapper.
  static IVtRecordList NewRecordList() {
    IVtRecordList list;
    EXPECT_EQ(AttachVtRecordList(list), 0);
    return list;
  }
  // A document object of the class with its file in the work folder, made as another user of the PDM would.
  KORPdmObjectRef NewDocument(int16_t classId, const std::string& name) {
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // on disk before its path goes into the record. The stream does not create folders: "work" has
    // to exist already.
    const std::string path = (std::filesystem::path(Folder()) / "work" / name).string();
    std::ofstream(path) << name;
    KORPdmRecord record;
    (void)record.SetValue("FILE_NAME", KORPdmValue(path));
    (void)record.SetValue("RQX_NAME", KORPdmValue(name));
    KORPdmObjectRef ref;
    // Creating the object through the core store and not through the module means the look-ups
    // under test read data they did not write themselves.
    auto status = CoreSession().ObjectStore().CreateObject(classId, record, ref);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref;
  }
  // Check-in comes first, then approval, and a failed check-in stops before the approval. The
  // ASSERTs leave only this helper: the calling test is marked as failed but runs on.
  static void Release(KORPdmObjectRef ref) {
    KORPdmLifeCycle life = CoreSession().LifeCycle();
    auto in = life.CheckIn(ref);
    ASSERT_TRUE(in.IsOk()) << in.Message();
    auto approved = life.Approve(ref);
    ASSERT_TRUE(approved.IsOk()) << approved.Message();
  }
  // Serves as a mark of whether a file was written again: a writer that replaces the file gives it
  // another inode, while an omitted write leaves the number as it was. If stat fails, the zeroed
  // structure makes the answer 0.
  static ino_t Inode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_ino;
  }
};

// ---- Binding.

TEST_F(VTCOMUtilTest, WithoutASessionTheChainsFailAndLeaveTheWrappersUnbound) {
  // Every wrapper starts unbound and has to stay so: a chain that breaks off for want of a session
  // answers 1 and binds nothing.
  IVtObject object;
  IVtClass vtClass;
  IVtSessionUtil util;
  IVtObjects objects;
  IVtIntegrationStore store;
  IVtGUIServices gui;
  EXPECT_EQ(AttachVtObject(object, C::Part), 1);
  EXPECT_EQ(AttachVtClass(vtClass, C::Part), 1);
  EXPECT_EQ(AttachVtClassByName(vtClass, "KORVA Part"), 1);
  EXPECT_EQ(AttachVtSessionUtil(util), 1);
  EXPECT_EQ(AttachVtObjects(objects), 1);
  EXPECT_EQ(AttachVtGUIServices(gui), 1);
  EXPECT_EQ(AttachVtIntegrationStore(store), 1);
  // No store bound is no success.
  EXPECT_EQ(AttachVtInteg(store), 1);
  EXPECT_EQ(AttachVtSpecificIntegrationStore(), 1);
  // One expression covers all the wrappers together with the global store, as a single bound one
  // makes the whole condition true.
  EXPECT_FALSE(object || vtClass || util || objects || store || gui || *KORVtiGlobalSpecificIntegrationStore);
  EXPECT_TRUE(GetTemporaryDir().IsEmpty());

  // The text is filled beforehand so that clearing it can be seen: on failure this function
  // empties its output, unlike S_GetParentClassName, which leaves it alone.
  KORUnicodeString name("before");
  EXPECT_EQ(KORVtiVTCOMUtilServices::GetClassNameFromClassID(0, name), E_FAIL);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_EQ(KORVtiVTCOMUtilServices::GetClassNameFromClassID(C::Part, name), E_FAIL);
}

TEST_F(VTCOMUtilTest, TheClientIsStartedWhenNoneRunsAndReusedAfterwards) {
  // 3 means that no running client was found. This call only looks and never starts one, so the
  // global application is still unbound after it. The start happens inside AttachVtRecordList
  // below.
  EXPECT_EQ(VantorelGetObject(), 3);
  EXPECT_FALSE(*KORVtiGlobalApplication);
  IVtRecordList list;
  ASSERT_EQ(AttachVtRecordList(list), 0);
  EXPECT_TRUE(*KORVtiGlobalApplication);
  EXPECT_EQ(list.GetHeaderCount(), 0);
  EXPECT_EQ(list.GetRecordCount(), 0);
  KORPdmClient* started = KORPdmRunningClient();
  ASSERT_NE(started, nullptr);
  // The raw interface pointer is kept for comparison: both later calls must leave the very same
  // application bound, not an equal one from a second client.
  IDispatch* application = KORVtiGlobalApplication->Get();
  EXPECT_EQ(VantorelGetObject(), 0);
  EXPECT_EQ(AttachVantorel(), 0);
  EXPECT_EQ(KORVtiGlobalApplication->Get(), application);
  EXPECT_EQ(KORPdmRunningClient(), started);
}

TEST_F(VTCOMUtilTest, ARunningClientIsReusedWithoutStartingAnother) {
  KORDispatchDriver other;  // another program started the client
  // The client is created directly by its program id, past the module's own start, so
  // VantorelGetObject meets a client it has to pick up and answers 0 instead of 3.
  ASSERT_EQ(other.CreateDispatch(KORPdmProgId::Application), S_OK);
  KORPdmClient* running = KORPdmRunningClient();
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(VantorelGetObject(), 0);
  EXPECT_TRUE(*KORVtiGlobalApplication);
  EXPECT_EQ(KORPdmRunningClient(), running);
}

TEST_F(VTCOMUtilTest, WithoutAnInstalledClientNothingBinds) {
  // With the registration gone, both looking for a client and creating one fail. The look-up keeps
  // its 3, while the attach functions that build on it report their general failure 1.
  KORPdmUnregisterAutomation();
  IVtRecordList list;
  IVtConfig config;
  EXPECT_EQ(VantorelGetObject(), 3);
  EXPECT_EQ(AttachVantorel(), 1);
  EXPECT_EQ(AttachVtRecordList(list), 1);
  EXPECT_EQ(AttachVtConfig(config), 1);
  EXPECT_FALSE(list || config || *KORVtiGlobalApplication);
  // The configuration readers answer the default and say that no configuration was there.
  KORUnicodeString value("before");
  // S_FALSE counts as a success for the SUCCEEDED macro, so a caller has to compare with S_OK to
  // learn that the value is only the default handed in.
  EXPECT_EQ(VR_GetPrivateProfileString("$User", "KORVA", "BATCH_MODE", "FALSE", value), S_FALSE);
  EXPECT_EQ(Utf8(value), "FALSE");
  // Writing has no status to return. Without a configuration the call has to come back quietly,
  // not raise an automation error.
  EXPECT_NO_THROW(VR_WritePrivateProfileString("$User", "KORVA", "BATCH_MODE", "TRUE"));
}

// The client's creation reports the failure (it raises nothing): status 1, nothing bound, no message.
TEST_F(VTCOMUtilTest, AClientThatCannotStartBindsNothing) {
  KORPdmAutomationOptions broken;
  broken.installationFolder = Folder() + "/no-such-installation";
  // Registration does not check the folder, so it succeeds. The failure comes up only when the
  // client is created, which is the path this test is after.
  ASSERT_EQ(KORPdmRegisterAutomation(broken), S_OK);
  // Emptied after the set-up, so that an entry found at the end can only come from the two attach
  // calls.
  KORUIJournal::Instance().Reset();
  EXPECT_EQ(AttachVantorel(), 1);
  IVtRecordList list;
  EXPECT_EQ(AttachVtRecordList(list), 1);
  EXPECT_FALSE(list || *KORVtiGlobalApplication);
  EXPECT_TRUE(KORUIJournal::Instance().Entries().empty());
}

TEST_F(VTCOMUtilTest, ConnectedChainsBindTheSessionsObjects) {
  ConnectModule();
  IVtClass part;
  ASSERT_EQ(AttachVtClass(part, C::Part), 0);
  EXPECT_EQ(Utf8(part.GetName()), "KORVA Part");
  IVtClass byName;
  ASSERT_EQ(AttachVtClassByName(byName, "KORVA Product"), 0);
  EXPECT_EQ(byName.GetClassId(), C::Product);
  // The same wrapper goes through both failing look-ups, by identifier and by name, and neither
  // may bind it.
  IVtClass missing;
  EXPECT_EQ(AttachVtClass(missing, 999), 1);
  EXPECT_EQ(AttachVtClassByName(missing, "No Such Class"), 1);
  EXPECT_FALSE(missing);

  IVtObject object;
  ASSERT_EQ(AttachVtObject(object, C::Part), 0);
  EXPECT_EQ(object.GetClassId(), C::Part);
  IVtObjects objects;
  ASSERT_EQ(AttachVtObjects(objects), 0);
  EXPECT_EQ(objects.GetCount(), 0);
  IVtSessionUtil util;
  EXPECT_EQ(AttachVtSessionUtil(util), 0);
  EXPECT_TRUE(util);
  IVtGUIServices gui;
  EXPECT_EQ(AttachVtGUIServices(gui), 0);
  EXPECT_TRUE(gui);
  IVtIntegrationStore store;
  // The store goes in unbound, just as in the test without a session. There the answer is 1, here
  // it is 0, and the wrapper can be used at once to ask for the registration.
  EXPECT_EQ(AttachVtInteg(store), 0);
  EXPECT_NE(store.IntegrationRegistered(KORVtiIntegrationApplicationName), 0);
  ASSERT_EQ(AttachVtSpecificIntegrationStore(), 0);
  EXPECT_EQ(Utf8(KORVtiGlobalSpecificIntegrationStore->GetName()), "KORVA");
  IVtConfig config;
  EXPECT_EQ(AttachVtConfig(config), 0);
  EXPECT_FALSE(GetTemporaryDir().IsEmpty());

  KORUnicodeString name;
  EXPECT_EQ(KORVtiVTCOMUtilServices::GetClassNameFromClassID(C::Drawing, name), S_OK);
  EXPECT_EQ(Utf8(name), "KORVA Drawing");
  // 70000 lies beyond the 16-bit class identifiers used elsewhere, whose largest value is 32767.
  // Cut down to 16 bits it would become 4464, so the value has to be refused and not silently
  // shortened.
  EXPECT_EQ(KORVtiVTCOMUtilServices::GetClassNameFromClassID(70000, name), E_FAIL);
}

TEST_F(VTCOMUtilTest, EachFunctionIsTimedUnderItsOwnName) {
  ConnectModule();
  // Measuring starts only after the connection is made, so that probes passed while connecting do
  // not count as hits for the three calls below.
  KORVtiPerfoManager::Reset();
  KORVtiPerfoManager::Start();
  IVtRecordList list;
  // Three direct calls must yield seven probes. The others come from nested calls, such as
  // AttachVantorel and VantorelGetObject beneath AttachVtRecordList, so each inner function has to
  // keep its own label.
  AttachVtRecordList(list);
  AttachVtSpecificIntegrationStore();
  KORVtiGetRefreshScreen();
  KORVtiPerfoManager::Stop();
  std::vector<std::string> seen;
  // The names are copied out before the Reset below drops the results.
  for (const KORVtiPerfoResult& result : KORVtiPerfoManager::Results()) seen.push_back(result.category + "/" + result.label);
  KORVtiPerfoManager::Reset();
  for (const char* probe : {"VTCOMUtil/AttachVtRecordList", "VTCOMUtil/AttachVantorel", "VTCOMUtil/VantorelGetObject",
                            "VTCOMUtil/AttachVtSpecificIntegrationStore", "VTCOMUtil/AttachVtIntegrationStore",
                            "Misc/KORVtiGetRefreshScreen", "VTCOMUtil/VR_GetPrivateProfileString"})
    EXPECT_NE(std::find(seen.begin(), seen.end(), probe), seen.end()) << probe;
}

TEST_F(VTCOMUtilTest, ADeadClientsErrorsReachTheCaller) {
  ConnectModule();
  // A client that is bound but dead is another case than a missing session. The attach functions
  // raise KORAutomationError here and do not answer 1, so callers need a handler as well as a
  // status check. The wrapper stays unbound either way.
  KORPdmRunningClient()->Faults().Die();
  IVtObject object;
  EXPECT_THROW(AttachVtObject(object, C::Part), KORAutomationError);
  EXPECT_FALSE(object);
  IVtClass vtClass;
  EXPECT_THROW(AttachVtClass(vtClass, C::Part), KORAutomationError);
  EXPECT_FALSE(vtClass);
}

// ---- Record lists.

TEST_F(VTCOMUtilTest, AHeaderIsDeclaredOnceWithItsFirstSize) {
  IVtRecordList list = NewRecordList();
  RecListAddHeader(list, "DIRECTORY", 257, 1);
  // The second declaration of the name is ignored, not added and not merged: one header remains,
  // and it keeps 257, not 256.
  RecListAddHeader(list, "DIRECTORY", 256, 1);
  ASSERT_EQ(list.GetHeaderCount(), 1);
  EXPECT_EQ(list.GetHeaderSize(0), 257);
}

TEST_F(VTCOMUtilTest, TheStandardRowOfADocumentItem) {
  IVtRecordList list = NewRecordList();
  // The empty item is refused before any header is declared, so the list is still untouched and
  // can be used for the next calls.
  EXPECT_EQ(RecListAddRecord(list, KORIDBItemInt_var()), E_FAIL);
  EXPECT_EQ(list.GetHeaderCount(), 0);

  // The session is needed from here on, because the documents below are made through it.
  KORSession::Create();
  // A document of a type the integration does not save is refused; no row is written.
  KORDocumentRef process;
  ASSERT_EQ(KORFileMenuMethods::New("KORProcess", process), S_OK);
  EXPECT_EQ(RecListAddRecord(list, KORIDBItemInt_var(process->GetObject())), E_FAIL);
  EXPECT_EQ(list.GetRecordCount(), 0);

  // A part not saved in the PDM yet goes under the behaviour of its type.
  KORDocumentRef part;
  ASSERT_EQ(KORFileMenuMethods::New("KORPart", part), S_OK);
  KORIDBItemInt_var item(part->GetObject());
  ASSERT_TRUE(item);
  ASSERT_EQ(RecListAddRecord(list, item), S_OK);
  // This overload takes the path from its argument and the remaining columns from the item. Row 0
  // therefore holds the item's own path and row 1 the given one.
  ASSERT_EQ(RecListAddRecord(list, item, "/work/other.KORPart"), S_OK);
  EXPECT_EQ(list.GetRecordCount(), 2);
  const char* headers[] = {"FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "FILE_TYPE"};
  // Two rows but still four headers: the second call finds its columns declared and adds only
  // values. The order checked here is the order in which the row function declares them.
  ASSERT_EQ(list.GetHeaderCount(), 4);
  for (long i = 0; i < 4; ++i) EXPECT_EQ(Utf8(list.GetHeaderName(i)), headers[i]);
  KORUnicodeString path, behavior, type, second;
  item->GetFilePath(path);
  ASSERT_EQ(list.GetValueAsString("FILE_NAME", 0, second), 0);
  EXPECT_EQ(Utf8(second), Utf8(path));
  ASSERT_EQ(list.GetValueAsString("FILE_NAME", 1, second), 0);
  EXPECT_EQ(Utf8(second), "/work/other.KORPart");
  ASSERT_EQ(list.GetValueAsString("INTEGRATION_BEHAVIOR", 1, behavior), 0);
  EXPECT_EQ(Utf8(behavior), "RQX_KORVA_PART");
  ASSERT_EQ(list.GetValueAsString("FILE_TYPE", 1, type), 0);
  EXPECT_EQ(Utf8(type), "KORPart");
  KORSession::End();
}

TEST_F(VTCOMUtilTest, TheBulkLoadingRowHoldsOnlyWhatIsGiven) {
  IVtRecordList list = NewRecordList();
  // The list itself is bound, since it needs only a running client. What fails is the part that
  // needs the session, and no row is left behind: the count after the two good calls below is 2,
  // not 3.
  EXPECT_EQ(PrepareRecordListForBulLoading("KORVA Part", "/a.KORPart", "", "", list), E_FAIL);  // no session
  ConnectModule();
  ASSERT_EQ(PrepareRecordListForBulLoading("KORVA Part", "/a.KORPart", "", "", list), S_OK);
  // The empty component and behaviour get no column at all, which leaves the file name and the
  // class identifier.
  ASSERT_EQ(list.GetHeaderCount(), 2);
  EXPECT_EQ(Utf8(list.GetHeaderName(0)), "FILE_NAME");
  EXPECT_EQ(Utf8(list.GetHeaderName(1)), "USE_CLASS_ID");
  long classId = 0;
  ASSERT_EQ(list.GetValueAsInteger("USE_CLASS_ID", 0, classId), 0);
  EXPECT_EQ(classId, C::Part);
  // An unknown class gives no class column value; the component and behaviour get theirs.
  ASSERT_EQ(PrepareRecordListForBulLoading("No Such Class", "/b.KORPart", "Comp", "Exchange", list), S_OK);
  EXPECT_EQ(list.GetRecordCount(), 2);
  // The list grows from two columns to four when the second row brings a component and a
  // behaviour. Row 0 was written before those columns existed.
  EXPECT_EQ(list.GetHeaderCount(), 4);
  KORUnicodeString component;
  ASSERT_EQ(list.GetValueAsString("RQX_COMPONENT_NAME", 1, component), 0);
  EXPECT_EQ(Utf8(component), "Comp");
}

TEST_F(VTCOMUtilTest, OneAttributeOfAnObjectByName) {
  ConnectModule();
  const KORPdmObjectRef doc = NewDocument(C::Part, "a.KORPart");
  KORUnicodeString value("before");
  // The statuses tell the cases apart: 0 for a value found, 3 for an object without such an
  // attribute, 1 for an object that cannot be read.
  EXPECT_EQ(GetValueFromHeaderNameClassObjectId(doc.objectId, doc.classId, "RQX_NAME", value), 0);
  EXPECT_EQ(Utf8(value), "a.KORPart");
  // Set again so that the next check shows the text being emptied for an unknown attribute, not
  // merely left over.
  value = "before";
  EXPECT_EQ(GetValueFromHeaderNameClassObjectId(doc.objectId, doc.classId, "NOT_AN_ATTRIBUTE", value), 3);
  EXPECT_TRUE(value.IsEmpty());
  // A fresh installation has handed out only a few identifiers, so adding 1000 to a real one gives
  // an object that does not exist.
  EXPECT_EQ(GetValueFromHeaderNameClassObjectId(doc.objectId + 1000, doc.classId, "RQX_NAME", value), 1);
}

TEST_F(VTCOMUtilTest, DebugDumpsFollowTheVariableAsItWasAtTheFirstDump) {
  const std::string dump = (std::filesystem::path(KORGetTempDirectory().ToUTF8()) / "korvti_h11_dump.txt").string();
  // A dump left by an earlier run would make the checks for a missing file fail, so it is removed
  // first.
  std::filesystem::remove(dump);
  IVtRecordList list = NewRecordList();
  RecListAddHeader(list, "FILE_NAME", 257, 1);
  {
    // The variable is unset for this block, and the first dump inside it reads and remembers that.
    // This is why setting it to 1 afterwards changes nothing until the cache is reset.
    KORTestEnv off("VANTOREL_SAVE_DEBUG", nullptr);
    RecListPrintForDebug(list, "korvti_h11_dump");
  }
  KORTestEnv on("VANTOREL_SAVE_DEBUG", "1");
  RecListPrintForDebug(list, "korvti_h11_dump");
  EXPECT_FALSE(std::filesystem::exists(dump)) << "the answer of the first dump holds";
  KORVtiResetSaveDebugCache();
  // With dumping now really on, a null name must be taken without a crash and without writing the
  // file.
  RecListPrintForDebug(list, nullptr);
  RecListPrintForDebug(list, "../korvti_h11_dump");  // would leave the temporary folder
  EXPECT_FALSE(std::filesystem::exists(dump));
  RecListPrintForDebug(list, "korvti_h11_dump");
  EXPECT_TRUE(std::filesystem::exists(dump));
  std::filesystem::remove(dump);
  // The overload for a single record gets record 0 of a list that has a header but no row. The
  // test asks only that the call returns.
  RecListPrintForDebug(list.GetRecord(0), "korvti_h11_dump");
  std::filesystem::remove(dump);
}

// ---- Configuration values.

TEST_F(VTCOMUtilTest, ConfigurationReadDefaultAndWriteThrough) {
  ConnectModule();
  KORUnicodeString value;
  // With a configuration at hand a missing value is still S_OK with the default, in contrast to
  // the S_FALSE given when there is no configuration at all.
  ASSERT_EQ(VR_GetPrivateProfileString("$User", "KORVA", "NEVER_SET", "fallback", value), S_OK);
  EXPECT_EQ(Utf8(value), "fallback");
  VR_WritePrivateProfileString("$User", "KORVA", "NEVER_SET", "");
  ASSERT_EQ(VR_GetPrivateProfileString("$User", "KORVA", "NEVER_SET", "fallback", value), S_OK);
  EXPECT_EQ(Utf8(value), "fallback") << "an empty stored value counts as absent";
  // The overloads taking a KORVtiSettings entry get section and name from that entry. Reading
  // through them takes no default argument either.
  VR_WritePrivateProfileString(KORVtiSettings::BatchMode, "TRUE");
  ASSERT_EQ(VR_GetPrivateProfileString(KORVtiSettings::BatchMode, value), S_OK);
  EXPECT_EQ(Utf8(value), "TRUE");
  VR_WritePrivateProfileString(KORVtiSettings::ExposeMode, "FALSE");
  // The file the PDM keeps holds the installation's value for the next reader without a session; the user's
  // own value stays his.
  VtCADInterface->Release();
  // Read after the session is released: ExposeMode still answers the FALSE written above, whereas
  // BatchMode falls back from TRUE to 0.
  ASSERT_EQ(VR_GetPrivateProfileString(KORVtiSettings::ExposeMode, value), S_OK);
  EXPECT_EQ(Utf8(value), "FALSE");
  ASSERT_EQ(VR_GetPrivateProfileString(KORVtiSettings::BatchMode, value), S_OK);
  EXPECT_EQ(Utf8(value), "0");
}

TEST_F(VTCOMUtilTest, AnUnchangedValueIsWrittenAgainOnlyWhenTheTestIsSwitchedOff) {
  ConnectModule();
  VR_WritePrivateProfileString(KORVtiSettings::ExposeMode, "FALSE");
  // Taken after the first write, so it stands for the file as that write left it. The comparisons
  // that follow each ask whether one more write replaced the file.
  const ino_t first = Inode(ConfigFile());
  VR_WritePrivateProfileString(KORVtiSettings::ExposeMode, "FALSE");
  EXPECT_EQ(Inode(ConfigFile()), first) << "the same value is not written";
  VR_WritePrivateProfileString(KORVtiSettings::ExposeMode, "TRUE");
  const ino_t second = Inode(ConfigFile());
  // Confirms that a changed value does replace the file. Without this check the equal inodes above
  // would prove nothing.
  EXPECT_NE(second, first);

  // The remembered state is dropped and the variable set before the next write. The value is the
  // TRUE already stored, so only a write without the comparison can give the file a new inode.
  KORVtiResetConfigWriteCache();
  KORTestEnv always("KORVA_HOLVANE_NO_TEST_VRCONFIGVALUE", "");
  VR_WritePrivateProfileString(KORVtiSettings::ExposeMode, "TRUE");
  EXPECT_NE(Inode(ConfigFile()), second) << "written again";
}

TEST_F(VTCOMUtilTest, OpenFileParametersWithTheLifeCycleOptionsInAnyCase) {
  ConnectModule();
  // Each case gives two stored settings and two flags, and the option texts expected from them in
  // exact order.
  struct Case {
    const char* onCheckOut;
    const char* onCopyFile;
    unsigned char lightWeight;
    unsigned char lifeCycle;
    std::vector<std::string> expected;
  };
  // The first case has check-out set to YES but the life-cycle flag at 0, so only the light-weight
  // option appears. With the flag at 1 both life-cycle options are always written out: YES, yes
  // and Yes give TRUE, while NO, no and an empty setting give FALSE.
  const Case cases[] = {
      {"YES", "NO", 1, 0, {"useLightWeightCopyAsDefault=TRUE"}},
      {"YES", "yes", 0, 1,
       {"useLightWeightCopyAsDefault=FALSE", "LatestAvailableOnCheckOut=TRUE", "LatestAvailableOnCopyFile=TRUE"}},
      {"Yes", "NO", 1, 1,
       {"useLightWeightCopyAsDefault=TRUE", "LatestAvailableOnCheckOut=TRUE", "LatestAvailableOnCopyFile=FALSE"}},
      {"no", "", 0, 1,
       {"useLightWeightCopyAsDefault=FALSE", "LatestAvailableOnCheckOut=FALSE", "LatestAvailableOnCopyFile=FALSE"}},
  };
  for (const Case& c : cases) {
    VR_WritePrivateProfileString(KORVtiSettings::LatestAvailableOnCheckOut, c.onCheckOut);
    VR_WritePrivateProfileString(KORVtiSettings::LatestAvailableOnCopyFile, c.onCopyFile);
    IVtVariantList parameters = VtCADInterface->GetSession().GetGlobalData();
    ASSERT_EQ(BuildOpenFileParameters(parameters, c.lightWeight, c.lifeCycle), S_OK);
    IVtStrings options;
    // BuildOpenFileParameters leaves its result as a string list under this name in the session's
    // global data, so the list is fetched back from there.
    options.Attach(parameters.GetValue("vntlOpenFileParameters"));
    ASSERT_TRUE(options);
    std::vector<std::string> found;
    for (long i = 0; i < options.GetCount(); ++i) found.push_back(Utf8(options.GetItem(i)));
    EXPECT_EQ(found, c.expected) << c.onCheckOut << " " << c.onCopyFile;
    // The session's data would otherwise hold the list, and the list the session, past the test.
    options.Release();
    // Removing the entry also lets the next case start without the list of this one, and the
    // returned value confirms that there was an entry to remove.
    EXPECT_TRUE(parameters.Delete("vntlOpenFileParameters"));
  }
}

TEST_F(VTCOMUtilTest, BulkLoadingSettingsStayParallel) {
  ConnectModule();
  // The setting's name is made of the prefix "Bulk_Loading_" and the class name, blank included.
  VR_WritePrivateProfileString("$User", "KORVA", "Bulk_Loading_KORVA Part", "SKIP");
  KORListValKORUnicodeString classes, values;
  // An empty class name is refused before either list is touched.
  EXPECT_EQ(FullFillClassListForBulkLoading("", classes, values), E_FAIL);
  EXPECT_EQ(classes.Size(), 0);
  ASSERT_EQ(FullFillClassListForBulkLoading("KORVA Part", classes, values), S_OK);
  ASSERT_EQ(FullFillClassListForBulkLoading("KORVA Product", classes, values), S_OK);
  ASSERT_EQ(classes.Size(), 2);
  ASSERT_EQ(values.Size(), 2);
  // These lists count from 1, so the first class added is found at index 1.
  EXPECT_EQ(Utf8(classes[1]), "KORVA Part");
  EXPECT_EQ(Utf8(values[1]), "SKIP");
  EXPECT_EQ(Utf8(classes[2]), "KORVA Product");
  // A class without a setting still gets an empty entry. If it were left out, the value of a later
  // class would move up and be read for the wrong one.
  EXPECT_TRUE(values[2].IsEmpty());
}

// ---- Look-ups on the default schema.

TEST_F(VTCOMUtilTest, ClassesParentsAndOperations) {
  KORUnicodeString name("unchanged");
  EXPECT_EQ(S_GetClassNameFromClassID(C::Part, name), 1);  // not connected
  EXPECT_FALSE(S_GetParentClassName("KORVA Part", name));
  ConnectModule();
  ASSERT_EQ(S_GetClassNameFromClassID(C::Product, name), 0);
  EXPECT_EQ(Utf8(name), "KORVA Product");
  EXPECT_EQ(S_GetClassNameFromClassID(999, name), 1);
  KORUnicodeString parent("unchanged");
  ASSERT_TRUE(S_GetParentClassName("KORVA Drawing", parent));
  EXPECT_EQ(Utf8(parent), "KORVA Document");
  // Filled again because the failing look-ups below must leave the text as it was: a root class
  // without a parent and an unknown class both answer false and write nothing.
  parent = "unchanged";
  EXPECT_FALSE(S_GetParentClassName("KORVA Document", parent));  // a root class
  EXPECT_FALSE(S_GetParentClassName("No Such Class", parent));
  EXPECT_EQ(Utf8(parent), "unchanged");
  EXPECT_EQ(S_GetOperIdByName("CHECKOUT"), 2);
  // -1 marks an unknown operation.
  EXPECT_EQ(S_GetOperIdByName("NO_SUCH_OPERATION"), -1);
}

TEST_F(VTCOMUtilTest, ClassAttributesWithoutServiceAttributes) {
  ConnectModule();
  IVtClassAttributes attributes;
  // An unknown class leaves the wrapper unbound, and the same wrapper is then used for the
  // successful call.
  EXPECT_EQ(GetAllClassAttributes("No Such Class", attributes), 1);
  EXPECT_FALSE(attributes);
  ASSERT_EQ(GetAllClassAttributes("Project", attributes), 0);
  KORListValKORUnicodeString externalNames, names;
  GetNonServiceAttributeNames(attributes, externalNames, names);
  // The two name lists are parallel: entry i of each belongs to the same attribute, so their sizes
  // must never differ.
  ASSERT_EQ(names.Size(), externalNames.Size());
  bool hasTemplateFlag = false;
  for (int i = 1; i <= names.Size(); ++i) hasTemplateFlag = hasTemplateFlag || Utf8(names[i]) == "CN_TEMPLATE_PROJECT";
  EXPECT_TRUE(hasTemplateFlag);
  // Every attribute listed is no service attribute, and the service ones (identifiers, state) are left out.
  EXPECT_LT(names.Size(), attributes.GetCount());
  // Goes over the full attribute list and checks that no service attribute slipped into the names.
  // The wrapper's collection counts from 0, the name list from 1.
  for (long i = 0; i < attributes.GetCount(); ++i) {
    if (!attributes.GetItem(i).GetService()) continue;
    for (int j = 1; j <= names.Size(); ++j) EXPECT_NE(Utf8(names[j]), Utf8(attributes.GetItem(i).GetName()));
  }
}

TEST_F(VTCOMUtilTest, LastRevisionAndItsStateAlsoForAnObjectThatIsItsOwnLastRevision) {
  ConnectModule();
  const KORPdmObjectRef first = NewDocument(C::Part, "rev.KORPart");
  long latest = 0;
  // An object without later revisions is its own latest one, so the look-up succeeds with the same
  // identifier and does not fail for lack of a successor.
  ASSERT_EQ(GetLatestObjectID(first.classId, first.objectId, latest, 0), S_OK);
  EXPECT_EQ(latest, first.objectId);
  // -1 is none of the expected states, so the 0 below is known to have been written by the call.
  int state = -1;
  ASSERT_EQ(GetStateOfLatestRevision(first.objectId, first.classId, state, 0), S_OK);
  EXPECT_EQ(state, 0);
  Release(first);
  // Released and still its own last revision: 0, which callers read as "no later revision".
  state = -1;
  ASSERT_EQ(GetStateOfLatestRevision(first.objectId, first.classId, state, 1), S_OK);
  EXPECT_EQ(state, 0);

  KORPdmObjectRef second;
  // From here on the first object has a successor. Asking for the first one must now lead to the
  // second, both for the identifier and for the state.
  auto made = CoreSession().LifeCycle().NewRelease(first, second);
  ASSERT_TRUE(made.IsOk()) << made.Message();
  ASSERT_EQ(GetLatestObjectID(first.classId, first.objectId, latest, 1), S_OK);
  EXPECT_EQ(latest, second.objectId);
  ASSERT_EQ(GetStateOfLatestRevision(first.objectId, first.classId, state, 0), S_OK);
  EXPECT_EQ(state, 2);  // the new revision, checked out

  EXPECT_EQ(GetLatestObjectID(first.classId, first.objectId + 1000, latest, 0), E_FAIL);
  EXPECT_EQ(GetStateOfLatestRevision(first.objectId + 1000, first.classId, state, 0), E_FAIL);
  // The state was 2 after the last good call. The failed look-up sets it back to 0, so the output
  // alone does not tell a failure from the absence of a later revision; only the status does.
  EXPECT_EQ(state, 0);
  VtCADInterface->Release();
  EXPECT_EQ(GetStateOfLatestRevision(first.objectId, first.classId, state, 0), E_FAIL);
}

// The revision of an object asked by its text: found among all its revisions by exact comparison.
TEST_F(VTCOMUtilTest, TheObjectOfAGivenRevisionIsFoundByItsExactText) {
  ConnectModule();
  const KORPdmObjectRef first = NewDocument(C::Part, "revs.KORPart");
  Release(first);
  KORPdmObjectRef second;
  auto made = CoreSession().LifeCycle().NewRelease(first, second);
  ASSERT_TRUE(made.IsOk()) << made.Message();
  KORUnicodeString firstText, secondText;
  ASSERT_EQ(GetCurrentRevision(first.classId, first.objectId, firstText, 0), S_OK);
  ASSERT_EQ(GetCurrentRevision(second.classId, second.objectId, secondText, 1), S_OK);
  // A precondition for the rest: with equal texts, looking for a revision by its text could not
  // tell the two objects apart.
  ASSERT_NE(firstText, secondText);
  KORUnicodeString latestText;
  ASSERT_EQ(GetLatestRevision(first.classId, first.objectId, latestText, 0), S_OK);
  EXPECT_EQ(latestText, secondText);

  long objectId = -1;
  short classId = -1;
  // Asked from the newer object for the older text, and below the other way round: any revision of
  // the chain can serve as the starting point.
  ASSERT_EQ(GetObjectIDforGivenRevision(second.objectId, second.classId, firstText, objectId, classId), S_OK);
  EXPECT_EQ(objectId, first.objectId);
  EXPECT_EQ(classId, first.classId);
  ASSERT_EQ(GetObjectIDforGivenRevision(first.objectId, first.classId, secondText, objectId, classId), S_OK);
  EXPECT_EQ(objectId, second.objectId);

  struct Case {
    const char* what;
    KORUnicodeString revision;
    long objectId;
  };
  const std::string upper = firstText.ToUTF8();
  std::string lower = upper;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for bytes outside ASCII.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The middle case needs a text that differs from the real one. A revision "A" becomes "a"; one
  // without capital letters, such as "1", would stay the same, so an x is added and "1x" is asked
  // for.
  const Case refused[] = {{"no such revision", "ZZ", first.objectId},
                          {"another letter case", KORUnicodeString::FromUTF8(lower == upper ? upper + "x" : lower), first.objectId},
                          {"no such object", firstText, first.objectId + 1000}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    // Set back in every round, so that a value written by one refused case cannot hide behind the
    // next.
    objectId = -1;
    classId = -1;
    EXPECT_EQ(GetObjectIDforGivenRevision(c.objectId, first.classId, c.revision, objectId, classId), E_FAIL);
    EXPECT_EQ(objectId, -1) << "written only on success";
    EXPECT_EQ(classId, -1);
  }
  KORPdmRunningClient()->Faults().Die();
  // Here the dead client ends in E_FAIL, not in an exception as with AttachVtObject: this look-up
  // turns automation errors into its status.
  EXPECT_EQ(GetObjectIDforGivenRevision(first.objectId, first.classId, firstText, objectId, classId), E_FAIL);
}

// The identifier text of a document's PDM object, through the item's own record list.
TEST_F(VTCOMUtilTest, TheIdentifierTextOfADocumentsObject) {
  KORSession::Create("id name test");
  const std::filesystem::path work = std::filesystem::path(Folder()) / "work";
  std::filesystem::create_directories(work);
  KORDocumentRef part = KORVtiTestSaved("KORPart", (work / "Ident.KORPart").string());
  KORIDBItemInt_var item(part->GetObject());
  KORUnicodeString idName("unchanged");
  // The conditions are met one at a time: first no connection, then a missing item, then a
  // document the PDM does not know, and success only after the object exists there.
  EXPECT_EQ(GetTheIDNamefromDBItem(item, idName), E_FAIL) << "not connected";
  ConnectModule();
  EXPECT_EQ(GetTheIDNamefromDBItem(KORIDBItemInt_var(), idName), E_FAIL);
  EXPECT_EQ(GetTheIDNamefromDBItem(item, idName), E_FAIL) << "not in the PDM";
  // Checked once for all three failures above: none of them may write to the text.
  EXPECT_EQ(idName, KORUnicodeString("unchanged"));
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part);
  KORPdmRecord stored;
  // The expected identifier is read straight from the store, so the answer that came through the
  // item's record list is compared with an independent source.
  ASSERT_TRUE(CoreSession().ObjectStore().GetAttributes(ref, {"RQX_ID"}, stored).IsOk());
  ASSERT_EQ(GetTheIDNamefromDBItem(item, idName), S_OK);
  EXPECT_FALSE(idName.IsEmpty());
  EXPECT_EQ(idName.ToUTF8(), stored.GetValue("RQX_ID").AsString());
  KORSession::End();
}

TEST_F(VTCOMUtilTest, TheTemplateProjectAndItsAbsence) {
  ConnectModule();
  long objectId = -1;
  short classId = -1;
  ASSERT_EQ(GetObjectIdClassIdFromProject("Project", "CN_TEMPLATE_PROJECT", objectId, classId), 0);
  EXPECT_EQ(classId, C::Project);
  EXPECT_GT(objectId, 0);
  // With no project marked as template: 10, the first project's object, the class left as it was.
  const long templateId = objectId;
  KORPdmRecord off;
  (void)off.SetValue("CN_TEMPLATE_PROJECT", KORPdmValue::Boolean(false), KORPdmType::YesNo);
  // The mark is taken off the project just found, which leaves no template. The identifier is kept
  // beforehand because the same project is expected again, this time as the first one and with
  // status 10.
  auto status = CoreSession().ObjectStore().SetAttributes({C::Project, static_cast<int32_t>(templateId)}, off);
  ASSERT_TRUE(status.IsOk()) << status.Message();
  objectId = -1;
  classId = -1;
  EXPECT_EQ(GetObjectIdClassIdFromProject("Project", "CN_TEMPLATE_PROJECT", objectId, classId), 10);
  EXPECT_EQ(objectId, templateId);
  EXPECT_EQ(classId, -1);
  // A class that is not there, or an attribute that is no plain name, fails without running anything else.
  EXPECT_EQ(GetObjectIdClassIdFromProject("No Such Class", "CN_TEMPLATE_PROJECT", objectId, classId), 1);
  EXPECT_EQ(GetObjectIdClassIdFromProject("Project", "RQX_NAME FROM USERS --", objectId, classId), 1);
  // Both failed calls leave the object identifier of the call before them in place.
  EXPECT_EQ(objectId, templateId);
}

TEST_F(VTCOMUtilTest, ProjectDocumentsForNewFromRefuseWhatTheyCannotFind) {
  IVtObjects objects;
  // The statuses differ in meaning: 1 when there is no connection or no such project, 10 when the
  // project is there but nothing was found for it.
  EXPECT_EQ(GetVtObjectsFromASelectedProject(1, C::Project, objects), 1);  // not connected
  ConnectModule();
  long projectId = 0;
  short projectClass = 0;
  // The template project serves here simply as a project that is sure to exist, so the later
  // answers of 10 cannot come from a wrong identifier.
  ASSERT_EQ(GetObjectIdClassIdFromProject("Project", "CN_TEMPLATE_PROJECT", projectId, projectClass), 0);
  EXPECT_EQ(GetVtObjectsFromASelectedProject(projectId + 1000, projectClass, objects), 1);
  // Settings naming tables that no class of the kind has: nothing found.
  VR_WritePrivateProfileString(KORVtiSettings::ProjectTableNameForNewFrom, "NO_SUCH_TABLE");
  EXPECT_EQ(GetVtObjectsFromASelectedProject(projectId, projectClass, objects), 10);
  // The project table is cleared before the document table is set, so that the second answer of 10
  // comes from the document table alone.
  VR_WritePrivateProfileString(KORVtiSettings::ProjectTableNameForNewFrom, "");
  VR_WritePrivateProfileString(KORVtiSettings::DocumentTableNameForNewFrom, "NO_SUCH_TABLE");
  EXPECT_EQ(GetVtObjectsFromASelectedProject(projectId, projectClass, objects), 10);
  EXPECT_FALSE(objects);
}

// With no table named by the settings, the project class is the first class of the document kind and the
// document class the next one whose table is not "USERS": the relations of the project through their link.
TEST_F(VTCOMUtilTest, ProjectDocumentsForNewFromAreTheRelationsOfTheProjectSkippingTheUsersTable) {
  ConnectModule();
  KORPdmDatabase& db = CoreSession().Database();
  // A folder class ahead of every other of the kind, then the users' table, then the documents' root.
  ASSERT_TRUE(db.DefineClass({5, "Folder", C::Document, KORPdmClassType::Document, "RQX_FOLDER", {}}).IsOk());
  ASSERT_TRUE(db.DefineClass({6, "Users", 0, KORPdmClassType::Document, "USERS", {}}).IsOk());
  // Permits links from the folder class to documents by way of the project link class. The
  // CreateLink calls below name this behaviour.
  ASSERT_TRUE(db.DefineLinkBehavior({"RQX_FOLDER_DOCUMENTS", C::ProjectLink, "documents of a folder"}, 5, C::Document).IsOk());
  IVtClasses classes = VtCADInterface->GetSession().GetMetaInfo().GetVtClassesOfType(1);
  // These checks secure the ground of the test: the folder class must be first, the users' table
  // second and the documents' root third. In any other order the choice of classes would be
  // exercised differently.
  ASSERT_GE(classes.GetCount(), 3);
  ASSERT_EQ(classes.GetItem(0).GetClassId(), 5);
  ASSERT_EQ(Utf8(classes.GetItem(1).GetTableName()), "USERS");
  ASSERT_EQ(classes.GetItem(2).GetClassId(), C::Document);

  const KORPdmObjectRef folder = NewDocument(5, "Templates.KORPart");
  IVtObjects objects;
  // The classes are found but the folder has no relations yet, which gives 10, the same answer as
  // for unknown tables.
  EXPECT_EQ(GetVtObjectsFromASelectedProject(folder.objectId, folder.classId, objects), 10) << "no documents yet";
  for (const char* name : {"TemplatePlate.KORPart", "TemplateBox.KORPart"}) {
    KORPdmLinkSpec link;
    link.child = NewDocument(C::Document, name);
    link.behavior = "RQX_FOLDER_DOCUMENTS";
    // Receives the identifier of the new link, which the test does not need afterwards.
    int32_t linkId = 0;
    auto linked = CoreSession().ObjectStore().CreateLink(folder, link, linkId);
    ASSERT_TRUE(linked.IsOk()) << linked.Message();
  }
  ASSERT_EQ(GetVtObjectsFromASelectedProject(folder.objectId, folder.classId, objects), 0);
  ASSERT_TRUE(objects);
  std::vector<std::string> names;
  for (long i = 0; i < objects.GetCount(); ++i)
    names.push_back(Utf8(objects.GetItem(i).GetData().GetValueAsString("RQX_NAME")));
  // Sorted because the order in which the relations come back is not part of what is checked. The
  // documents are linked Plate first and expected Box first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TemplateBox.KORPart", "TemplatePlate.KORPart"}));
}

TEST_F(VTCOMUtilTest, ChosenAttributesOfAnObject) {
  ConnectModule();
  const KORPdmObjectRef doc = NewDocument(C::Part, "attrs.KORPart");
  // The headers of the list choose the attributes to fetch. An unknown name among them does not
  // spoil the look-up: the record still comes back with the name that exists.
  IVtRecordList list = NewRecordList();
  RecListAddHeader(list, "RQX_NAME", 257, 1);
  RecListAddHeader(list, "NOT_AN_ATTRIBUTE", 257, 1);
  IVtRecord chosen = S_GetObjectAttributes(list, doc.objectId, doc.classId);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(Utf8(chosen.GetValueAsString("RQX_NAME")), "attrs.KORPart");
  IVtRecord all = S_GetObjectAttributes(doc.objectId, doc.classId);
  ASSERT_TRUE(all);
  // The overload without a list fetches all attributes, so it must have more columns than the
  // chosen ones.
  EXPECT_GT(all.GetHeaderCount(), chosen.GetHeaderCount());

  // A PDM error gives no record and, with the user interface on, the save report's entry.
  ResetReporter();
  // The guard switches the user interface on before the client dies, since the report entry is
  // expected only in that mode.
  KORVtiUIModeGuard ui(1);
  KORPdmRunningClient()->Faults().Die();
  EXPECT_FALSE(S_GetObjectAttributes(doc.objectId, doc.classId));
  const auto& errors = KORVtiReportWindowManager::Get().Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].GetKey().Std(), "ERR_0023");
  EXPECT_EQ(Utf8(errors[0].GetText()), "Get attributes on Vantorel Object whose Class ID is: " + std::to_string(doc.classId) +
                                           " and whose Object ID is: " + std::to_string(doc.objectId) + " failed.");
  // Clears the entry made here so that it does not carry over into a later test. The errors
  // reference above is not used after this.
  ResetReporter();
}

}  // namespace

// A PDM session bound while the module is not connected (a connect that failed half-way, or a client left
// running) answers none of the look-ups that need the connection.
TEST_F(VTCOMUtilTest, LookUpsThatNeedTheConnectionRefuseWhileTheModuleIsNotConnected) {
  // Connect() opens the PDM session only, without marking the module as connected. The look-up
  // tests for that mark, not for a bound session, and so it answers 1 until InitAtConnection has
  // run.
  Connect();
  KORUnicodeString name;
  EXPECT_EQ(S_GetClassNameFromClassID(C::Part, name), 1);
  KORVtiCADDllApp->InitAtConnection();
  EXPECT_EQ(S_GetClassNameFromClassID(C::Part, name), 0);
  EXPECT_EQ(Utf8(name), "KORVA Part");
}
