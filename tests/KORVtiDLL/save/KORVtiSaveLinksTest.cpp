// The second half of the save against a fresh PDM installation and real documents: a product's links and
// instance records follow its structure from save to save (an unchanged structure rewrites nothing), the
// objects of vanished sheets are deleted and only they, a failed disk save ends the save as failed with
// nothing lost in the PDM or on disk, and a save failed at any one PDM call or disk step leaves the PDM
// consistent, every local file whole, and a retry that saves it all.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "KORDocumentServices.h"
#include "KORDocumentFile.h"
#include "KORDrawing.h"
#include "KORFileBatch.h"
#include "KOREDBItemIntAdapter.h"
#include "KORIDBItemInPDM.h"
#include "KORProduct.h"
#include "KORSession.h"
#include "KORSysGlobalDictionary.h"
#include "KORTestFiles.h"
#include "KORVtiDlgService.h"
#include "KORVtiSaveFixture.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtjDiscSaveManager.h"
#include "items/KOREDBItemInPDM.h"
#include "save/KORVtiInstanceInfoManager.h"
#include "save/KORVtiSaveInVantorel.h"
#include "save/KORVtiSaveSingleItem.h"
#include "session/KORVtiBehaviorTables.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/VTCOMUtil.h"

namespace {

class KORVtiSaveLinksTest : public KORVtiSaveTestBase {
 protected:
  // The product's links as "child file: quantity [instance@x ...]", in the PDM's order.
  static std::vector<std::string> Links(KORPdmObjectRef parent) {
    std::vector<KORPdmLink> links;
    EXPECT_TRUE(CoreSession().ObjectStore().GetLinks(parent, {}, links).IsOk());
    std::vector<std::string> shown;
    for (const KORPdmLink& link : links) {
      KORPdmObjectInfo child;
      EXPECT_TRUE(CoreSession().ObjectStore().RetrieveObject(link.child, child).IsOk());
      std::string line = child.fileName + " " + link.behavior + ": " + std::to_string(link.quantity);
      for (const KORPdmInstance& instance : link.instances)
        line += " " + instance.name + "@" + std::to_string(static_cast<int>(instance.position[9]));
      shown.push_back(line);
    }
    std::sort(shown.begin(), shown.end());
    return shown;
  }
  static std::vector<int32_t> LinkIds(KORPdmObjectRef parent) {
    std::vector<KORPdmLink> links;
    EXPECT_TRUE(CoreSession().ObjectStore().GetLinks(parent, {}, links).IsOk());
    std::vector<int32_t> ids;
    for (const KORPdmLink& link : links) {
      ids.push_back(link.id);
      for (const KORPdmInstance& instance : link.instances) ids.push_back(instance.id);
    }
    return ids;
  }
};

TEST_F(KORVtiSaveLinksTest, AProductsLinksAndInstanceRecordsFollowItsStructureAndAnUnchangedOneRewritesNothing) {
  KORDocumentRef plate = Part("Plate.KORPart");
  KORDocumentRef pin = Part("Pin.KORPart");
  KORDocumentRef product = KORVtiTestSaved("KORProduct", Work("Hinge.KORProduct"));
  Place(product, plate, "Plate.1", 10);
  Place(product, plate, "Plate.2", 20);
  Place(product, pin, "Pin.1", 30);
  ASSERT_EQ(VantorelSave(ItemOf(product), nullptr), S_OK);
  const KORPdmObjectRef hinge = ObjectOf(product);
  EXPECT_EQ(Links(hinge), (std::vector<std::string>{"Pin.KORPart RQX_KORVA_COMPOSEDOF: 1 Pin.1@30",
                                                    "Plate.KORPart RQX_KORVA_COMPOSEDOF: 2 Plate.1@10 Plate.2@20"}));

  // Unchanged: the links and their instance records stay the very rows they were.
  const std::vector<int32_t> before = LinkIds(hinge);
  KORPdmRunningClient()->Faults().ResetCalls();
  ASSERT_EQ(VantorelSave(ItemOf(product), nullptr), S_OK);
  EXPECT_EQ(LinkIds(hinge), before);

  // One instance added, one replaced by another part, one moved... and the pin gone.
  KORDocumentRef bolt = Part("Bolt.KORPart");
  ASSERT_EQ(product->GetRootProduct()->RemoveProduct(Instance(product, "Pin.1")), S_OK);
  ASSERT_EQ(product->GetRootProduct()->ReplaceProduct(Instance(product, "Plate.2"), bolt), S_OK);
  Place(product, plate, "Plate.3", 40);
  ASSERT_EQ(VantorelSave(ItemOf(product), nullptr), S_OK);
  const std::vector<std::string> after = Links(hinge);
  ASSERT_EQ(after.size(), 2u) << ::testing::PrintToString(after);
  EXPECT_EQ(after[0].substr(0, after[0].find(':')), "Bolt.KORPart RQX_KORVA_COMPOSEDOF");
  EXPECT_EQ(after[1], "Plate.KORPart RQX_KORVA_COMPOSEDOF: 2 Plate.1@10 Plate.3@40");
  EXPECT_TRUE(Exists(ObjectOf(pin))) << "a part no longer used is not deleted: it is a document of its own";
}

TEST_F(KORVtiSaveLinksTest, TheObjectsOfSheetsThatVanishedAreDeletedAndOnlyThey) {
  KORDocumentRef drawing;
  ASSERT_EQ(KORFileMenuMethods::New("KORDrawing", drawing), S_OK);
  KORDrawingSheetRef sheet;
  for (const char* name : {"Sheet.1", "Sheet.2", "Sheet.3"}) ASSERT_EQ(drawing->GetDrawing()->AddSheet(name, sheet), S_OK);
  drawing->SetDocProperty("INTEGRATION_BEHAVIOR", KORVtiTestBehaviorOf("KORDrawing"));
  ASSERT_EQ(KORDocumentServices::SaveAs(drawing, Work("Frame.KORDrawing")), S_OK);
  ASSERT_EQ(VantorelSave(ItemOf(drawing), nullptr), S_OK);
  std::vector<KORPdmObjectRef> sheets;
  for (const KORDrawingSheetRef& each : drawing->GetDrawing()->GetSheets()) {
    KORIDBItemInPDM_var inPdm(each->GetObject());
    int32_t objectId = 0;
    int16_t classId = 0;
    ASSERT_TRUE(inPdm && SUCCEEDED(inPdm->GetObjectID(objectId)) && SUCCEEDED(inPdm->GetClassID(classId)));
    sheets.push_back({classId, objectId});
  }
  ASSERT_EQ(sheets.size(), 3u);

  ASSERT_EQ(drawing->GetDrawing()->RemoveSheet("Sheet.2"), S_OK);
  ASSERT_EQ(VantorelSave(ItemOf(drawing), nullptr), S_OK);
  EXPECT_TRUE(Exists(ObjectOf(drawing)));
  EXPECT_TRUE(Exists(sheets[0]));
  EXPECT_FALSE(Exists(sheets[1])) << "the vanished sheet's object is gone";
  EXPECT_TRUE(Exists(sheets[2]));
}

TEST_F(KORVtiSaveLinksTest, AFailedDiskSaveEndsTheSaveAsFailedKeepsTheFileAndDeletesNothing) {
  KORDocumentRef drawing;
  ASSERT_EQ(KORFileMenuMethods::New("KORDrawing", drawing), S_OK);
  KORDrawingSheetRef sheet;
  for (const char* name : {"Sheet.1", "Sheet.2"}) ASSERT_EQ(drawing->GetDrawing()->AddSheet(name, sheet), S_OK);
  drawing->SetDocProperty("INTEGRATION_BEHAVIOR", KORVtiTestBehaviorOf("KORDrawing"));
  ASSERT_EQ(KORDocumentServices::SaveAs(drawing, Work("Base.KORDrawing")), S_OK);
  ASSERT_EQ(VantorelSave(ItemOf(drawing), nullptr), S_OK);
  KORIDBItemInPDM_var second(drawing->GetDrawing()->GetSheets()[1]->GetObject());
  int32_t sheetId = 0;
  int16_t sheetClass = 0;
  ASSERT_TRUE(second && SUCCEEDED(second->GetObjectID(sheetId)) && SUCCEEDED(second->GetClassID(sheetClass)));
  const std::string onDisk = KORTestReadFile(Work("Base.KORDrawing"));

  ASSERT_EQ(drawing->GetDrawing()->RemoveSheet("Sheet.2"), S_OK);
  KORVtjDiscSaveManager::InjectFailure(Work("Base.KORDrawing"));
  EXPECT_TRUE(FAILED(VantorelSave(ItemOf(drawing), nullptr))) << "a save whose file was not written did not succeed";
  EXPECT_EQ(KORTestReadFile(Work("Base.KORDrawing")), onDisk) << "the file on disk is the one before the save";
  EXPECT_TRUE(Exists({sheetClass, sheetId})) << "the sheet the file on disk still has keeps its object";
  EXPECT_EQ(KORVtiIsDBDirty(ItemOf(drawing)), 1) << "the next save takes the document again";

  KORVtjDiscSaveManager::ClearInjectedFailures();
  ASSERT_EQ(VantorelSave(ItemOf(drawing), nullptr), S_OK);
  EXPECT_FALSE(Exists({sheetClass, sheetId}));
}

// The one-item functions that callers outside the save run on a stored item: its previews made again, with
// its PDM dirty flag and CAD time stamp, and its links written again from its structure.
TEST_F(KORVtiSaveLinksTest, TheOneItemFunctionsRemakeAnItemsPreviewsAndLinks) {
  KORDocumentRef plate = Part("Plate.KORPart");
  KORDocumentRef product = KORVtiTestSaved("KORProduct", Work("Hinge.KORProduct"));
  Place(product, plate, "Plate.1", 10);
  ASSERT_EQ(VantorelSave(ItemOf(product), nullptr), S_OK);
  const KORPdmObjectRef hinge = ObjectOf(product);
  const std::vector<std::string> links = Links(hinge);
  ASSERT_EQ(links.size(), 1u);

  for (const char* format : {"jpg", "cgm"}) std::filesystem::remove(product->GetPhysicalPath() + "." + format);
  KORPdmRecord cleared;
  ASSERT_TRUE(cleared.SetValue("RQX_CAD_TIMESTAMP", KORPdmValue(int64_t{0})).IsOk());
  ASSERT_TRUE(CoreSession().ObjectStore().SetAttributes(hinge, cleared).IsOk());
  EXPECT_EQ(KORVtiOneItemGeneratePreview(ItemOf(product)), S_OK);
  for (const char* format : {"jpg", "cgm"})
    EXPECT_TRUE(std::filesystem::exists(product->GetPhysicalPath() + "." + format)) << format;
  KORPdmRecord stamp;
  ASSERT_TRUE(CoreSession().ObjectStore().GetAttributes(hinge, {"RQX_CAD_TIMESTAMP"}, stamp).IsOk());
  EXPECT_NE(stamp.GetValue("RQX_CAD_TIMESTAMP").AsString(), "0") << "the CAD time stamp is written again";
  EXPECT_EQ(KORVtiOneItemGeneratePreview(KORIDBItemInt_var()), E_FAIL);

  ASSERT_TRUE(CoreSession().ObjectStore().ReplaceLinks(hinge, {"RQX_KORVA_COMPOSEDOF"}, {}).IsOk());
  ASSERT_EQ(Links(hinge), std::vector<std::string>{});
  IVtRecordList instances;
  ASSERT_EQ(AttachVtRecordList(instances), 0);
  EXPECT_EQ(KORVtiOneItemUpdateLinks(ItemOf(product), instances), S_OK);
  EXPECT_EQ(Links(hinge).size(), 1u) << "the link to the plate is written again";
}

// What a save failed at one point must leave: an intact PDM database whose every object has its files and
// whose links and instance records join live rows, and each local document either as it was or whole.
class KORVtiSaveWalkTest : public KORVtiSaveLinksTest {
 protected:
  struct Built {
    KORDocumentRef drawing;
    std::map<std::string, std::string> files;  // each document's path and its content before the save
  };
  // A product of two parts and its drawing, written to disk and not yet in the PDM.
  Built Build() {
    _documents.clear();
    Built built;
    KORDocumentRef plate = Part("Plate.KORPart");
    KORDocumentRef pin = Part("Pin.KORPart");
    KORDocumentRef product = KORVtiTestSaved("KORProduct", Work("Bracket.KORProduct"), {plate, pin});
    _documents.push_back(product);
    EXPECT_EQ(KORFileMenuMethods::New("KORDrawing", built.drawing), S_OK);
    KORDrawingSheetRef sheet;
    KORDrawingViewRef view;
    EXPECT_EQ(built.drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);
    EXPECT_EQ(sheet->AddView("Front view", view), S_OK);
    view->SetViewedDocument(product);
    built.drawing->SetDocProperty("INTEGRATION_BEHAVIOR", KORVtiTestBehaviorOf("KORDrawing"));
    EXPECT_EQ(KORDocumentServices::SaveAs(built.drawing, Work("Bracket.KORDrawing")), S_OK);
    _documents.push_back(built.drawing);
    // Each changed since it was written, so that the save writes every one of them again.
    for (const KORDocumentRef& document : _documents) {
      built.files[document->GetPhysicalPath()] = KORTestReadFile(document->GetPhysicalPath());
      document->SetDirty(1);
    }
    return built;
  }

