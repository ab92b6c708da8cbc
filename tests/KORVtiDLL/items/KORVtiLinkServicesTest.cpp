// The link services against a fresh PDM installation and documents saved into it: the objects a product
// links to through the behaviours of its table, the behaviours a caller leaves out, the provider's answer
// in its own list order, PDM failures, and which documents are among another's DB children.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORDrawing.h"
#include "KORTestLabel.h"
#include "KORVtiSaveFixture.h"
#include "engine/KORVtiZELProvider.h"
#include "items/KORVtiLinkServices.h"
#include "save/KORVtiSaveInVantorel.h"

namespace {

// The tests save documents into the PDM, take their identifiers with ObjectOf and ask the link
// services or the provider for what they link to. SaveHinge must run before a test uses the
// product's PDM object, as the document members are empty until then. The last test fills them
// itself and compares documents without a save into the PDM.
class KORVtiLinkServicesTest : public KORVtiSaveTestBase {
 protected:
  // A product of two plates and a pin, saved with its parts.
  void SaveHinge() {
    _plate = Part("Plate.KORPart");
    _pin = Part("Pin.KORPart");
    _product = KORVtiTestSaved("KORProduct", Work("Hinge.KORProduct"));
    // The plate is placed twice, yet the tests expect it once: three instances give two linked
    // objects, plate then pin.
    Place(_product, _plate, "Plate.1", 10);
    Place(_product, _plate, "Plate.2", 20);
    Place(_product, _pin, "Pin.1", 30);
    ASSERT_EQ(VantorelSave(ItemOf(_product), nullptr), S_OK);
  }
  // Copies into a standard vector, which gtest can compare and print element by element.
  static std::vector<int> Values(const KORRawCollint& list) { return std::vector<int>(list.begin(), list.end()); }
  KORDocumentRef _plate, _pin, _product;
};

TEST_F(KORVtiLinkServicesTest, TheFirstFormAppendsTheLinkedObjectsWithTheirFilesToWhatTheListsHeld) {
  SaveHinge();
  KORPdmObjectRef hinge = ObjectOf(_product), plate = ObjectOf(_plate), pin = ObjectOf(_pin);
  // The lists start with one entry each and the query runs twice, so 1 + 2 + 2 = 5 entries show
  // that a call neither clears the lists nor drops what an earlier call added.
  KORRawCollint objectIds{99}, classIds{98};
  KORListValKORUnicodeString files{"kept"};
  int32_t objectId = hinge.objectId;
  int16_t classId = hinge.classId;
  ASSERT_EQ(KORVtiLinkServices::GetLinkedObjects(objectId, classId, objectIds, classIds, files), S_OK);
  ASSERT_EQ(KORVtiLinkServices::GetLinkedObjects(objectId, classId, objectIds, classIds, files), S_OK);
  EXPECT_EQ(Values(objectIds), (std::vector<int>{99, plate.objectId, pin.objectId, plate.objectId, pin.objectId}));
  EXPECT_EQ(Values(classIds), (std::vector<int>{98, plate.classId, pin.classId, plate.classId, pin.classId}));
  ASSERT_EQ(files.Size(), 5);
  // This list counts from 1, unlike the vectors above: "kept" is at 1, the plate's file at 2 and
  // 4, the pin's at 3 and 5.
  EXPECT_EQ(files[1], KORUnicodeString("kept"));
  for (int i : {2, 4}) EXPECT_NE(files[i].ToUTF8().find("Plate.KORPart"), std::string::npos) << files[i].ToUTF8();
  for (int i : {3, 5}) EXPECT_NE(files[i].ToUTF8().find("Pin.KORPart"), std::string::npos) << files[i].ToUTF8();
}

struct LeftOutCase {
  const char* name;
  std::vector<const char*> leftOut;
  bool linked;  // whether the product's parts come back
};

class KORVtiLinkServicesLeftOutTest : public KORVtiLinkServicesTest,
                                      public ::testing::WithParamInterface<LeftOutCase> {};

TEST_P(KORVtiLinkServicesLeftOutTest, TheSecondFormAsksOnlyForTheBehavioursNotLeftOut) {
  SaveHinge();
  KORListValKORUnicodeString leftOut;
  for (const char* name : GetParam().leftOut) leftOut.Append(KORUnicodeString(name));
  KORRawCollint objectIds, classIds;
  const KORPdmObjectRef hinge = ObjectOf(_product);
  // The names passed here are behaviours to exclude, not to ask for; this form gives back no
  // files.
  ASSERT_EQ(KORVtiLinkServices::GetLinkedObjects(hinge.objectId, hinge.classId, objectIds, classIds, leftOut, 0), S_OK);
  const std::vector<int> expected =
      GetParam().linked ? std::vector<int>{ObjectOf(_plate).objectId, ObjectOf(_pin).objectId} : std::vector<int>{};
  EXPECT_EQ(Values(objectIds), expected);
  // Objects and classes are matched by position, so the lists must stay equally long, also when
  // both are empty.
  EXPECT_EQ(classIds.Size(), objectIds.Size());
}

// The hinge's parts hang on RQX_KORVA_COMPOSEDOF alone, so leaving out the other two changes
// nothing. Names are compared with their case: the lower-case spelling matches no behaviour and
// the parts still come back.
INSTANTIATE_TEST_SUITE_P(
    Filters, KORVtiLinkServicesLeftOutTest,
    ::testing::Values(LeftOutCase{"NothingLeftOut", {}, true},
                      LeftOutCase{"ContextualAndDesignLeftOut", {"RQX_KOR_CONTXT_LNK", "RQX_KOR_DESIGN_LNK"}, true},
                      LeftOutCase{"TheProductsOwnBehaviourLeftOut", {"RQX_KORVA_COMPOSEDOF"}, false},
                      LeftOutCase{"ANameOfAnotherCase", {"rqx_korva_composedof"}, true}),
    KORTestCaseName());

TEST_F(KORVtiLinkServicesTest, ADrawingsDesignLinkLeftOutIsNotAnsweredAsEveryLink) {
  SaveHinge();
  KORDocumentRef drawing;
  ASSERT_EQ(KORFileMenuMethods::New("KORDrawing", drawing), S_OK);
  KORDrawingSheetRef sheet;
  KORDrawingViewRef view;
  ASSERT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);
  ASSERT_EQ(sheet->AddView("Front view", view), S_OK);
  // The view is what ties the drawing to the product; without it there would be no link to leave
  // out.
  view->SetViewedDocument(_product);
  drawing->SetDocProperty("INTEGRATION_BEHAVIOR", KORVtiTestBehaviorOf("KORDrawing"));
  ASSERT_EQ(KORDocumentServices::SaveAs(drawing, Work("Hinge.KORDrawing")), S_OK);
  ASSERT_EQ(VantorelSave(ItemOf(drawing), nullptr), S_OK);
  const KORPdmObjectRef ref = ObjectOf(drawing);
  std::vector<KORPdmLink> links;
  // An empty behaviour list asks the PDM for every link. A service that removed the drawing's only
  // behaviour and passed on the empty remainder would therefore get all links instead of none.
  ASSERT_TRUE(CoreSession().ObjectStore().GetLinks(ref, {}, links).IsOk());
  ASSERT_FALSE(links.empty()) << "the drawing links to what it shows";

