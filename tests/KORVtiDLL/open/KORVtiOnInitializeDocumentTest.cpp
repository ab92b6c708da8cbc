// Document initialisation against a host session and a fresh PDM installation: which documents get the
// subscriber's subscriptions, and that a second initialisation adds none.
#include "engine/CCADDllApp.h"
#include "KORDocumentServices.h"
#include "KORSession.h"
#include "session/KORVtiFeatureSwitches.h"
#include "open/KORVtiOnInitializeDocument.h"
#include "KORVtiPdmFixture.h"

namespace {

// Initialises newly made documents and counts the callbacks and state icon providers they end up
// with. A document is created and, where the case asks for it, saved to get a storage name before
// KORVtiOnInitializeDocument is called, as the name and the type decide whether it is watched. The
// callbacks are counted on the document's own callback manager and taken off again through
// KORVtiCADDllApp.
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
    // A document nobody subscribed to may have no manager at all, which counts as zero.
    return manager ? manager->CountCallbacks() : 0;
  }
  std::filesystem::path _documents;
};

TEST_F(KORVtiOnInitializeDocumentTest, OnlyADocumentWithAStorageNameOfATypeThePdmHoldsIsWatched) {
  struct Case {
    const char* type;
    bool saved;
    int subscriptions;
    std::size_t stateIcons;
  };
  // A saved document: its PDM property, name change, pointed revision and first modification, and its
  // state icons. A type the PDM does not hold has no item to set up.
  const Case cases[] = {{"KORPart", true, 4, 1}, {"KORDrawing", true, 4, 1}, {"KORProduct", false, 0, 0},
                        {"KORProcess", true, 0, 0}};
  // The number goes up only for saved documents and keeps their file names apart: D0.KORPart,
  // D1.KORDrawing, D2.KORProcess.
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
    // Drawings offer their state icon through a provider interface of their own, so the one to
    // count depends on the type.
    const char* icons = std::string(c.type) == "KORDrawing" ? "KORIDftVantorelProvider" : "KORIIconProvider";
    EXPECT_EQ(document->GetProviders(icons).size(), c.stateIcons);
    // Set up once: a second initialisation subscribes nothing more.
    KORVtiOnInitializeDocument(document);
    EXPECT_EQ(Subscriptions(document), c.subscriptions);
    EXPECT_EQ(document->GetProviders(icons).size(), c.stateIcons);
    // The count falls to 0, which shows that the callbacks counted above were all the
    // application's own.
    KORVtiCADDllApp->RemoveDocumentCallbacks(document);
    EXPECT_EQ(Subscriptions(document), 0);
  }
  // A null document must be accepted without a crash; there is no result to look at.
  KORVtiOnInitializeDocument(nullptr);
}

TEST_F(KORVtiOnInitializeDocumentTest, WithPdmIconsOffTheDocumentIsWatchedButGetsNoStateProviders) {
  struct Case {
    const char* icons;
    const char* type;
    const char* providerInterface;
    bool providers;
  };
  const Case cases[] = {{nullptr, "KORPart", "KORIIconProvider", true},
                        {nullptr, "KORDrawing", "KORIDftVantorelProvider", true},
                        {"No", "KORPart", "KORIIconProvider", false},
                        {"no", "KORDrawing", "KORIDftVantorelProvider", false}};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.icons ? c.icons : "unset") + " " + c.type);
    KORTestEnv icons("KORVA_HOLVANE_ICONS", c.icons);
    // The switches are read again only after a reset, so it has to follow the change of the
    // environment variable. Otherwise the "No" cases would run with the icons of the earlier ones.
    KORVtiResetFeatureSwitches();
    KORDocumentRef document;
    ASSERT_EQ(KORFileMenuMethods::New(c.type, document), S_OK);
    const auto path = _documents / ("I" + std::to_string(i++) + "." + c.type);
    ASSERT_EQ(KORDocumentServices::SaveAs(document, path.string()), S_OK) << KORDocumentServices::GetLastError();
    KORVtiOnInitializeDocument(document);
    // The four subscriptions stay whatever the icon setting says; "No" and "no" take away the
    // providers alone.
    EXPECT_EQ(Subscriptions(document), 4);
    EXPECT_EQ(!document->GetProviders(c.providerInterface).empty(), c.providers);
    KORVtiCADDllApp->RemoveDocumentCallbacks(document);
  }
  // The last case left the icons switched off, and the reset keeps that from reaching later tests.
  KORVtiResetFeatureSwitches();
}

}  // namespace