  // Every finding against the database file and the vault, read as another process would.
  std::vector<std::string> Inconsistencies() const {
    std::vector<std::string> found;
    sqlite3* db = nullptr;
    const std::string file = (std::filesystem::path(Folder()) / "databases" / "VANTOREL.db").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return {"the database cannot be opened"};
    }
    auto each = [&](const char* sql, const std::string& what) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        found.push_back(what + ": " + sqlite3_errmsg(db));
        return;
      }
      while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        const std::string value = text ? reinterpret_cast<const char*>(text) : "NULL";
        if (value != "ok") found.push_back(what + ": " + value);
      }
      sqlite3_finalize(statement);
    };
    each("PRAGMA integrity_check", "integrity");
    each("PRAGMA foreign_key_check", "foreign key");
    each("SELECT 'link ' || LINK_ID FROM PDM_LINKS WHERE PARENT_ID NOT IN (SELECT OBJECT_ID FROM PDM_OBJECTS) "
         "OR CHILD_ID NOT IN (SELECT OBJECT_ID FROM PDM_OBJECTS)",
         "link to a missing object");
    each("SELECT 'instance ' || INSTANCE_ID FROM PDM_INSTANCES WHERE LINK_ID NOT IN (SELECT LINK_ID FROM PDM_LINKS)",
         "instance of a missing link");
    sqlite3_close(db);
    std::vector<KORPdmObjectInfo> objects;
    if (!CoreSession().ObjectStore().ListObjects(objects).IsOk()) found.push_back("the objects cannot be listed");
    const std::filesystem::path vault = CoreSession().Database().VaultFolder();
    for (const KORPdmObjectInfo& object : objects) {
      if (!object.cadRefFileName.empty() && !std::filesystem::exists(object.WorkPath()))
        found.push_back("object " + std::to_string(object.ref.objectId) + " without its file " + object.WorkPath());
      if (!object.vaultFile.empty() && !std::filesystem::exists(vault / object.vaultFile))
        found.push_back("object " + std::to_string(object.ref.objectId) + " without its vault file");
    }
    return found;
  }

  // Each document is on disk, as it was or whole as the host reads it, and no temporary file of a write is
  // left beside them.
  static std::vector<std::string> DamagedFiles(const Built& built) {
    std::vector<std::string> damaged;
    for (const auto& [path, before] : built.files) {
      if (!std::filesystem::exists(path)) {
        damaged.push_back(path + " lost");
        continue;
      }
      if (KORTestReadFile(path) == before) continue;
      KORDocumentRef reread;
      if (!KORDocumentFile::Read(path, reread).IsOk() || !reread) damaged.push_back(path + " half-written");
    }
    const std::filesystem::path folder = std::filesystem::path(built.files.begin()->first).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(".kor")) damaged.push_back(entry.path().string() + " left behind");
    return damaged;
  }

  // After the failure, the same save with nothing failing stores it all.
  void ExpectRetrySavesItAll(const Built& built, const std::string& label) {
    KORPdmRunningClient()->Faults().ClearAll();
    KORFileBatch::SetFaultHook({});
    ASSERT_EQ(VantorelSave(ItemOf(built.drawing), nullptr), S_OK) << label;
    for (const KORDocumentRef& document : _documents)
      EXPECT_GT(ObjectOf(document).objectId, 0) << label << ": " << document->GetPhysicalPath();
    std::vector<std::string> links = Links(ObjectOf(_documents[2]));
    EXPECT_EQ(links, (std::vector<std::string>{"Pin.KORPart RQX_KORVA_COMPOSEDOF: 1 Part2.1@0",
                                                "Plate.KORPart RQX_KORVA_COMPOSEDOF: 1 Part1.1@0"}))
        << label;
    EXPECT_EQ(Inconsistencies(), std::vector<std::string>{}) << label << ", then saved again";
  }

  // A fresh installation and fresh documents for the next step of a walk.
  void Restart() {
    KORFileBatch::SetFaultHook({});
    TearDown();
    SetUp();
  }
};

