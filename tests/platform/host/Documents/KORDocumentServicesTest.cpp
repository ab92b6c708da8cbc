// Document services: look-ups, open modes and binding, save as, remove, environments, locators, session end.
#include "KORDocumentsFixture.h"

#include "KORDocDescriptor.h"
#include "KORDocumentTypes.h"
#include "KORDocInterfaces.h"
#include "KORFileMenuEndOpenDocDispatcher.h"
#include "KOROmbDocPropertyServices.h"
#include "KORParmDictionary.h"
#include "KORPrdSettings.h"
#include "KORTestEnv.h"

#include <KORSettingRepository.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

class KORDocumentServicesTest : public KORDocumentsFixture {};

// An assembly of two parts on disk, the session empty again.
class KORAssemblyOnDiskTest : public KORDocumentsFixture {
 protected:
  void SetUp() override {
    KORDocumentsFixture::SetUp();
    // Leaves Asm.KORProduct on disk with A.KORPart as its first child and B.KORPart as its second.
    // The tests below count on that order when they take a child by its index.
    SaveAssemblyOfTwoParts();
  }
};

TEST_F(KORAssemblyOnDiskTest, FindInSessionByIdentifierPathAndStorageName) {
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORDocumentRef part = assembly->GetRootProduct()->GetChildren()[0]->GetReferenceDocument();
  ASSERT_TRUE(part);
  KORDocumentRef found;
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(part->GetDocId(), found), S_OK);
  EXPECT_EQ(found, part);
  // The identifier is made from another spelling of the path, with "./" in it, and must still
  // match the document opened through the assembly.
  const KORIDocId fromPath = KORDocEnvManager::GetEnvironment("File")->CreateIdentifier(Path("./A.KORPart"));
  EXPECT_EQ(fromPath.GetType(), "KORPart");
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(fromPath, found), S_OK);
  EXPECT_EQ(found, part);
  // The folder "sub" is not made by this test, so the path has to be tidied without it being
  // there.
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(Path("sub/../A.KORPart"), found), S_OK);
  EXPECT_EQ(found, part);
  part->SetStorageName("Holvane://DBExtractor?CLASSID.EQ.12.AND.OBJECTID.EQ.34.AND.Vers.EQ.1");
  EXPECT_EQ(KORDocumentServices::GetDocumentFromStorageName(part->GetStorageName(), found), S_OK);
  EXPECT_EQ(found, part);
  // The look-up by string takes a storage name as well as a path, so a caller need not know which
  // of the two it holds.
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(part->GetStorageName(), found), S_OK);
  // The variable still holds the part from the look-up before; finding it null shows that a failed
  // look-up clears its result.
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(Path("C.KORPart"), found), E_FAIL);
  EXPECT_FALSE(found);
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("Holvane", "KORPart", "x"), found), E_FAIL);
}

// The look-up by identifier follows every change of a document's environment, storage name and path, and
// of two documents of one identifier gives the one that came first into the session.
TEST_F(KORAssemblyOnDiskTest, FindByIdentifierFollowsRenamesAndKeepsSessionOrder) {
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORDocumentRef a = KORSession::GetPtrSession()->FindDocumentByPath(Path("A.KORPart"));
  KORDocumentRef b = KORSession::GetPtrSession()->FindDocumentByPath(Path("B.KORPart"));
  ASSERT_TRUE(a && b);
  KORDocumentRef found;
  // With these two calls the part's identifier becomes Holvane, KORPart, x. No environment called
  // Holvane is registered here, and the look-up must not need one.
  a->SetDocEnvironment("Holvane");
  a->SetStorageName("x");
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("Holvane", "KORPart", "x"), found), S_OK);
  EXPECT_EQ(found, a);
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("Holvane", "", "x"), found), S_OK) << "no type asked";
  EXPECT_EQ(found, a);
  // The type is compared without regard to case, but it still has to be the document's own: the
  // next look-up, for a product under the same name, must fail.
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("Holvane", "korpart", "x"), found), S_OK);
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("Holvane", "KORProduct", "x"), found), E_FAIL);
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("Store", "KORPart", "x"), found), E_FAIL);
  a->SetStorageName("y");
  // The former name must stop matching at once, or a look-up would give a document that no longer
  // goes by it.
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("Holvane", "KORPart", "x"), found), E_FAIL);
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("Holvane", "KORPart", "y"), found), S_OK);
  EXPECT_EQ(found, a);

  // Two documents of one identifier: the first in the session, whichever was renamed last.
  const auto& documents = KORSession::GetPtrSession()->GetDocuments();
  // The order in which the open brought in the two parts is read from the list and not assumed.
  // Both searches succeed, as the parts are in session, so comparing the iterators compares the
  // positions.
  const bool aFirst = std::find(documents.begin(), documents.end(), a) < std::find(documents.begin(), documents.end(), b);
  b->SetDocEnvironment("Holvane");
  b->SetStorageName("y");
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("Holvane", "KORPart", "y"), found), S_OK);
  EXPECT_EQ(found, aFirst ? a : b);
  (aFirst ? a : b)->SetStorageName("z");
  // The first of the two has just become "z", so "y" now has to give the other one, which the
  // first had hidden.
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("Holvane", "KORPart", "y"), found), S_OK);
  EXPECT_EQ(found, aFirst ? b : a);

  // Back in the file environment the identifier is the path again, and follows a save as.
  b->SetDocEnvironment("File");
  b->SetStorageName({});
  std::filesystem::create_directory(_folder / "v2");
  // The save as changes b's path, and with it the identifier that the look-ups below ask for; the
  // old path must no longer find it.
  ASSERT_EQ(KORDocumentServices::SaveAs(b, Path("v2/B2.KORPart")), S_OK);
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("File", "KORPart", Path("v2/B2.KORPart")), found), S_OK);
  EXPECT_EQ(found, b);
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("File", "KORPart", Path("B.KORPart")), found), E_FAIL);

  // A document that left the session is found no more.
  ASSERT_EQ(KORDocumentServices::Remove(assembly), S_OK);
  // The assembly goes first, because a part that an assembly in session still uses is refused by
  // Remove.
  ASSERT_EQ(KORDocumentServices::Remove(a), S_OK);
  EXPECT_EQ(KORDocumentServices::GetDocumentInSession(KORIDocId("Holvane", "KORPart", "z"), found), E_FAIL);
}

