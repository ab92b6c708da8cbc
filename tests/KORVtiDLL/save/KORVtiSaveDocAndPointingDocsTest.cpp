// The save a check in or release runs before the PDM takes the files, against a fresh PDM installation and
// real documents: the item's document with the writable documents pointing to it and the modified ones that
// use the same parts, never a document the PDM does not let the session write nor an unrelated one; a failed
// save of a pointing document not hidden by the item's own save; the disk save of mapped documents; the
// graphs; the files and objects of the running operation; the progress task held while it is kept.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORDrawing.h"
#include "KORTestLabel.h"
#include "KORVtiDocServices.h"
#include "KORVtiItemManager.h"
#include "KORVtiSaveFixture.h"
#include "save/KORVtiSaveDocAndPointingDocs.h"
#include "save/KORVtiSaveInVantorel.h"

namespace {

using Pointing = KORVtiSaveDocAndPointingDocs;

// Runs the save around one item and checks which documents were written. A typical test creates
// documents, stores them and marks them modified with StoreAndModify, names the item with
// SetItemToSave, calls Save, and then reads each document's modified flag through Saved. The item,
// the progress task and the operation's files are kept in static state between calls, so the
// fixture clears them before and after each test. The later tests call the graph, attribute,
// operation and progress functions directly.
class KORVtiSaveDocAndPointingDocsTest : public KORVtiSaveTestBase {
 protected:
  void SetUp() override {
    KORVtiSaveTestBase::SetUp();
    // A test that expects no item relies on this, since the static state would otherwise still
    // hold the item of an earlier test.
    Pointing::SetItemToSave(KORIDBItemInt_var(), nullptr);
  }
  void TearDown() override {
    // Runs before the base class tears down, so no item or progress task is still held at that
    // point.
    Pointing::SetItemToSave(KORIDBItemInt_var(), nullptr);
    KORVtiSaveTestBase::TearDown();
  }
  KORDocumentRef Product(const std::string& name, const std::vector<KORDocumentRef>& parts) {
    // Documents recorded here are the ones StoreAndModify marks as modified. One missing from the
    // list would stay unmodified and count as saved.
    _documents.push_back(KORVtiTestSaved("KORProduct", Work(name), parts));
    return _documents.back();
  }
  KORDocumentRef Drawing(const std::string& name, const KORDocumentRef& shown) {
    KORDocumentRef drawing;
    EXPECT_EQ(KORFileMenuMethods::New("KORDrawing", drawing), S_OK);
    KORDrawingSheetRef sheet;
    KORDrawingViewRef view;
    EXPECT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);
    EXPECT_EQ(sheet->AddView("Front view", view), S_OK);
    // The drawing reaches the shown document through a view on its sheet, not as a child, a
    // difference the graph test depends on.
    view->SetViewedDocument(shown);
    // Set before SaveAs so that the property is part of the file written.
    drawing->SetDocProperty("INTEGRATION_BEHAVIOR", KORVtiTestBehaviorOf("KORDrawing"));
    EXPECT_EQ(KORDocumentServices::SaveAs(drawing, Work(name)), S_OK);
    _documents.push_back(drawing);
    return drawing;
  }
  // Into the PDM as new objects, then each modified again so that the next save has something to write.
  void StoreAndModify(const std::vector<KORDocumentRef>& tops) {
    for (const KORDocumentRef& top : tops) ASSERT_EQ(VantorelSave(ItemOf(top), nullptr), S_OK);
    // Marking waits until all the tops are stored. In a single loop, storing a second product that
    // shares a part with the first could clear the part's mark again.
    for (const KORDocumentRef& document : _documents) document->SetDirty(1);
  }
  // Means something only for a document that was marked modified beforehand, as an untouched one
  // also counts as saved.
  static bool Saved(const KORDocumentRef& document) { return !document->IsModified(); }
};