// The calls that only read or fill a record list or the PDM's class definitions in memory are left out of the
// walk: a save makes thousands of them and none touches the database or the vault.
bool IsInMemoryAccessor(const std::string& operation) {
  static const std::set<std::string> accessors{
      "Attribute",   "Count",     "GetValue",   "GetValueAsInteger", "GetValueAsString", "HeaderCount",
      "HeaderIndex", "HeaderName", "HeaderSize", "HeaderType",       "Item",             "Mappings",
      "MaxLength",   "MetaInfo",  "Name",       "ObjectId",          "ObjectStore",      "Properties",
      "RecordCount", "ReferencedClassId", "Service", "Session", "SetFormattedValueAsString", "SetValue",
      "SetValueAsDouble", "SetValueAsString", "Size", "Type", "Updatable", "VtClass", "AddHeader", "NewRecordList"};
  return accessors.count(operation) != 0;
}

// A walk is cut into parts that CTest runs side by side: part p of kWalkParts takes the walk's steps p,
// p + kWalkParts, p + 2 * kWalkParts... so that together the parts take every step once.
constexpr int kWalkParts = 12;

class KORVtiSaveWalkPartTest : public KORVtiSaveWalkTest, public ::testing::WithParamInterface<int> {
 protected:
  // Whether the walk's step (counted from 0) is this part's.
  bool Mine(int step) const { return step % kWalkParts == GetParam(); }
};