// An environment of another library: identifiers that are names in a store folder.
class StoreEnvironment : public KORDocEnvironment {
 public:
  explicit StoreEnvironment(std::string folder) : KORDocEnvironment("Store"), _folder(std::move(folder)) {}
  std::string GetPathOf(const KORIDocId& id) const override {
    const std::string prefix = "store://";
    if (id.GetIdentifier().rfind(prefix, 0) != 0) return {};
    return _folder + "/" + id.GetIdentifier().substr(prefix.size());
  }

 private:
  std::string _folder;
};

TEST_F(KORAssemblyOnDiskTest, OpenByIdentifierOfAnotherEnvironment) {
  ASSERT_EQ(KORDocEnvManager::Register(std::make_shared<StoreEnvironment>(_folder.string())), S_OK);
  const KORIDocId id("Store", "KORPart", "store://A.KORPart");
  KORDocumentRef part;
  ASSERT_EQ(KORDocumentServices::Open(id, part), S_OK) << KORDocumentServices::GetLastError();
  // The document keeps the identity it was asked by, environment and storage name, while its
  // physical path is the one GetPathOf worked out. That is why the same identifier finds it again.
  EXPECT_EQ(part->GetDocEnvironment(), "Store");
  EXPECT_EQ(part->GetStorageName(), "store://A.KORPart");
  EXPECT_EQ(part->GetPhysicalPath(), Path("A.KORPart"));
  KORDocumentRef found;
  ASSERT_EQ(KORDocumentServices::GetDocumentInSession(id, found), S_OK);
  EXPECT_EQ(found, part);
  ASSERT_EQ(KORDocumentServices::Open(id, found), S_OK);
  EXPECT_EQ(found, part) << "already in session";
  EXPECT_EQ(KORDocumentServices::Open(KORIDocId("Store", "KORPart", "elsewhere"), found), E_FAIL);
  // No environment of this name is registered, so no path can be worked out, and the error has to
  // name the environment.
  EXPECT_EQ(KORDocumentServices::Open(KORIDocId("Nowhere", "KORPart", "x"), found), E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("Nowhere"), std::string::npos);
  ASSERT_EQ(KORDocumentServices::Open(KORIDocId("File", "KORPart", Path("B.KORPart")), found), S_OK);
  EXPECT_EQ(found->GetDocEnvironment(), "File");
  // Environments are registered through static calls and not with one session, so the test takes
  // its own out again before it ends.
  EXPECT_EQ(KORDocEnvManager::Unregister("Store"), S_OK);
}

TEST_F(KORAssemblyOnDiskTest, OpeningTwiceGivesTheSameDocument) {
  KORDocumentRef first = Open(Path("Asm.KORProduct"));
  KORDocumentRef second = Open(Path("Asm.KORProduct"));
  EXPECT_EQ(first, second);
  // The three are the assembly and its two parts; a second open that read the files again would
  // have added to them.
  EXPECT_EQ(Session().GetDocuments().size(), 3u);
  // A part opened alone before its assembly is the one the assembly uses.
  FreshSession();
  // The order is turned round: the part is in session first, so the assembly's link must be bound
  // to it, and the count still comes to three.
  KORDocumentRef part = Open(Path("A.KORPart"));
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  EXPECT_EQ(assembly->GetRootProduct()->GetChildren()[0]->GetReferenceDocument(), part);
  EXPECT_EQ(Session().GetDocuments().size(), 3u);
}

TEST_F(KORAssemblyOnDiskTest, ProhibitLoadOpensTheDocumentAloneUntilReset) {
  KORBindParameters::ProhibitLoad();
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  // The prohibition is global and lasts until it is reset, so it is lifted as soon as the assembly
  // is open.
  KORBindParameters::ResetDefault();
  EXPECT_EQ(Session().GetDocuments().size(), 1u);
  EXPECT_TRUE(assembly->IsPointingAt().empty());
  // The links are known by path although no document is bound to them, and this is what lets a
  // later open complete them.
  EXPECT_EQ(assembly->GetPointedPaths().size(), 2u);
  // Opening a pointed document later binds the waiting link.
  KORDocumentRef part = Open(Path("B.KORPart"));
  // Only B's link is bound; A's goes on waiting, so the list has one entry although the assembly
  // has two children.
  EXPECT_EQ(assembly->IsPointingAt(), std::vector<KORDocumentRef>{part});
  EXPECT_FALSE(assembly->IsModified()) << "binding a link is no change";
}

