// Document initialisation against a host session and a fresh PDM installation: which documents get the
// subscriber's subscriptions, and that a second initialisation adds none.
#include "CCADDllApp.h"
#include "KORDocumentServices.h"
#include "KORSession.h"
#include "KORVtiOnInitializeDocument.h"
#include "KORVtiPdmFixture.h"

namespace {

class KORVtiOnInitializeDocumentTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("initialisation test");
    _documents = std::filesystem::path(Folder()) / "documents";
    std::filesystem::create_directories(_documents);
  }
  void TearDown() override {
    KORSession::End();
    KORVtiPdmTest::TearDown();
  }
  static int Subscriptions(const KORDocumentRef& document) {
    KORCallbackManager* manager = document->GetObject()->FindCallbackManager();
    return manager ? manager->CountCallbacks() : 0;
  }
  std::filesystem::path _documents;
};

TEST_F(KORVtiOnInitializeDocumentTest, OnlyADocumentWithAStorageNameOfATypeThePdmHoldsIsWatched) {
  struct Case {
    const char* type;
    bool saved;
    int subscriptions;
  };
  // A saved document: its PDM property, name change, pointed revision and first modification.
  const Case cases[] = {{"KORPart", true, 4},      {"KORDrawing", true, 4}, {"KORProduct", false, 0},
                        {"KORProcess", true, 0}};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.saved ? " saved" : " never saved"));
    KORDocumentRef document;
    ASSERT_EQ(KORFileMenuMethods::New(c.type, document), S_OK);
    if (c.saved) {
      const auto path = _documents / ("D" + std::to_string(i++) + "." + c.type);
      ASSERT_EQ(KORDocumentServices::SaveAs(document, path.string()), S_OK) << KORDocumentServices::GetLastError();
    }
    KORVtiOnInitializeDocument(document);
    EXPECT_EQ(Subscriptions(document), c.subscriptions);
    // Set up once: a second initialisation subscribes nothing more.
    KORVtiOnInitializeDocument(document);
    EXPECT_EQ(Subscriptions(document), c.subscriptions);
    KORVtiCADDllApp->RemoveDocumentCallbacks(document);
    EXPECT_EQ(Subscriptions(document), 0);
  }
  KORVtiOnInitializeDocument(nullptr);
}

}  // namespace