TEST_P(KORVtiSaveWalkPartTest, ASaveFailedAtAnyPdmCallLeavesThePdmConsistentAndTheFilesWhole) {
  // The calls of the save as it runs with nothing failing.
  std::vector<std::string> calls;
  {
    const Built built = Build();
    KORPdmRunningClient()->Faults().ResetCalls();
    ASSERT_EQ(VantorelSave(ItemOf(built.drawing), nullptr), S_OK);
    calls = KORPdmRunningClient()->Faults().Entered();
  }
  const auto walkable = std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return !IsInMemoryAccessor(call); });
  EXPECT_GT(walkable, 10) << "the walk reaches the save's calls to the PDM";
  int step = -1;
  for (std::size_t n = 1; n <= calls.size(); ++n) {
    if (IsInMemoryAccessor(calls[n - 1]) || !Mine(++step)) continue;
    Restart();
    const Built built = Build();
    KORPdmRunningClient()->Faults().ResetCalls();
    KORPdmRunningClient()->Faults().FailCallNumber(static_cast<int>(n));
    (void)VantorelSave(ItemOf(built.drawing), nullptr);
    const std::string label = "PDM call " + std::to_string(n) + " (" + calls[n - 1] + ") failed";
    EXPECT_EQ(Inconsistencies(), std::vector<std::string>{}) << label;
    EXPECT_EQ(DamagedFiles(built), std::vector<std::string>{}) << label;
    ExpectRetrySavesItAll(built, label);
    if (HasFatalFailure()) break;
  }
}

