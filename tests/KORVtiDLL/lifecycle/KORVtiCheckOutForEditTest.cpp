// Check out for edit against a fresh PDM installation: the state of the object decides what is done, the path
// is the file the user is to work on, and the open-file options never outlive the call.
#include <filesystem>

#include "KORTestLabel.h"
#include "KORUIJournal.h"
#include "KORVtiCheckOutForEdit.h"
#include "KORVtiSaveFixture.h"
#include "session/KORVtiOpenFileOptions.h"

namespace {

// The first three values set up a case and the last two are its outcome. With Released, a new
// revision must appear and be the one checked out.
struct EditCase {
  const char* name;
  int state;
  bool ui;
  int stateAfter;     // of the latest revision
  bool newRevision;
};

// Combines the save fixture, which brings the PDM session and work folder, with the parameter, so
// each row runs against its own installation.
class KORVtiCheckOutForEditTest : public KORVtiSaveTestBase, public testing::WithParamInterface<EditCase> {};

}  // namespace

TEST_P(KORVtiCheckOutForEditTest, TheDocumentBecomesEditableAndItsPathIsTheFileToOpen) {
  const EditCase& c = GetParam();
  KORDocumentRef part = Part("Crank.KORPart");
  // Kept as the starting point: the newest revision is later compared with it to see whether one
  // was added.
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part, c.state);
  KORVtiSetUI(c.ui ? 1 : 0);
  KORUnicodeString path;
  ASSERT_EQ(KORVtiCheckOutForEdit::KORVtiCheckOutNewRelease(ref.objectId, ref.classId, 0, path), S_OK);
  EXPECT_EQ(path.ToUTF8(), Work("Crank.KORPart"));
  KORPdmObjectRef latest;
  ASSERT_TRUE(CoreSession().ObjectStore().LastRevision(ref, latest).IsOk());
  // For a checked-in object the latest revision is still ref itself; for a released one it must be
  // another reference.
  EXPECT_EQ(latest != ref, c.newRevision);
  KORPdmObjectInfo info;
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(latest, info).IsOk());
  // The state is read from the latest revision, not from ref, since for a released object the
  // check-out applies to the new one.
  EXPECT_EQ(info.state, c.stateAfter);
  // An index of -1 means the options are no longer in the session's global data, whichever way the
  // call went.
  EXPECT_EQ(VtCADInterface->GetSession().GetGlobalData().IndexOf(KORVtiOpenFileOptions::kName), -1);
}

// Checked in and released each run with and without the interface and must end alike, so the
// dialog may not change the outcome.
INSTANTIATE_TEST_SUITE_P(States, KORVtiCheckOutForEditTest,
                         testing::Values(EditCase{"NewWhereItLies", KORPdmState::New, true, KORPdmState::New, false},
                                         EditCase{"CheckedOutWhereItLies", KORPdmState::CheckedOut, false, KORPdmState::CheckedOut, false},
                                         EditCase{"CheckedInIsCheckedOutInTheDialog", KORPdmState::CheckedIn, true, KORPdmState::CheckedOut, false},
                                         EditCase{"CheckedInIsCheckedOutWithoutDialog", KORPdmState::CheckedIn, false, KORPdmState::CheckedOut, false},
                                         EditCase{"ReleasedGetsANewRelease", KORPdmState::Released, true, KORPdmState::CheckedOut, true},
                                         EditCase{"ReleasedGetsANewReleaseWithoutDialog", KORPdmState::Released, false, KORPdmState::CheckedOut, true}),
                         KORTestCaseName());

namespace {
class KORVtiCheckOutForEditRefusalTest : public KORVtiSaveTestBase {};
}  // namespace

TEST_F(KORVtiCheckOutForEditRefusalTest, ACancelledDialogOrAnObsoleteObjectGivesNoPathAndLeavesNoOptions) {
  KORDocumentRef part = Part("Crank.KORPart");
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part, KORPdmState::CheckedIn);
  KORVtiSetUI(1);
  // Cancels the one life-cycle dialog this call opens, so the check-out stops before the object
  // changes.
  KORUIJournal::Instance().QueueAnswer("VantorelLifeCycle", KORUIAnswer::Button(KORUIButtonCancel));
  // A preset text shows that a failed call leaves the caller's path alone instead of clearing it.
  KORUnicodeString path("untouched");
  EXPECT_EQ(KORVtiCheckOutForEdit::KORVtiCheckOutNewRelease(ref.objectId, ref.classId, 0, path), E_FAIL);
  EXPECT_EQ(path.ToUTF8(), "untouched");
  EXPECT_FALSE(KORUIJournal::Instance().EntriesFor("KORVtiCheckOutForEdit").empty()) << "the error panel";
  KORPdmObjectInfo info;
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk());
  EXPECT_EQ(info.state, KORPdmState::CheckedIn);
  EXPECT_EQ(VtCADInterface->GetSession().GetGlobalData().IndexOf(KORVtiOpenFileOptions::kName), -1);
  // The installation is fresh and holds one object made here, so an id 1000 higher belongs to
  // none.
  EXPECT_EQ(KORVtiCheckOutForEdit::KORVtiCheckOutNewRelease(ref.objectId + 1000, ref.classId, 0, path), E_FAIL)
      << "no such object";
}