TEST_F(KORAssemblyOnDiskTest, BindingAndLoadModeScopesRestoreOnEveryWayOut) {
  // Leaving the block by an exception runs the destructors of both scopes, which have to put back
  // the binding and the load mode just as an ordinary way out does.
  try {
    KORProhibitLoadScope prohibit;
    KORLoadModeScope mode(1);
    EXPECT_TRUE(KORBindParameters::IsLoadProhibited());
    EXPECT_EQ(Session().GetLoadMode(), 1);
    throw std::runtime_error("a failure half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(KORBindParameters::IsLoadProhibited());
  EXPECT_EQ(Session().GetLoadMode(), 0);
  KORBindParameters::ProhibitLoad();
  { KORProhibitLoadScope nested; }
  EXPECT_TRUE(KORBindParameters::IsLoadProhibited()) << "a scope leaves a prohibition it found";
  KORBindParameters::ResetDefault();
  // Opening all three documents shows that both settings are really back at their defaults, as
  // either one left in force would bring in the assembly alone.
  Open(Path("Asm.KORProduct"));
  EXPECT_EQ(Session().GetDocuments().size(), 3u);
}

TEST_F(KORAssemblyOnDiskTest, LoadModeOneOpensAlone) {
  // The load mode belongs to the session, whereas ProhibitLoad is a static switch; each of them
  // keeps the pointed parts from being opened.
  Session().SetLoadMode(1);
  Open(Path("Asm.KORProduct"));
  EXPECT_EQ(Session().GetDocuments().size(), 1u);
}

TEST_F(KORAssemblyOnDiskTest, LocatorsFindAMovedPart) {
  const auto elsewhere = _folder / "library";
  std::filesystem::create_directory(elsewhere);
  // The assembly's file is left as it was and still names A.KORPart beside itself, so the part can
  // only be found by searching.
  std::filesystem::rename(Path("A.KORPart"), (elsewhere / "A.KORPart").string());
  KORDocLocatorManager::Get().SetSearchFolders({elsewhere.string()});
  std::vector<std::string> names;
  // The two lists run side by side: the flag at an index belongs to the locator named at that
  // index, hence the check that they are of equal length.
  std::vector<int> active;
  KORDocLocatorManager::Get().GetResolutionLocators(names, active);
  ASSERT_EQ(names.size(), active.size());
  EXPECT_EQ(names.back(), "SearchFolders");

  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  ASSERT_EQ(Session().GetDocuments().size(), 3u);
  EXPECT_EQ(assembly->GetRootProduct()->GetChildren()[0]->GetReferenceDocument()->GetPhysicalPath(),
            (elsewhere / "A.KORPart").string());

  FreshSession();
  ASSERT_EQ(KORDocLocatorManager::Get().SetLocatorActive("SearchFolders", 0), S_OK);
  Open(Path("Asm.KORProduct"));
  // The two are the assembly and B, which never moved.
  EXPECT_EQ(Session().GetDocuments().size(), 2u) << "with the locator off the moved part stays unresolved";
}

// A pointed part missing from disk and found by no locator is asked of the environments' loaders once its
// assembly is in session; the link follows the document a loader brings, and stays unresolved without one.
TEST_F(KORAssemblyOnDiskTest, AMissingPointedPartComesFromALoader) {
  const auto kept = _folder / "kept";
  std::filesystem::create_directory(kept);
  std::filesystem::rename(Path("A.KORPart"), (kept / "A.KORPart").string());
  std::vector<std::string> asked;
  bool pointingInSession = false;
  // The loader captures the test's local variables by reference, so it must be taken out before
  // they go; setting an empty function under the same name, right after the open, does that.
  KORPointedDocumentLoaders::Set("Test", [&](const std::string& pointed, const std::string& pointing) -> KORDocumentRef {
    asked.push_back(std::filesystem::path(pointed).filename().string());
    KORDocumentRef found;
    pointingInSession = KORDocumentServices::GetDocumentInSession(pointing, found) == S_OK;
    const std::string file = (kept / std::filesystem::path(pointed).filename()).string();
    KORDocumentRef document;
    // Null tells the host that this loader has nothing to offer, and it is given both for a file
    // that does not exist and for one that cannot be opened.
    if (!std::filesystem::exists(file) || FAILED(KORDocumentServices::Open(file, document))) return nullptr;
    return document;
  });
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORPointedDocumentLoaders::Set("Test", {});
  // Only A was asked for, and just once: B lies where the assembly says and never reaches the
  // loader.
  EXPECT_EQ(asked, (std::vector<std::string>{"A.KORPart"}));
  EXPECT_TRUE(pointingInSession) << "the pointing document is in session when the loader is asked";
  ASSERT_EQ(Session().GetDocuments().size(), 3u);
  // The link is bound to the document the loader returned, although its path is not the one
  // written in the assembly.
  EXPECT_EQ(assembly->GetRootProduct()->GetChildren()[0]->GetReferenceDocument()->GetPhysicalPath(),
            (kept / "A.KORPart").string());

  FreshSession();
  Open(Path("Asm.KORProduct"));
  EXPECT_EQ(Session().GetDocuments().size(), 2u) << "without a loader the missing part stays unresolved";
}

TEST_F(KORAssemblyOnDiskTest, RemoveRefusesLockedAndUsedDocuments) {
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORDocumentRef part = assembly->IsPointingAt()[0];
  EXPECT_EQ(KORDocumentServices::Remove(part), E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("used by"), std::string::npos);
  KORLockDocument(assembly);
  // The argument 1 asks for the pointed documents to go as well, as the removal below shows. It
  // does not override a lock on the document itself.
  EXPECT_EQ(KORDocumentServices::Remove(assembly, 1), E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("locked"), std::string::npos);
  EXPECT_EQ(KORUnLockDocument(assembly), S_OK);
  EXPECT_EQ(KORUnLockDocument(assembly), E_FAIL) << "no unlock without a lock";
  // This time a pointed part is locked and not the assembly, so the removal goes ahead and merely
  // passes over that part.
  KORLockDocument(part);
  EXPECT_EQ(KORDocumentServices::Remove(assembly, 1), S_OK);
  // The locked part stays, the other goes with the assembly.
  EXPECT_EQ(Session().GetDocuments(), std::vector<KORDocumentRef>{part});
  EXPECT_EQ(KORDocumentServices::Remove(assembly), E_FAIL) << "no longer in session";
}

TEST_F(KORAssemblyOnDiskTest, SaveAsMovesTheDocumentAndPointingFilesFollowOnTheirSave) {
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORDocumentRef part = assembly->IsPointingAt()[0];
  std::filesystem::create_directory(_folder / "v2");
  ASSERT_EQ(KORDocumentServices::SaveAs(part, Path("v2/A2.KORPart")), S_OK);
  EXPECT_EQ(part->GetPhysicalPath(), Path("v2/A2.KORPart"));
  // In the file environment the storage name is the path, so both must move together, and the
  // display name follows the new file name.
  EXPECT_EQ(part->GetStorageName(), Path("v2/A2.KORPart"));
  EXPECT_EQ(part->GetDisplayName(), "A2.KORPart");
  ASSERT_EQ(KORDocumentServices::Save(assembly), S_OK);
  // The assembly's file learns of the move only through this save, and the new reference is again
  // relative to the assembly's own folder.
  EXPECT_NE(ReadFile(Path("Asm.KORProduct")).find("reference=\"v2/A2.KORPart\""), std::string::npos);
  KORDocumentRef other = Open(Path("B.KORPart"));
  EXPECT_EQ(KORDocumentServices::SaveAs(part, Path("B.KORPart")), E_FAIL) << "that file is another document";
  // The type is worked out from the extension, and an extension that no type goes by makes the
  // path a wrong argument.
  EXPECT_EQ(KORDocumentServices::SaveAs(part, Path("B.unknown")), E_INVALIDARG);
}

TEST_F(KORAssemblyOnDiskTest, SaveAsAnotherTypeWritesACopy) {
  KORDocumentRef part = Open(Path("A.KORPart"));
  const std::string uuid = part->GetUUID();
  // The target type is named outright here; in the next call it follows from the extension. In
  // both cases the part keeps its own path and identity, as only a save as of the same type moves
  // a document.
  ASSERT_EQ(KORDocumentServices::SaveAs(part, Path("A.stp"), "stp"), S_OK);
  ASSERT_EQ(KORDocumentServices::SaveAs(part, Path("A.cgr")), S_OK);
  EXPECT_EQ(part->GetPhysicalPath(), Path("A.KORPart"));
  EXPECT_EQ(part->GetUUID(), uuid);
  EXPECT_NE(ReadFile(Path("A.stp")).find("type=\"stp\""), std::string::npos);
  KORDocumentRef cgr = Open(Path("A.cgr"));
  ASSERT_TRUE(cgr);
  EXPECT_EQ(cgr->GetType(), "cgr");
  // The copy needs an identity of its own, since two files with one UUID cannot be in session
  // together and the part is still open here.
  EXPECT_NE(cgr->GetUUID(), uuid);
  EXPECT_EQ(cgr->GetRootProduct()->Texts().partNumber, "A");
  KORDocumentRef stp;
  EXPECT_EQ(KORDocumentServices::Open(Path("A.stp"), stp), E_FAIL) << "exchange files are not host documents";
}

TEST_F(KORAssemblyOnDiskTest, NewFromCopiesContentWithANewIdentity) {
  KORDocumentRef source = Open(Path("Asm.KORProduct"));
  const std::string uuid = source->GetUUID();
  // The session is emptied so that the source is not in it and New From has to work from the file.
  FreshSession();
  KORDocumentRef copy;
  ASSERT_EQ(KORFileMenuMethods::NewFrom(Path("Asm.KORProduct"), copy), S_OK);
  EXPECT_NE(copy->GetUUID(), uuid);
  EXPECT_FALSE(copy->IsSaved());
  EXPECT_TRUE(copy->GetPhysicalPath().empty());
  EXPECT_EQ(copy->GetDisplayName(), "Product1");
  EXPECT_EQ(copy->IsPointingAt().size(), 2u) << "the parts are shared with the source";
  // The copy has taken no path from its source, so a plain save has nowhere to write until a save
  // as has given it one.
  EXPECT_EQ(KORDocumentServices::Save(copy), E_FAIL);
  ASSERT_EQ(KORDocumentServices::SaveAs(copy, Path("Copy.KORProduct")), S_OK);
  EXPECT_EQ(KORFileMenuMethods::NewFrom(Path("none.KORProduct"), copy), E_FAIL);

  // A bad pointed file fails the whole New From: the good part read before it stays out of the session.
  FreshSession();
  WriteFile("B.KORPart", "<KORDocument format='1' type='KORPart'");
  EXPECT_EQ(KORFileMenuMethods::NewFrom(Path("Asm.KORProduct"), copy), E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("B.KORPart"), std::string::npos);
  EXPECT_TRUE(Session().GetDocuments().empty());
}

TEST_F(KORAssemblyOnDiskTest, TwoFilesOfOneIdentityNeverShareTheSession) {
  // A copy made by the file system carries the same UUID as its source, so the second open would
  // put two documents of one identity in the session.
  std::filesystem::copy_file(Path("A.KORPart"), Path("CopyOfA.KORPart"));
  Open(Path("A.KORPart"));
  KORDocumentRef copy;
  EXPECT_EQ(KORDocumentServices::Open(Path("CopyOfA.KORPart"), copy), E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("UUID"), std::string::npos);
  EXPECT_EQ(Session().GetDocuments().size(), 1u);
}

TEST_F(KORAssemblyOnDiskTest, FileMenuOpenFillsTheRecentListAndTellsTheDispatcher) {
  KORNotificationRecorder_var recorder = NewRecorder();
  recorder->Listen(KORFileMenuEndOpenDocDispatcher::Get(), "KORFileMenuEndOpenDocNotification");
  // This is a reference to the recorder's own list, so it grows with each notification and can be
  // checked again after later opens.
  std::vector<std::string>& told = recorder->lines;
  KORDocumentRef out;
  ASSERT_EQ(KORFileMenuMethods::Open(Path("A.KORPart"), out), S_OK);
  ASSERT_EQ(KORFileMenuMethods::Open(Path("Asm.KORProduct"), out), S_OK);
  ASSERT_EQ(KORFileMenuMethods::Open(Path("A.KORPart"), out), S_OK);
  EXPECT_EQ(told, (std::vector<std::string>{"KORFileMenuEndOpenDocNotification A.KORPart",
                                            "KORFileMenuEndOpenDocNotification Asm.KORProduct",
                                            "KORFileMenuEndOpenDocNotification A.KORPart"}));
  // Three opens of two files leave two entries, the latest first: opening A again moves it back to
  // the front and does not list it twice.
  EXPECT_EQ(KORMRUManager::GetMRUManager().GetList(),
            (std::vector<std::string>{Path("A.KORPart"), Path("Asm.KORProduct")}));
  EXPECT_EQ(KORFileMenuMethods::Open(Path("none.KORPart"), out), E_FAIL);
  // A failed open sends no notification, so the count stays at three.
  EXPECT_EQ(told.size(), 3u);
}

TEST_F(KORDocumentServicesTest, NewDocumentsGetDefaultNamesPerType) {
  // Each type has its own count. The two parts become Part1 and Part2, while the first drawing is
  // Drawing1, and a new part takes its default name as its part number too. The first part goes on
  // counting because the session holds it after the temporary reference is gone.
  EXPECT_EQ(New("KORPart")->GetDisplayName(), "Part1");
  EXPECT_EQ(New("KORPart")->GetRootProduct()->Texts().partNumber, "Part2");
  EXPECT_EQ(New("KORDrawing")->GetDisplayName(), "Drawing1");
  KORDocumentRef none;
  EXPECT_EQ(KORFileMenuMethods::New("Spreadsheet", none), E_INVALIDARG);
  EXPECT_EQ(KORFileMenuMethods::New("stp", none), E_INVALIDARG);
  // The answer is zero or more for a type that is known, in whatever case it is written, and -1
  // for one that is not.
  EXPECT_GE(KORDocumentServices::IsKnownAsAPersistentType("korpart"), 0);
  EXPECT_EQ(KORDocumentServices::IsKnownAsAPersistentType("stp"), -1);
}

TEST_F(KORDocumentServicesTest, ManualInputLeavesPartNumbersToTheUser) {
  // The environment setting is handed a raw pointer into this string, so the string is declared
  // first and outlives it.
  const std::string folder = Path("settings");
  KORTestEnv settings("KOR_SETTINGS_DIR", folder.c_str());
  // Repositories obtained before the variable was set could still belong to another folder; they
  // are let go so that the write below works on this one.
  KORSettingRepository::ReleaseAll();
  ASSERT_EQ(KORSettingRepository::GetRepository("ProductStructure")->WriteSetting("IdentType", 1), 0);
  EXPECT_EQ(KORPrdSettings::ManualInput(), 1);
  KORDocumentRef manual = New("KORProduct");
  EXPECT_EQ(manual->GetRootProduct()->Texts().partNumber, "");
  // Under manual input only the part number is left empty, and the display name is still given.
  // The document counts as well, which is why the next one is Product2.
  EXPECT_EQ(manual->GetDisplayName(), "Product1");
  ASSERT_EQ(KORSettingRepository::GetRepository("ProductStructure")->WriteSetting("IdentType", 0), 0);
  EXPECT_EQ(KORPrdSettings::ManualInput(), 0);
  EXPECT_EQ(New("KORProduct")->GetRootProduct()->Texts().partNumber, "Product2");
  // Let go once more before the environment setting ends, so that no repository of this test's
  // folder is kept for the tests that follow.
  KORSettingRepository::ReleaseAll();
}

TEST_F(KORDocumentServicesTest, ServicesWithoutSessionFailCleanly) {
  // From here on there is no session. Services that return a result code must answer E_UNEXPECTED,
  // and the two calls that mark an open must answer -1.
  KORSession::End();
  KORDocumentRef out;
  EXPECT_EQ(KORDocumentServices::Open(Path("a.KORPart"), out), E_UNEXPECTED);
  EXPECT_EQ(KORFileMenuMethods::New("KORPart", out), E_UNEXPECTED);
  EXPECT_EQ(KORStartOpen(), -1);
  EXPECT_EQ(KOREndOpen(), -1);
  KORSession::Create();
}

TEST_F(KORDocumentServicesTest, EnvironmentsAndProviders) {
  EXPECT_TRUE(KORDocEnvManager::GetEnvironment("File"));
  EXPECT_FALSE(KORDocEnvManager::GetEnvironment("Holvane"));
  EXPECT_EQ(KORDocEnvManager::Register(std::make_shared<KORDocEnvironment>("Holvane")), S_OK);
  // A name can be registered only once; the second try is refused and must not replace the first.
  EXPECT_EQ(KORDocEnvManager::Register(std::make_shared<KORDocEnvironment>("Holvane")), E_INVALIDARG);
  EXPECT_EQ(KORDocEnvManager::Unregister("File"), E_ACCESSDENIED);
  EXPECT_EQ(KORDocEnvManager::Unregister("Holvane"), S_OK);
  // An unknown extension gives no type and so no usable identifier. The result is an empty one,
  // which the caller has to test for.
  EXPECT_TRUE(KORDocEnvManager::GetEnvironment("File")->CreateIdentifier(Path("x.unknown")).IsEmpty());

  KORDocumentRef drawing = New("KORDrawing");
  EXPECT_EQ(drawing->GetDocEnvironment(), "File");
  KORBaseUnknown_var icons;
  // Attach takes over the reference that comes with the new object and adds none, so the count
  // starts at 1 and the checks below can be exact.
  icons.Attach(new KORBaseUnknown());
  EXPECT_EQ(drawing->AddProvider("KORIDftVantorelProvider", icons), S_OK);
  EXPECT_EQ(drawing->AddProvider("KORIDftVantorelProvider", icons), S_FALSE) << "once per interface";
  EXPECT_EQ(drawing->AddProvider("KORIDftVantorelProvider", nullptr), E_INVALIDARG);
  EXPECT_EQ(drawing->GetProviders("KORIDftVantorelProvider").size(), 1u);
  EXPECT_TRUE(drawing->GetProviders("KORIPrdNodeShortHelpProvider").empty());
  // One reference is held here and one by the list. The second AddProvider answered S_FALSE and
  // must not have taken another.
  EXPECT_EQ(icons->GetRefCount(), 2u) << "the list holds the provider";
  EXPECT_EQ(drawing->RemoveProvider("KORIDftVantorelProvider", icons), S_OK);
  EXPECT_EQ(icons->GetRefCount(), 1u);

  // The same list through the component model, as modules reach it.
  KORIProviders_var providers(drawing->GetObject());
  ASSERT_TRUE(providers);
  ASSERT_EQ(providers->AddProvider("KORIPrdNodeShortHelpProvider", icons.get()), S_OK);
  // Added through the interface and seen on the document itself, which shows that both ways work
  // on one list.
  EXPECT_EQ(drawing->GetProviders("KORIPrdNodeShortHelpProvider").size(), 1u);
  EXPECT_EQ(providers->GetProviders("KORIPrdNodeShortHelpProvider").Size(), 1);
  EXPECT_EQ(providers->RemoveProvider("KORIPrdNodeShortHelpProvider", icons.get()), S_OK);
  EXPECT_EQ(providers->AddProvider("KORIPrdNodeShortHelpProvider", nullptr), E_INVALIDARG);
}

// Writes its name into the caller's log together with the number of documents in session at that
// moment. It keeps a mere reference to the log, so the log must outlive it. Remove reads the
// current session through its pointer, so it has to be called while that session can still be
// reached.
class RecordingLifeCycle : public KORSessionLifeCycleObject {
 public:
  explicit RecordingLifeCycle(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name)) {}
  void Remove() override {
    _log.push_back(_name + " removed with " + std::to_string(KORSession::GetPtrSession()->GetDocuments().size()) +
                   " documents");
  }

 private:
  std::vector<std::string>& _log;
  std::string _name;
};

TEST_F(KORDocumentServicesTest, SessionEndRemovesLifeCycleObjectsThenDocuments) {
  std::vector<std::string> log;
  New("KORPart");
  New("KORProduct");
  auto first = std::make_shared<RecordingLifeCycle>(log, "first");
  Session().AddLifeCycleObject(first);
  Session().AddLifeCycleObject(first);  // held once
  Session().AddLifeCycleObject(std::make_shared<RecordingLifeCycle>(log, "second"));
  // Taken out again before the session ends, so its name must not turn up in the log.
  auto gone = std::make_shared<RecordingLifeCycle>(log, "gone");
  Session().AddLifeCycleObject(gone);
  EXPECT_EQ(Session().RemoveLifeCycleObject(gone), S_OK);
  KORBaseUnknown_var engines;
  engines.Attach(new KORBaseUnknown());
  Session().SetEngineManager(engines);
  EXPECT_TRUE(Session().GetEngineManager() == engines);
  KORNotificationRecorder_var recorder = NewRecorder();
  recorder->Listen(KORSession::GetPtrSession(), "KORCloseDocTransactionNotification");
  KORSession::End();
  // The recorder's lines are added after the log, so their place in the joined list proves nothing
  // about time. It is the text "with 2 documents" that shows the life cycle objects were removed
  // while both documents were still there.
  log.insert(log.end(), recorder->lines.begin(), recorder->lines.end());
  // The life cycle objects go in the order they were added, and the second adding of "first" gives
  // no second line. The documents close the other way round, the last one made first.
  EXPECT_EQ(log, (std::vector<std::string>{"first removed with 2 documents", "second removed with 2 documents",
                                           "KORCloseDocTransactionNotification Product1",
                                           "KORCloseDocTransactionNotification Part1"}));
  EXPECT_EQ(KORSession::GetPtrSession(), nullptr);
  // The one left is the test's own handle.
  EXPECT_EQ(engines->GetRefCount(), 1u) << "the session let the engine manager go";
  EXPECT_EQ(recorder->CountCallbacks(), 0);
  KORSession::Create();
}

}  // namespace