TEST_F(KORVtiSaveDocAndPointingDocsTest, TheItemIsSavedWithTheDocumentsPointingToItAndTheModifiedOnesUsingTheSameParts) {
  KORDocumentRef plate = Part("Plate.KORPart"), pin = Part("Pin.KORPart"), nut = Part("Nut.KORPart");
  KORDocumentRef hinge = Product("Hinge.KORProduct", {plate, pin});
  KORDocumentRef sharing = Product("Sharing.KORProduct", {pin});       // uses what the hinge uses
  KORDocumentRef unrelated = Product("Unrelated.KORProduct", {nut});   // uses nothing of the hinge
  // The unrelated product is stored and modified just like the others, so only its lack of shared
  // parts can keep it out of the save.
  StoreAndModify({hinge, sharing, unrelated});
  ASSERT_EQ(Pointing::SetItemToSave(ItemOf(hinge), nullptr), S_OK);
  ASSERT_EQ(Pointing::Save(), S_OK);
  for (const KORDocumentRef& document : {hinge, plate, pin, sharing})
    EXPECT_TRUE(Saved(document)) << document->GetPhysicalPath();
  EXPECT_FALSE(Saved(unrelated)) << "it shares nothing with the item's document";
  EXPECT_FALSE(Saved(nut));
}

TEST_F(KORVtiSaveDocAndPointingDocsTest, ACheckedInDocumentPointingAtTheItemIsNeverSaved) {
  KORDocumentRef plate = Part("Plate.KORPart");
  KORDocumentRef hinge = Product("Hinge.KORProduct", {plate});
  StoreAndModify({hinge});
  // The state is changed in the PDM after the session has already stored the document, so its
  // items are reset before the save asks whether it may be written.
  ToState(ObjectOf(hinge), KORPdmState::CheckedIn);
  KORVtiCADDllApp->ResetDBItemsOfDocument(hinge);
  // The item is the plate, so the hinge comes into question only as a document pointing to it.
  ASSERT_EQ(Pointing::SetItemToSave(ItemOf(plate), nullptr), S_OK);
  ASSERT_EQ(Pointing::Save(), S_OK);
  EXPECT_TRUE(Saved(plate));
  EXPECT_FALSE(Saved(hinge)) << "the PDM does not let the session write a checked-in document";
}

TEST_F(KORVtiSaveDocAndPointingDocsTest, WithoutItemNothingIsSavedAndWithoutWritableDocumentTheSaveSucceedsEmpty) {
  KORDocumentRef plate = Part("Plate.KORPart");
  plate->SetDirty(1);
  // A missing item is an error, while an item with nothing writable, further down, is a success
  // that writes nothing.
  EXPECT_EQ(Pointing::Save(), E_FAIL);
  EXPECT_FALSE(Saved(plate));
  // Never stored in the PDM: not writable, so nothing to save.
  ASSERT_EQ(Pointing::SetItemToSave(ItemOf(plate), nullptr), S_OK);
  EXPECT_EQ(Pointing::Save(), S_OK);
  EXPECT_FALSE(Saved(plate));
}

TEST_F(KORVtiSaveDocAndPointingDocsTest, AnItemWithoutDocumentInSessionIsSavedAloneAndNoUnrelatedDocumentWithIt) {
  KORDocumentRef plate = Part("Plate.KORPart");
  // The plate is stored and modified, so a save that fell back to all writable documents would
  // write it and be noticed.
  StoreAndModify({plate});
  const std::string missing = Work("NotLoaded.KORPart");
  KORIDBItemInt_var descriptor = KORVtiItemManager::MakeFileDescriptor(missing);
  ASSERT_EQ(Pointing::SetItemToSave(descriptor, nullptr), S_OK);
  (void)Pointing::Save();
  EXPECT_FALSE(Saved(plate)) << "the writable documents of the session have nothing to do with that item";
  KORVtiItemManager::DeleteAll();
}

TEST_F(KORVtiSaveDocAndPointingDocsTest, AFailedSaveOfAPointingDocumentIsNotHiddenByTheItemsOwnSave) {
  KORDocumentRef plate = Part("Plate.KORPart");
  KORDocumentRef hinge = Product("Hinge.KORProduct", {plate});
  StoreAndModify({hinge});
  // Only the hinge's file fails. The plate, which is part of that failed save, must still be
  // written when it is saved on its own.
  KORVtjDiscSaveManager::InjectFailure(hinge->GetPhysicalPath());
  ASSERT_EQ(Pointing::SetItemToSave(ItemOf(plate), nullptr), S_OK);
  // S_FALSE passes SUCCEEDED, so a caller that tests only for failure does not learn that a
  // pointing document was left unsaved. The exact code is compared for that reason.
  EXPECT_EQ(Pointing::Save(), S_FALSE) << "the item is stored, not everything pointing to it";
  EXPECT_TRUE(Saved(plate)) << "the item was saved again on its own";
  EXPECT_FALSE(Saved(hinge));
}