TEST_P(KORVtiSaveWalkPartTest, ASaveFailedAtAnyDiskStepLeavesThePdmConsistentAndTheFilesWhole) {
  // The disk steps of the save as it runs with nothing failing.
  int steps = 0;
  {
    const Built built = Build();
    KORFileBatch::SetFaultHook([&](KORFileBatchStep, const std::string&) {
      ++steps;
      return 0;
    });
    ASSERT_EQ(VantorelSave(ItemOf(built.drawing), nullptr), S_OK);
    KORFileBatch::SetFaultHook({});
  }
  EXPECT_GT(steps, 0) << "the save wrote to disk";
  for (int n = 1; n <= steps; ++n) {
    if (!Mine(n - 1)) continue;
    Restart();
    const Built built = Build();
    int asked = 0;
    std::string failedStep;
    KORFileBatch::SetFaultHook([&](KORFileBatchStep step, const std::string& path) {
      if (++asked != n) return 0;
      failedStep = "step " + std::to_string(static_cast<int>(step)) + " on " + std::filesystem::path(path).filename().string();
      return EIO;
    });
    const HRESULT saved = VantorelSave(ItemOf(built.drawing), nullptr);
    KORFileBatch::SetFaultHook({});
    ASSERT_GE(asked, n) << "the save took the disk step " << n << " it took with nothing failing";
    const std::string label = "disk step " + std::to_string(n) + " (" + failedStep + ") failed";
    EXPECT_TRUE(FAILED(saved)) << label << ": a save whose files were not written did not succeed";
    EXPECT_EQ(Inconsistencies(), std::vector<std::string>{}) << label;
    EXPECT_EQ(DamagedFiles(built), std::vector<std::string>{}) << label;
    ExpectRetrySavesItAll(built, label);
    if (HasFatalFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(, KORVtiSaveWalkPartTest, ::testing::Range(0, kWalkParts),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Part" + std::to_string(info.param + 1) + "Of" + std::to_string(kWalkParts);
                         });

// A read of the item's own record that fails while the record list of its look-up is built: the item keeps
// nothing of the half-read record, so that saving again reads it whole.
struct FailedRecordRead {
  const char* label;
  std::optional<int16_t> status;  // none: the call throws
};

class KORVtiSaveRecordReadTest : public KORVtiSaveWalkTest, public ::testing::WithParamInterface<FailedRecordRead> {};

TEST_P(KORVtiSaveRecordReadTest, ASaveWhoseRecordReadFailedFailsAndTheNextSaveStoresItAll) {
  std::vector<std::string> calls;
  {
    const Built built = Build();
    KORPdmRunningClient()->Faults().ResetCalls();
    ASSERT_EQ(VantorelSave(ItemOf(built.drawing), nullptr), S_OK);
    calls = KORPdmRunningClient()->Faults().Entered();
  }
  // The fourth value read of the save is the last column of the first item's record, read before its look-up.
  std::size_t n = 0;  // the number of the call, counted from 1
  for (int reads = 0; n < calls.size() && reads < 4; ++n)
    if (calls[n] == "GetValueAsString") ++reads;
  const std::size_t lookUp = std::find(calls.begin(), calls.end(), "FindObject") - calls.begin() + 1;
  ASSERT_LT(n, lookUp) << "the read comes before the first look-up";

  Restart();
  const Built built = Build();
  KORPdmRunningClient()->Faults().ResetCalls();
  KORPdmRunningClient()->Faults().FailCallNumber(static_cast<int>(n), GetParam().status);
  // The save may read the record again after the failed read and go on; what it must not do is hold the
  // half-read one.
  (void)VantorelSave(ItemOf(built.drawing), nullptr);
  const std::vector<std::string>& entered = KORPdmRunningClient()->Faults().Entered();
  ASSERT_GE(entered.size(), n);
  EXPECT_EQ(entered[n - 1], "GetValueAsString") << "the failed call is the record read";
  EXPECT_EQ(Inconsistencies(), std::vector<std::string>{});
  EXPECT_EQ(DamagedFiles(built), std::vector<std::string>{});
  ExpectRetrySavesItAll(built, std::string("record read ") + GetParam().label);
}

// The identifier the PDM wrote back into the record of the first item it stored, failing to be read: that
// item's save fails rather than give the item an identity of zeros, and the next save stores it all.
TEST_P(KORVtiSaveRecordReadTest, ASaveWhoseIdentifierReadFailedFailsAndTheNextSaveStoresItAll) {
  std::vector<std::string> calls;
  {
    const Built built = Build();
    KORPdmRunningClient()->Faults().ResetCalls();
    ASSERT_EQ(VantorelSave(ItemOf(built.drawing), nullptr), S_OK);
    calls = KORPdmRunningClient()->Faults().Entered();
  }
  const std::size_t stored = std::find(calls.begin(), calls.end(), "Save") - calls.begin();
  ASSERT_LT(stored, calls.size());
  const std::size_t n = std::find(calls.begin() + static_cast<std::ptrdiff_t>(stored), calls.end(), "GetValueAsInteger") -
                        calls.begin() + 1;
  ASSERT_LE(n, calls.size());

  Restart();
  const Built built = Build();
  KORPdmRunningClient()->Faults().ResetCalls();
  KORPdmRunningClient()->Faults().FailCallNumber(static_cast<int>(n), GetParam().status);
  EXPECT_TRUE(FAILED(VantorelSave(ItemOf(built.drawing), nullptr)));
  for (const KORDocumentRef& document : _documents) {
    KORIDBItemInPDM_var inPdm(document->GetObject());
    int32_t objectId = 0;
    if (inPdm && SUCCEEDED(inPdm->GetObjectID(objectId))) {
      EXPECT_NE(objectId, 0) << document->GetPhysicalPath() << ": no identity of zeros";
    }
  }
  EXPECT_EQ(Inconsistencies(), std::vector<std::string>{});
  EXPECT_EQ(DamagedFiles(built), std::vector<std::string>{});
  ExpectRetrySavesItAll(built, std::string("identifier read ") + GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(, KORVtiSaveRecordReadTest,
                         ::testing::Values(FailedRecordRead{"Thrown", std::nullopt}, FailedRecordRead{"AnsweredWithAStatus", 1}),
                         [](const ::testing::TestParamInfo<FailedRecordRead>& info) { return std::string(info.param.label); });

}  // namespace