namespace {

class KORPropertyServicesTest : public KORDocumentsFixture {};

TEST_F(KORPropertyServicesTest, DocumentPropertiesAndParametersByName) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  // The part comes fresh from a save, so the modified state checked next is the work of this call.
  EXPECT_EQ(KOROmbDocPropertyServices::SetDocProperty(part, "Projet", "Été"), S_OK);
  EXPECT_TRUE(part->IsModified());
  EXPECT_EQ(KOROmbDocPropertyServices::SetDocProperty(part, "", "x"), E_INVALIDARG);
  // A null document is told apart from an empty name by its code, so a caller can see which
  // argument was wrong.
  EXPECT_EQ(KOROmbDocPropertyServices::SetDocProperty(nullptr, "Projet", "x"), E_POINTER);
  std::string value;
  ASSERT_EQ(KOROmbDocPropertyServices::GetDocProperty(part, "Projet", value), S_OK);
  EXPECT_EQ(value, "Été");
  EXPECT_EQ(KOROmbDocPropertyServices::RemoveDocProperty(part, "Projet"), S_OK);
  EXPECT_EQ(KOROmbDocPropertyServices::GetDocProperty(part, "Projet", value), E_FAIL);

  KORParameterList& parameters = part->GetRootProduct()->UserProperties();
  // The three differ in their flags: one is ordinary, one not visible and one visible but
  // read-only. The checks below need all three combinations.
  ASSERT_EQ(parameters.Add({"Visible", "String", "1", true, false, ""}), S_OK);
  ASSERT_EQ(parameters.Add({"Hidden", "String", "2", false, false, ""}), S_OK);
  ASSERT_EQ(parameters.Add({"Locked", "String", "3", true, true, ""}), S_OK);
  std::vector<KORParameter> shown;
  KORParmDictionary::VisibleParms(parameters, shown);
  // Being read-only does not hide a parameter, so Visible and Locked are listed in their order and
  // Hidden is passed over.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].name, "Locked");
  // With false as the last argument all the parameters are given. The same vector is used again
  // and ends at 3 and not at 5, so the call replaces what it held.
  KORParmDictionary::VisibleParms(parameters, shown, false);
  EXPECT_EQ(shown.size(), 3u);
  KORParameter found;
  ASSERT_EQ(KORParmDictionary::FindParm(parameters, "Hidden", found), S_OK);
  EXPECT_EQ(found.value, "2");
  EXPECT_EQ(KORParmDictionary::FindParm(parameters, "None", found), E_FAIL);
  // Three outcomes: a read-only parameter is refused, setting the value it already has gives
  // S_FALSE, and only a real change gives S_OK.
  EXPECT_EQ(KORParmDictionary::Valuate(parameters, "Locked", "9"), E_ACCESSDENIED);
  EXPECT_EQ(KORParmDictionary::Valuate(parameters, "Visible", "1"), S_FALSE);
  EXPECT_EQ(KORParmDictionary::Valuate(parameters, "Visible", "5"), S_OK);
  // Positions count from 1, so At(1) is Visible, and position 4 lies past the three parameters and
  // gives null.
  EXPECT_EQ(parameters.At(1)->value, "5");
  EXPECT_EQ(parameters.At(4), nullptr);
}

}  // namespace

