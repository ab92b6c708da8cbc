// Checked-out products whose links lack their instance records, against a fresh PDM installation: found by
// the dirtiness test (and only checked-out products are), given their records by the next save although
// nothing else of them changed, and the records read back as written.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORVtiSaveFixture.h"
#include "save/KORVtiInstanceInfoManager.h"
#include "save/KORVtiSaveInVantorel.h"

namespace {

class KORVtiInstanceDirtyTest : public KORVtiSaveTestBase {
 protected:
  // A product of one plate placed twice, stored without instance records, then taken to `state`; instance
  // data is on again afterwards, as when a site starts keeping them.
  void StoreWithoutRecords(int state) {
    _plate = Part("Plate.KORPart");
    _product = KORVtiTestSaved("KORProduct", Work("Hinge.KORProduct"));
    Place(_product, _plate, "Plate.1", 10);
    Place(_product, _plate, "Plate.2", 20);
    VR_WritePrivateProfileString(KORVtiSettings::SaveInstanceData, "false");
    KORVtiResetFeatureSwitches();
    ASSERT_EQ(VantorelSave(ItemOf(_product), nullptr), S_OK);
    ASSERT_EQ(Instances().size(), 0u);
    for (const KORDocumentRef& document : {_plate, _product}) {
      ToState(ObjectOf(document), state);
      KORVtiCADDllApp->ResetDBItemsOfDocument(document);
    }
    VR_WritePrivateProfileString(KORVtiSettings::SaveInstanceData, "true");
    KORVtiResetFeatureSwitches();
  }
  std::vector<KORPdmInstance> Instances() const {
    std::vector<KORPdmLink> links;
    EXPECT_TRUE(CoreSession().ObjectStore().GetLinks(ObjectOf(_product), {}, links).IsOk());
    std::vector<KORPdmInstance> all;
    for (const KORPdmLink& link : links) all.insert(all.end(), link.instances.begin(), link.instances.end());
    return all;
  }
  KORDocumentRef _plate, _product;
};

TEST_F(KORVtiInstanceDirtyTest, ACheckedOutProductWithoutRecordsIsDirtyAndTheNextSaveGivesThemBack) {
  StoreWithoutRecords(KORPdmState::CheckedOut);
  {
    KORVtiInstanceInfoManager manager;
    EXPECT_EQ(manager.KORVtiIsInstanceDirty(ItemOf(_product)), 1);
    EXPECT_EQ(manager.KORVtiIsInstanceDirty(ItemOf(_plate)), 0) << "a part has no instances";
  }
  ASSERT_EQ(VantorelSave(ItemOf(_product), nullptr), S_OK);
  const std::vector<KORPdmInstance> instances = Instances();
  ASSERT_EQ(instances.size(), 2u);
  KORVtiInstanceInfoManager manager;
  EXPECT_EQ(manager.KORVtiIsInstanceDirty(ItemOf(_product)), 0) << "its records are there now";

  // Read back through the satellite objects as written.
  std::vector<KORPdmLink> links;
  ASSERT_TRUE(CoreSession().ObjectStore().GetLinks(ObjectOf(_product), {}, links).IsOk());
  IVtObject link;
  ASSERT_EQ(AttachVtObject(link, manager.GetDocumentsTreeClassId()), 0);
  link.SetObjectId(links.front().id);
  IVtObjects satellites = manager.RetrieveInstanceObjects(link);
  ASSERT_TRUE(satellites.IsBound());
  ASSERT_EQ(satellites.GetCount(), 2);
  std::vector<std::string> read;
  for (long k = 0; k < satellites.GetCount(); ++k) {
    KORUnicodeString name;
    double coefficients[12] = {};
    KORVtiInstanceInfoManager::GetMatrix(satellites.GetItem(k), name).GetCoefficients(coefficients, 12);
    read.push_back(name.ToUTF8() + "@" + std::to_string(static_cast<int>(coefficients[9])));
  }
  EXPECT_EQ(read, (std::vector<std::string>{"Plate.1@10", "Plate.2@20"}));
}

TEST_F(KORVtiInstanceDirtyTest, AProductTheSessionCannotWriteIsNeverDirty) {
  StoreWithoutRecords(KORPdmState::CheckedIn);
  KORVtiInstanceInfoManager manager;
  EXPECT_EQ(manager.KORVtiIsInstanceDirty(ItemOf(_product)), 0);
  ASSERT_EQ(VantorelSave(ItemOf(_product), nullptr), S_OK);
  EXPECT_EQ(Instances().size(), 0u) << "a checked-in product's links are not written";
}

TEST_F(KORVtiInstanceDirtyTest, AnUnboundInstanceGivesTheZeroPositionAndKeepsTheName) {
  KORUnicodeString name("kept");
  double coefficients[12];
  KORVtiInstanceInfoManager::GetMatrix(IVtObject(), name).GetCoefficients(coefficients, 12);
  for (double c : coefficients) EXPECT_EQ(c, 0.0);
  EXPECT_EQ(name, KORUnicodeString("kept"));
}

}  // namespace