TEST_F(KORVtiSaveDocAndPointingDocsTest, OnlyTheWritableDocumentsNoOtherOnePointsToAreListed) {
  KORDocumentRef plate = Part("Plate.KORPart"), pin = Part("Pin.KORPart");
  KORDocumentRef hinge = Product("Hinge.KORProduct", {plate});
  KORDocumentRef neverStored = Product("Draft.KORProduct", {pin});
  ASSERT_EQ(VantorelSave(ItemOf(hinge), nullptr), S_OK);
  // The pin is stored on its own, so it is writable while the draft that uses it is not in the
  // PDM.
  ASSERT_EQ(VantorelSave(ItemOf(pin), nullptr), S_OK);
  KORVtiDocumentList listed;
  ASSERT_EQ(Pointing::WritablePointingDocs(listed), S_OK);
  // The list comparison also fixes the order of the documents.
  EXPECT_EQ(listed, (KORVtiDocumentList{pin, hinge}))
      << "the plate is pointed at by the hinge; the draft is not in the PDM and does not hide the pin";
}

TEST_F(KORVtiSaveDocAndPointingDocsTest, TheGraphsFollowLinksDepthFirstEachDocumentOnceAndRefuseNoDocument) {
  KORDocumentRef plate = Part("Plate.KORPart"), pin = Part("Pin.KORPart");
  KORDocumentRef sub = Product("Sub.KORProduct", {pin});
  KORDocumentRef hinge = Product("Hinge.KORProduct", {sub, plate, pin});
  KORDocumentRef drawing = Drawing("Hinge.KORDrawing", hinge);
  KORVtiDocumentList pointed;
  ASSERT_EQ(Pointing::BuildPointedDocsGraph(hinge, pointed, 1), S_OK);
  // The hinge's children are sub, plate and pin. The walk takes sub, goes down to its pin, then
  // takes the plate, and skips the hinge's own pin as already listed. The starting document is not
  // in the result.
  EXPECT_EQ(pointed, (KORVtiDocumentList{sub, pin, plate}));
  KORVtiDocumentList direct;
  // With 0 as the last argument only direct links are followed, so the hinge is listed without the
  // sub product and parts below it.
  ASSERT_EQ(Pointing::BuildPointedDocsGraph(drawing, direct, 0), S_OK);
  EXPECT_EQ(direct, (KORVtiDocumentList{hinge}));
  KORVtiDocumentList pointing;
  ASSERT_EQ(Pointing::BuildPointingDocsGraph(pin, pointing), S_OK);
  EXPECT_EQ(pointing, (KORVtiDocumentList{sub, hinge}))
      << "each once; the drawing shows the hinge through its sheet, not as a child of its own";
  EXPECT_EQ(Pointing::BuildPointedDocsGraph(nullptr, pointed, 1), E_FAIL);
  EXPECT_EQ(Pointing::BuildPointingDocsGraph(nullptr, pointing), E_FAIL);
}

TEST_F(KORVtiSaveDocAndPointingDocsTest, MappedDocumentsAreWrittenAndUnmarkedOrNothingChangesWhenOneFails) {
  KORDocumentRef plate = Part("Plate.KORPart"), pin = Part("Pin.KORPart");
  for (const KORDocumentRef& document : {plate, pin}) {
    document->SetDirty(1);
    KORVtiSetMappingDirty(document);
  }
  // The pin comes second, so documents written one by one would already have left the plate
  // written and unmarked when the failure came.
  KORVtjDiscSaveManager::InjectFailure(pin->GetPhysicalPath());
  EXPECT_EQ(Pointing::SaveAttributes({plate, pin}, 0), E_FAIL);
  EXPECT_EQ(KORVtiIsMappingDirty(plate), 1) << "nothing was written, so the mark stays";
  // Without this the same call would fail again on the pin.
  KORVtjDiscSaveManager::ClearInjectedFailures();
  ASSERT_EQ(Pointing::SaveAttributes({plate, pin}, 0), S_OK);
  for (const KORDocumentRef& document : {plate, pin}) {
    EXPECT_TRUE(Saved(document));
    EXPECT_EQ(KORVtiIsMappingDirty(document), 0);
  }
}

struct OperationCase {
  const char* name;
  int objectId;
  short classId;
  HRESULT answer;
};

// Inherits the fixture so that the operation lists are cleared between the cases.
class KORVtiSaveOperationObjectsTest : public KORVtiSaveDocAndPointingDocsTest,
                                       public ::testing::WithParamInterface<OperationCase> {};