namespace {

class KORDrawingTextLinkTest : public KORDocumentsFixture {};

// As the map-text-value command leaves a drawing: a parameter known by its alias, a text showing it.
TEST_F(KORDrawingTextLinkTest, LinkedTextShowsItsParameterAcrossASave) {
  KORDocumentRef drawing = New("KORDrawing");
  KORParameterList& parameters = drawing->Parameters();
  // The name is left empty and the alias given. The host makes the name from the type and the
  // position, here String.1, and leaves the alias as it is.
  ASSERT_EQ(parameters.Add({"", "String", "ECROU-M8", true, false, "Part Number"}), S_OK);
  ASSERT_EQ(parameters.Add({"", "String", "x", true, false, ""}), S_OK);
  EXPECT_EQ(parameters.At(1)->name, "String.1") << "the host names a parameter made without a name";
  EXPECT_EQ(parameters.At(2)->name, "String.2");
  KORParameter found;
  // A name in back quotes is looked up among the aliases, which may hold blanks, and what is found
  // carries the parameter's real name.
  ASSERT_EQ(KORParmDictionary::FindParm(parameters, "`Part Number`", found), S_OK);
  EXPECT_EQ(found.name, "String.1");

  KORDrawingSheetRef sheet;
  KORDrawingViewRef view;
  KORDrawingTextRef text;
  ASSERT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);
  ASSERT_EQ(sheet->AddView("Background", view), S_OK);
  ASSERT_EQ(view->AddText("Text.1", "old content", text), S_OK);
  // The text's own string is emptied, so anything shown below can only come from the link, and the
  // dangling link further down has nothing to show.
  text->SetString("");
  text->SetLinkedParameter("`Part Number`");
  EXPECT_EQ(text->GetDisplayedString(parameters), "ECROU-M8");
  ASSERT_EQ(KORParmDictionary::Valuate(parameters, "`Part Number`", "ECROU-M10"), S_OK);
  // Nobody touched the text after the parameter changed: the string is looked up in the list at
  // each call and no copy of the value is kept.
  EXPECT_EQ(text->GetDisplayedString(parameters), "ECROU-M10");
  text->SetLinkedParameter("`No Such`");
  EXPECT_EQ(text->GetDisplayedString(parameters), "") << "a dangling link shows the text's own string";
  // The good link is put back before the save, as the last check needs it in the file.
  text->SetLinkedParameter("`Part Number`");

