// The second half of the save against a fresh PDM installation and real documents: a product's links and
// instance records follow its structure from save to save (an unchanged structure rewrites nothing), the
// objects of vanished sheets are deleted and only they, and a failed disk save ends the save as failed with
// nothing lost in the PDM or on disk.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORDocumentServices.h"
#include "KORDrawing.h"
#include "KOREDBItemIntAdapter.h"
#include "KORIDBItemInPDM.h"
#include "KORProduct.h"
#include "KORSession.h"
#include "KORSysGlobalDictionary.h"
#include "KORTestFiles.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtjDiscSaveManager.h"
#include "items/KOREDBItemInPDM.h"
#include "save/KORVtiInstanceInfoManager.h"
#include "save/KORVtiSaveInVantorel.h"
#include "session/KORVtiBehaviorTables.h"
#include "session/KORVtiFeatureSwitches.h"

namespace {

class KORVtiSaveLinksTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("save links test");
    KORVtiSetUI(0);
    KORSysGlobalDictionary::Get().Reset();
    KOREDBItemInPDM::ResetStatics();
    KORVtiResetLinkBehaviors();
    KORVtiInstanceInfoManager::ResetSupport();
    KOREDBItemIntAdapter::SetExposeModeComponent(0);
    KOREDBItemIntAdapter::SetExposeModeSheet(1);
    const std::filesystem::path reffiles = std::filesystem::path(Folder()).parent_path() / "reffiles";
    std::filesystem::create_directories(reffiles / "Vantorel");
    std::ofstream(reffiles / "Vantorel" / "LinkBehaviors.txt")
        << "RQX_KORVA_PRODUCT;RQX_KORVA_COMPOSEDOF\nRQX_KORVA_DRAWING;RQX_KOR_DESIGN_LNK\n";
    _reffilesPath.emplace("KORReffilesPath", reffiles.string().c_str());
    ConnectModule();
    VR_WritePrivateProfileString(KORVtiSettings::SaveInstanceData, "true");
    KORVtiResetFeatureSwitches();
    std::filesystem::create_directories(Work(""));
  }
  void TearDown() override {
    KORVtjDiscSaveManager::ClearInjectedFailures();
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KORSysGlobalDictionary::Get().Reset();
    _reffilesPath.reset();
    KORVtiResetLinkBehaviors();
    KORVtiInstanceInfoManager::ResetSupport();
    KOREDBItemInPDM::ResetStatics();
    KOREDBItemIntAdapter::SetExposeModeComponent(1);
    KOREDBItemIntAdapter::SetExposeModeSheet(1);
    KORVtiSetUI(1);
    KORVtiPdmTest::TearDown();
  }

  std::string Work(const std::string& name) const { return (std::filesystem::path(Folder()) / "work" / name).string(); }
  static KORIDBItemInt_var ItemOf(const KORDocumentRef& document) { return KORIDBItemInt_var(document->GetObject()); }
  static KORPdmObjectRef ObjectOf(const KORDocumentRef& document) {
    KORIDBItemInPDM_var inPdm(document->GetObject());
    int32_t objectId = 0;
    int16_t classId = 0;
    EXPECT_TRUE(inPdm && SUCCEEDED(inPdm->GetObjectID(objectId)) && SUCCEEDED(inPdm->GetClassID(classId)));
    return {classId, objectId};
  }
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
  static bool Exists(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    return CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk();
  }
  KORDocumentRef Part(const std::string& name) {
    _documents.push_back(KORVtiTestSaved("KORPart", Work(name)));
    return _documents.back();
  }
  static void Place(const KORDocumentRef& product, const KORDocumentRef& part, const std::string& name, double x) {
    KORProductInstanceRef instance;
    KORPrdPosition at = KORPrdIdentity;
    at[9] = x;
    ASSERT_EQ(product->GetRootProduct()->AddProduct(part, instance, name, at), S_OK);
  }
  static KORProductInstanceRef Instance(const KORDocumentRef& product, const std::string& name) {
    return product->GetRootProduct()->FindInstance(name);
  }
  std::optional<KORTestEnv> _reffilesPath;
  std::vector<KORDocumentRef> _documents;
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

}  // namespace