TEST_P(KORVtiSaveOperationObjectsTest, AnObjectIsInTheOperationWhenItsPairIs) {
  // The three lists are matched by position, giving the pairs (7, 1), (7, 2) and (9, 1).
  ASSERT_EQ(Pointing::SetOperationFiles({"/w/a.KORPart", "/w/b.KORPart", "/w/c.KORPart"}, {7, 7, 9}, {1, 2, 1}), S_OK);
  EXPECT_EQ(Pointing::IsObjectInOperation(GetParam().objectId, GetParam().classId), GetParam().answer);
}

// The second case fails if the search stops at the first 7. The third uses a 9 and a 2 that both
// occur, but at different positions, so checking each list separately would wrongly accept it.
INSTANTIATE_TEST_SUITE_P(Pairs, KORVtiSaveOperationObjectsTest,
                         ::testing::Values(OperationCase{"FirstOccurrence", 7, 1, S_OK},
                                           OperationCase{"SecondOccurrenceOfTheSameObject", 7, 2, S_OK},
                                           OperationCase{"ObjectWithAnotherClass", 9, 2, E_FAIL},
                                           OperationCase{"UnknownObject", 8, 1, E_FAIL}),
                         KORTestCaseName());

TEST_F(KORVtiSaveDocAndPointingDocsTest, AnOperationFileIsFoundAsTheSameFileAndANewOperationForgetsThem) {
  // The class list is shorter than the others and is still accepted. Only position 0 has a class,
  // so the lookup of the pin fails later.
  ASSERT_EQ(Pointing::SetOperationFiles({"/w/Plate.KORPart", "/w/Pin.KORPart"}, {7, 8}, {1}), S_OK);
  int objectId = 0, classId = 0;
  // The path differs from the stored one in case and slash direction and must still match.
  ASSERT_EQ(Pointing::GetObjectOfFile("\\W\\PLATE.korpart", objectId, classId), S_OK);
  EXPECT_EQ(objectId, 7);
  EXPECT_EQ(classId, 1);
  EXPECT_EQ(Pointing::GetObjectOfFile("/w/Pin.KORPart", objectId, classId), E_FAIL) << "no class at that position";
  EXPECT_EQ(Pointing::GetObjectOfFile("/w/Nut.KORPart", objectId, classId), E_FAIL);
  // Setting an item, even an empty one, starts a new operation and drops the file, object and
  // class lists.
  ASSERT_EQ(Pointing::SetItemToSave(KORIDBItemInt_var(), nullptr), S_OK);
  EXPECT_EQ(Pointing::GetObjectOfFile("/w/Plate.KORPart", objectId, classId), E_FAIL);
  EXPECT_EQ(Pointing::IsObjectInOperation(7, 1), E_FAIL);
}

// A progress task that accepts every call and does nothing, since only the reference counting it
// inherits matters here.
class Progress : public KORIProgressTaskUI {
 public:
  HRESULT SetRange(int, int) override { return S_OK; }
  HRESULT SetProgress(int) override { return S_OK; }
  HRESULT SetComment(const std::string&) override { return S_OK; }
  HRESULT SetObject(const std::string&) override { return S_OK; }
};

TEST_F(KORVtiSaveDocAndPointingDocsTest, TheProgressTaskIsHeldWhileKeptAndHandedOutWithAReference) {
  auto* task = new Progress;  // one reference: the caller's
  ASSERT_EQ(Pointing::SetItemToSave(KORIDBItemInt_var(), task), S_OK);
  EXPECT_EQ(task->GetRefCount(), 2u) << "kept with a reference of its own";
  KORIProgressTaskUI* handed = nullptr;
  ASSERT_EQ(Pointing::GetProgressTask(handed), S_OK);
  EXPECT_EQ(handed, task);
  // One reference each for the creator, the kept task and the one handed out. The two releases
  // that follow bring the count down to 1.
  EXPECT_EQ(task->GetRefCount(), 3u);
  handed->Release();
  task->Release();  // the life-cycle operation that passed it is done with it: it stays alive while kept
  EXPECT_EQ(task->GetRefCount(), 1u);
  ASSERT_EQ(Pointing::SetItemToSave(KORIDBItemInt_var(), nullptr), S_OK);  // releases the last reference
  // Starts as a non-null pointer so that the null found afterwards must have been written by
  // GetProgressTask. The task itself must no longer be used here.
  KORIProgressTaskUI* none = task;
  ASSERT_EQ(Pointing::GetProgressTask(none), S_OK);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