  ASSERT_EQ(KORDocumentServices::SaveAs(drawing, Path("Plan.KORDrawing")), S_OK);
  FreshSession();
  KORDocumentRef read = Open(Path("Plan.KORDrawing"));
  EXPECT_EQ(read->Parameters().At(1)->alias, "Part Number");
  // The link is resolved against the parameters read from the file, so it works only if the alias
  // was saved with its parameter.
  EXPECT_EQ(read->GetDrawing()->AllTexts()[0]->GetDisplayedString(read->Parameters()), "ECROU-M10");
}

}  // namespace

// Saving a list as one batch: all the documents' files together, or, when one is refused, none of them.
TEST_F(KORAssemblyOnDiskTest, ASaveOfSeveralDocumentsWritesAllOrNone) {
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORDocumentRef a = assembly->GetRootProduct()->GetChildren()[0]->GetReferenceDocument();
  KORDocumentRef b = assembly->GetRootProduct()->GetChildren()[1]->GetReferenceDocument();
  ASSERT_TRUE(a && b);
  // Both parts are changed, so each has something to save and an unchanged file means that its
  // save did not happen.
  ASSERT_EQ(a->GetRootProduct()->SetPartNumber("A2"), S_OK);
  ASSERT_EQ(b->GetRootProduct()->SetPartNumber("B2"), S_OK);
  const std::string oldA = ReadFile(Path("A.KORPart"));
  const std::string oldB = ReadFile(Path("B.KORPart"));

  b->SetReadOnly(1);
  // The document that can be saved comes first and the refused one after it, so the refusal has to
  // be found before the first file is replaced.
  EXPECT_EQ(KORDocumentServices::SaveAll({a, b}), E_ACCESSDENIED);
  EXPECT_EQ(ReadFile(Path("A.KORPart")), oldA) << "a refused document keeps the others' files as they were";
  EXPECT_EQ(ReadFile(Path("B.KORPart")), oldB);
  EXPECT_TRUE(a->IsDirty()) << "a document stays modified when its save did not happen";

  b->SetReadOnly(0);
  // One document may be listed twice without making the batch fail.
  EXPECT_EQ(KORDocumentServices::SaveAll({a, b, a}), S_OK) << KORDocumentServices::GetLastError();
  EXPECT_FALSE(a->IsDirty());
  EXPECT_FALSE(b->IsDirty());
  a->SetSaveFlag(0);
  b->SetSaveFlag(0);
  EXPECT_EQ(KORDocumentServices::SaveAll({a, b}), S_FALSE) << "documents not to be saved are left out";
  // The documents are read again from disk, since those in memory would show the new part numbers
  // whether or not the files had been written.
  FreshSession();
  EXPECT_EQ(Open(Path("A.KORPart"))->GetRootProduct()->Texts().partNumber, "A2");
  EXPECT_EQ(Open(Path("B.KORPart"))->GetRootProduct()->Texts().partNumber, "B2");
  // A temporary is known here by a leading dot. The folder's entries have names of at least one
  // character, so taking the first is allowed.
  for (const auto& entry : std::filesystem::directory_iterator(_folder))
    EXPECT_NE(entry.path().filename().string().front(), '.') << "no temporary stays: " << entry.path();
}

