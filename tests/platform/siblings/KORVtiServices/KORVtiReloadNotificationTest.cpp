// The change of pointed revision the unload-and-reload manager sends after reopening documents: to each
// document in session that points at a reopened one, once.
#include "KORDocumentsFixture.h"
#include "KORVtiUnloadServices.h"

#include <KORDocumentServices.h>

#include <gtest/gtest.h>

#include <map>

namespace {

class KORVtiReloadNotificationTest : public KORDocumentsFixture {};

TEST_F(KORVtiReloadNotificationTest, EachDocumentPointingAtAReopenedOneIsToldOnce) {
  KORDocumentRef a = SavedPart("A.KORPart", "A");
  KORDocumentRef b = SavedPart("B.KORPart", "B");
  SavedAssembly("Asm.KORProduct", {a, b});
  a.reset();
  b.reset();
  FreshSession();
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  std::vector<KORDocumentRef> all = Session().GetDocuments();
  assembly.reset();

  KORVtiUnloadReloadManager manager;
  ASSERT_EQ(manager.StoreAndUnload(all), S_OK);
  all.clear();

  // Every document coming back is watched from the moment it enters the session.
  std::map<std::string, int> told;
  std::vector<KORCallbackId> ids;
  KORCallbackManager* session = Session().GetCallbackManager();
  const KORCallbackId created = session->AddCallback(
      KORCreateDocumentNotification::ClassName(), [&](KORBaseUnknown*, KORNotification* notification) {
        KORDocumentRef document = static_cast<KORCreateDocumentNotification*>(notification)->GetDocument();
        document->GetObject()->GetCallbackManager()->AddCallback(
            KORVtiUnloadReloadManager::VTI_ChangeOfPointedRevisionMaybe(),
            [&told, name = document->GetDisplayName()](KORBaseUnknown*, KORNotification*) { ++told[name]; });
      });
  std::vector<KORDocumentRef> reopened;
  ASSERT_EQ(manager.Access(reopened), S_OK);
  session->RemoveCallback(created);
  ASSERT_EQ(reopened.size(), 3u);
  // The parts point at nothing; the assembly points at both, and hears it once.
  EXPECT_EQ(told, (std::map<std::string, int>{{"Asm.KORProduct", 1}}));
}

}  // namespace
