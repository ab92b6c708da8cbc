// The desk: a window of the frame while open, showing every document of the session under the name its
// last name change gave, the documents made later included, and nothing once closed or gone.
#include "KORDocumentsFixture.h"

#include "KORDesk.h"
#include "KORDocNotifications.h"
#include "KORFrame.h"

// A display name given from outside the host comes as a name change of a class of its own.
class KORTestDisplayNameGiven : public KORNameModificationNotification {
  KORDeclareClass
};
KORImplementClass(KORTestDisplayNameGiven, KORImplementation, KORNameModificationNotification, "KORNull", "KORDocumentsTests")

namespace {

class KORDeskTest : public KORDocumentsFixture {
 protected:
  void SetUp() override {
    KORDocumentsFixture::SetUp();
    KORApplicationFrame::Create();
  }
  void TearDown() override {
    KORDesk::Close();
    KORApplicationFrame::Destroy();
    KORDocumentsFixture::TearDown();
  }
  static int DeskWindows() {
    int count = 0;
    for (const auto& window : KORApplicationFrame::GetFrame()->GetCurrentLayout())
      if (window->IsAKindOf("KORDeskWindow")) ++count;
    return count;
  }
  static void Rename(const KORDocumentRef& document, const std::string& shown) {
    KORSendNotification<KORTestDisplayNameGiven>(document->GetObject(), [&](KORNameModificationNotification& n) {
      n.SetDocument(document);
      n.SetNames(document->GetDisplayName(), shown);
    });
  }
};

TEST_F(KORDeskTest, TheDeskShowsEachDocumentUnderItsLatestName) {
  KORDocumentRef before = New("KORPart");
  KORDesk* desk = KORDesk::Open();
  ASSERT_NE(desk, nullptr);
  EXPECT_EQ(KORDesk::Open(), desk) << "one desk at a time";
  EXPECT_EQ(DeskWindows(), 1);
  EXPECT_EQ(desk->GetShownName(before), before->GetDisplayName());

  KORDocumentRef after = New("KORProduct");
  EXPECT_EQ(desk->GetShownName(after), after->GetDisplayName()) << "a document made while the desk is open";
  Rename(after, "PN-7 Bracket A");
  EXPECT_EQ(desk->GetShownName(after), "PN-7 Bracket A");
  EXPECT_EQ(desk->GetShownName(before), before->GetDisplayName());

  // A real save under another name is a name change too.
  ASSERT_EQ(KORDocumentServices::SaveAs(before, Path("Saved.KORPart")), S_OK);
  EXPECT_EQ(desk->GetShownName(before), "Saved.KORPart");

  ASSERT_EQ(KORDocumentServices::Remove(after), S_OK);
  EXPECT_EQ(desk->GetShownName(after), "") << "a document out of the session is not shown";
}

TEST_F(KORDeskTest, AClosedDeskLeavesNoWindowAndFollowsNothing) {
  KORDocumentRef part = New("KORPart");
  ASSERT_NE(KORDesk::Open(), nullptr);
  KORDesk::Close();
  EXPECT_EQ(KORDesk::Get(), nullptr);
  EXPECT_EQ(DeskWindows(), 0);
  // Nothing of the closed desk is left subscribed on the document or the session.
  EXPECT_EQ(part->GetObject()->GetCallbackManager()->CountCallbacks(), 0);
  Rename(part, "After");

  KORApplicationFrame::Destroy();
  EXPECT_EQ(KORDesk::Open(), nullptr) << "no frame, no desk";
}

}  // namespace