TEST_F(KORAssemblyOnDiskTest, ASaveAsOfSeveralDocumentsMovesThemAndRefusesOneFileForTwo) {
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORDocumentRef a = assembly->GetRootProduct()->GetChildren()[0]->GetReferenceDocument();
  KORDocumentRef b = assembly->GetRootProduct()->GetChildren()[1]->GetReferenceDocument();
  std::filesystem::create_directories(Path("v2"));
  // Both documents ask for the same file, where the second would overwrite the first. The batch is
  // refused before anything is written, so the file must not exist.
  EXPECT_EQ(KORDocumentServices::SaveAll({a, b}, {Path("v2/X.KORPart"), Path("v2/X.KORPart")}), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(Path("v2/X.KORPart")));
  // When paths are given there must be one for each document, matched by position; two documents
  // with one path are a wrong argument.
  EXPECT_EQ(KORDocumentServices::SaveAll({a, b}, {Path("v2/A.KORPart")}), E_INVALIDARG);
  ASSERT_EQ(KORDocumentServices::SaveAll({a, b}, {Path("v2/A.KORPart"), Path("v2/B.KORPart")}), S_OK)
      << KORDocumentServices::GetLastError();
  EXPECT_EQ(a->GetPhysicalPath(), Path("v2/A.KORPart"));
  EXPECT_EQ(b->GetPhysicalPath(), Path("v2/B.KORPart"));

  EXPECT_EQ(KORDocumentServices::SaveAll({a}, {Path("v2/A.KORProduct")}), E_INVALIDARG)
      << "a part written under a product's name would open as a product";
  EXPECT_FALSE(std::filesystem::exists(Path("v2/A.KORProduct")));
  ASSERT_EQ(a->GetRootProduct()->SetPartNumber("A3"), S_OK);
  // Saving in place and saving under a new path are mixed in one batch, so b moves to the new file
  // while a keeps its own.
  ASSERT_EQ(KORDocumentServices::SaveAll({a, b}, {"", Path("v3.KORPart")}), S_OK)
      << "an empty path saves its document in place: " << KORDocumentServices::GetLastError();
  EXPECT_EQ(a->GetPhysicalPath(), Path("v2/A.KORPart"));
  EXPECT_FALSE(a->IsDirty());
  EXPECT_EQ(b->GetPhysicalPath(), Path("v3.KORPart"));
  FreshSession();
  EXPECT_EQ(Open(Path("v2/A.KORPart"))->GetRootProduct()->Texts().partNumber, "A3");
}

// File names up to the file system's longest are saved: the temporary beside them has a short name of its own.
TEST_F(KORDocumentServicesTest, ADocumentOfTheLongestFileNameIsSavedAndSavedAgain) {
  // The extension ".KORPart" takes eight characters, so the names are 237 and 247 letters long
  // before it. A name of 255 bytes is the usual limit of a file system, and a temporary named by
  // adding to it could not be created.
  for (std::size_t length : {245u, 255u}) {
    const std::string name = std::string(length - 8, 'p') + ".KORPart";
    KORDocumentRef part = New("KORPart");
    ASSERT_EQ(KORDocumentServices::SaveAs(part, Path(name)), S_OK) << KORDocumentServices::GetLastError();
    ASSERT_EQ(part->GetRootProduct()->SetPartNumber("Long"), S_OK);
    // The second save replaces a file that already exists under the long name, where the save as
    // before it had created a new one.
    ASSERT_EQ(KORDocumentServices::Save(part), S_OK) << KORDocumentServices::GetLastError();
    EXPECT_NE(ReadFile(Path(name)).find("partNumber=\"Long\""), std::string::npos);
  }
}