  KORRawCollint objectIds, classIds;
  ASSERT_EQ(KORVtiLinkServices::GetLinkedObjects(ref.objectId, ref.classId, objectIds, classIds,
                                                 KORListValKORUnicodeString{"RQX_KOR_DESIGN_LNK"}, 0),
            S_OK);
  EXPECT_EQ(objectIds.Size(), 0) << "every behaviour of the drawing was left out";
  ASSERT_EQ(KORVtiLinkServices::GetLinkedObjects(ref.objectId, ref.classId, objectIds, classIds,
                                                 KORListValKORUnicodeString{}, 0),
            S_OK);
  // The lists are reused without clearing. The count matches only because the first call added
  // nothing.
  EXPECT_EQ(objectIds.Size(), static_cast<int>(links.size()));
}

TEST_F(KORVtiLinkServicesTest, TheProviderAnswersClassAndObjectIdentifiersEachInItsOwnList) {
  SaveHinge();
  const KORPdmObjectRef hinge = ObjectOf(_product), plate = ObjectOf(_plate), pin = ObjectOf(_pin);
  KORVtiZELProvider provider;
  KORRawCollint classIds, objectIds;
  KORListValKORUnicodeString names;
  // The provider takes the class list before the object list, the reverse of the link services.
  // Both have the same type, so the compiler would not notice a swap; only the values show it.
  ASSERT_EQ(provider.GetLinkedObjects(hinge.objectId, hinge.classId, classIds, objectIds, names), S_OK);
  EXPECT_EQ(Values(objectIds), (std::vector<int>{plate.objectId, pin.objectId}));
  EXPECT_EQ(Values(classIds), (std::vector<int>{plate.classId, pin.classId}));
  EXPECT_EQ(names.Size(), 2);
}

TEST_F(KORVtiLinkServicesTest, APdmFailureIsAnsweredAsOneByBothFormsAndTheProvider) {
  SaveHinge();
  const KORPdmObjectRef hinge = ObjectOf(_product);
  // Set after SaveHinge so that the save itself is not disturbed. All three queries below must
  // meet this one fault.
  KORPdmRunningClient()->Faults().FailWithStatus("GetLinkedObjects", 1);
  int32_t objectId = hinge.objectId;
  int16_t classId = hinge.classId;
  KORRawCollint objectIds, classIds;
  KORListValKORUnicodeString files;
  EXPECT_EQ(KORVtiLinkServices::GetLinkedObjects(objectId, classId, objectIds, classIds, files), E_FAIL);
  EXPECT_EQ(KORVtiLinkServices::GetLinkedObjects(objectId, classId, objectIds, classIds, KORListValKORUnicodeString{}, 0),
            E_FAIL);
  KORVtiZELProvider provider;
  EXPECT_EQ(provider.GetLinkedObjects(objectId, classId, classIds, objectIds, files), E_FAIL)
      << "a failed query answered as success would read as a product without parts";
  EXPECT_EQ(objectIds.Size(), 0);
}

TEST_F(KORVtiLinkServicesTest, ADocumentIsVisibleAsExternalLinkOnlyAmongTheFirstDocumentsChildren) {
  _plate = Part("Plate.KORPart");
  KORDocumentRef other = Part("Other.KORPart");
  // The plate is handed over as a child and the other part is not, which is the only difference
  // between the first two checks.
  _product = KORVtiTestSaved("KORProduct", Work("Hinge.KORProduct"), {_plate});
  EXPECT_EQ(KORVtiLinkServices::IsVisibleAsExternalLink(_product, _plate), 1);
  EXPECT_EQ(KORVtiLinkServices::IsVisibleAsExternalLink(_product, other), 0);
  // The relation has a direction: the product contains the plate, but asking with the two
  // exchanged gives 0.
  EXPECT_EQ(KORVtiLinkServices::IsVisibleAsExternalLink(_plate, _product), 0) << "a part has no children";
  EXPECT_EQ(KORVtiLinkServices::IsVisibleAsExternalLink(nullptr, _plate), 0);
}

}  // namespace
