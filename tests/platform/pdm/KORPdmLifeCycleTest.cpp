// The life cycle: state changes with their vault and work-folder copies, and refusals that change nothing.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "KORPdmTestInstallation.h"

namespace C = KORPdmDefaultClass;
namespace fs = std::filesystem;

namespace {

// Fixture for the tests below: a designer's session and one new part, bolt, with its file in the
// work folder. The members are initialised in the order they are declared, after those of the base
// class, which supplies pdm and session. Create uses store and work, so bolt must stay below both.
class KORPdmLifeCycleTest : public KORPdmDesignerTest {
 protected:
  KORPdmObjectStore store = session.ObjectStore();
  KORPdmLifeCycle life = session.LifeCycle();
  std::string work = pdm.WorkFile("bolt.KORPart", "version 1");
  KORPdmObjectRef bolt = Create();

  KORPdmObjectRef Create() {
    KORPdmObjectRef ref;
    auto status = store.CreateObject(C::Part, KORPdmDocumentRecord(work), ref);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The same holds for Info below.
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref;
  }
  KORPdmObjectInfo Info(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    auto status = store.RetrieveObject(ref, info);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return info;
  }
  // A failing ASSERT returns from Ok and marks the test as failed, but the test body that called
  // Ok goes on with its next step.
  void Ok(const KORPdmStatus& status) { ASSERT_TRUE(status.IsOk()) << status.Message(); }
  // Looks at the owner's write bit and does not try to write, since a process running as root
  // could write to the file in either case.
  static bool ReadOnly(const std::string& path) {
    return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
  }
  // A check in leaves the work file read-only, so the write bit is added before the content is
  // replaced. Adding it to a file that has it already does no harm.
  void Write(const std::string& content) {
    fs::permissions(work, fs::perms::owner_write, fs::perm_options::add);
    std::ofstream(work, std::ios::binary | std::ios::trunc) << content;
  }
};

}  // namespace

TEST_F(KORPdmLifeCycleTest, CheckInCopiesIntoTheVaultAndCheckOutBringsItBackWritable) {
  Ok(life.IsOperationAllowed(bolt, "REGISTRATION"));
  Ok(life.IsOperationAllowed(bolt, "CHECKIN"));
  Ok(life.CheckIn(bolt));
  KORPdmObjectInfo in = Info(bolt);
  EXPECT_EQ(in.state, KORPdmState::CheckedIn);
  ASSERT_FALSE(in.vaultFile.empty());
  EXPECT_EQ(KORPdmTestInstallation::Read(in.vaultFile), "version 1");
  EXPECT_TRUE(ReadOnly(work));
  EXPECT_TRUE(ReadOnly(in.vaultFile));

  // With the work file gone, the content read after the check out can come from the vault alone.
  fs::remove(work);
  Ok(life.CheckOut(bolt));
  KORPdmObjectInfo out = Info(bolt);
  EXPECT_EQ(out.state, KORPdmState::CheckedOut);
  EXPECT_EQ(out.checkedOutBy, "designer");
  EXPECT_GT(out.checkedOutAt, 0);
  EXPECT_EQ(KORPdmTestInstallation::Read(work), "version 1");
  EXPECT_FALSE(ReadOnly(work));

  Write("version 2");
  Ok(life.CheckIn(bolt));
  // A check in stores its copy under a new path instead of overwriting the old one. The path kept
  // in the variable in must therefore no longer exist, while the new one holds version 2.
  KORPdmObjectInfo again = Info(bolt);
  EXPECT_EQ(KORPdmTestInstallation::Read(again.vaultFile), "version 2");
  EXPECT_FALSE(fs::exists(in.vaultFile)) << "the replaced vault copy is removed";
  EXPECT_TRUE(again.checkedOutBy.empty());
}

TEST_F(KORPdmLifeCycleTest, RefusedOperationsLeaveDatabaseVaultAndWorkFolderUnchanged) {
  // The other user logs in before the first snapshot is taken, so whatever his login changes
  // cannot be mistaken for the effect of a refused operation.
  KORPdmLifeCycle others = pdm.Login("other", "pw3").LifeCycle();
  KORPdmObjectRef ignored;
  struct Step {
    const char* what;
    std::function<KORPdmStatus()> run;
  };
  // Runs the steps of one phase against a single snapshot taken before them. The operations come
  // as functions so that they run here, after the snapshot, and not while the list is built. A
  // step that changes something is named in the failure.
  auto refusedIn = [&](const char* phase, std::vector<Step> steps) {
    std::string before = pdm.Snapshot();
    for (auto& step : steps) {
      auto status = step.run();
      EXPECT_FALSE(status.IsOk()) << phase << ": " << step.what;
      EXPECT_EQ(pdm.Snapshot(), before) << phase << ": " << step.what;
    }
  };
  refusedIn("new", {{"check out", [&] { return life.CheckOut(bolt); }},
                    {"approve", [&] { return life.Approve(bolt); }},
                    {"new release", [&] { return life.NewRelease(bolt, ignored); }},
                    {"undo check out", [&] { return life.UndoCheckOut(bolt); }}});
  Ok(life.CheckIn(bolt));
  refusedIn("checked in", {{"check in", [&] { return life.CheckIn(bolt); }},
                           {"new release", [&] { return life.NewRelease(bolt, ignored); }},
                           {"undo check out", [&] { return life.UndoCheckOut(bolt); }}});
  Ok(life.CheckOut(bolt));
  // The work file now differs from the vault copy. If the other user's undo restored the file
  // before noticing that the check out is not his, the snapshot would differ.
  Write("changed by designer");
  refusedIn("checked out", {{"check out again", [&] { return life.CheckOut(bolt); }},
                            {"check in by another user", [&] { return others.CheckIn(bolt); }},
                            {"undo by another user", [&] { return others.UndoCheckOut(bolt); }},
                            {"approve", [&] { return life.Approve(bolt); }}});
  Ok(life.CheckIn(bolt));
  Ok(life.Approve(bolt));
  // The values are valid and could be set on a changeable object, so it is the released state that
  // refuses them.
  KORPdmRecord values;
  ASSERT_TRUE(values.SetValue("RQX_PART_NUMBER", KORPdmValue("changed")).IsOk());
  refusedIn("released", {{"modify in place", [&] { return store.SetAttributes(bolt, values); }},
                         {"delete", [&] { return store.DeleteObject(bolt, false); }},
                         {"check out", [&] { return life.CheckOut(bolt); }},
                         {"check in", [&] { return life.CheckIn(bolt); }}});
}

TEST_F(KORPdmLifeCycleTest, CheckInNeedsTheWorkFileAndCheckOutTheRight) {
  fs::remove(work);
  std::string before = pdm.Snapshot();
  EXPECT_FALSE(life.CheckIn(bolt).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
  // Writes the same file back, after which the check in succeeds: the missing file was the one
  // obstacle, and the refused attempt left the object new.
  pdm.WorkFile("bolt.KORPart", "version 1");
  Ok(life.CheckIn(bolt));
  // The right is stored for a user and an operation together. Withdrawing it must stop the
  // operation itself and make IsOperationAllowed say the same, since callers ask that before they
  // act.
  Ok(session.Database().SetOperationRight("designer", "CHECKOUT", false));
  before = pdm.Snapshot();
  auto refused = life.CheckOut(bolt);
  EXPECT_FALSE(refused.IsOk());
  EXPECT_NE(refused.Message().find("right"), std::string::npos) << refused.Message();
  EXPECT_FALSE(life.IsOperationAllowed(bolt, "CHECKOUT").IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
  Ok(session.Database().SetOperationRight("designer", "CHECKOUT", true));
  Ok(life.IsOperationAllowed(bolt, "CHECKOUT"));
  // An operation name that does not exist gives NotFound, while a known operation that the state
  // forbids gives Failure. The check two lines below uses this difference: Failure for
  // UNDOCHECKOUT shows that the name was recognised in capitals.
  EXPECT_EQ(life.IsOperationAllowed(bolt, "NO_SUCH_OPERATION").Code(), KORPdmStatusCode::NotFound);
  EXPECT_FALSE(life.IsOperationAllowed(bolt, "REGISTRATION").IsOk()) << "only a new object is registered";
  EXPECT_EQ(life.IsOperationAllowed(bolt, "UNDOCHECKOUT").Code(), KORPdmStatusCode::Failure)
      << "the same operation as UndoCheckOut, refused on a checked-in object";
}

TEST_F(KORPdmLifeCycleTest, SaveIsAllowedOnlyWhileTheFileMayChange) {
  // The answer follows the state: yes for a new object, no once checked in, yes again while
  // checked out, no without the right, and no when released.
  Ok(life.IsOperationAllowed(bolt, "SAVE"));
  Ok(life.CheckIn(bolt));
  EXPECT_FALSE(life.IsOperationAllowed(bolt, "SAVE").IsOk()) << "checked in";
  Ok(life.CheckOut(bolt));
  Ok(life.IsOperationAllowed(bolt, "SAVE"));
  Ok(session.Database().SetOperationRight("designer", "SAVE", false));
  EXPECT_FALSE(life.IsOperationAllowed(bolt, "SAVE").IsOk()) << "without the right";
  // The right is given back before the object is released, so that the last refusal comes from the
  // state and not from the missing right.
  Ok(session.Database().SetOperationRight("designer", "SAVE", true));
  Ok(life.CheckIn(bolt));
  Ok(life.Approve(bolt));
  EXPECT_FALSE(life.IsOperationAllowed(bolt, "SAVE").IsOk()) << "released";
}

TEST_F(KORPdmLifeCycleTest, NewReleaseMakesTheNextRevisionAndItsReleaseObsoletesTheOneBefore) {
  KORPdmObjectStore admin = pdm.Login("admin", "secret").ObjectStore();
  KORPdmObjectRef nut;
  Ok(store.CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile("nut.KORPart", "n")), nut));
  int32_t link = 0;
  // The link is made while bolt is still new, before the check in and approval below put its state
  // beyond change. It is the one link that the new revision must start with.
  Ok(store.CreateLink(bolt, {nut, "RQX_KOR_DESIGN_LNK", 1, {}}, link));
  Ok(life.CheckIn(bolt));
  Ok(life.Approve(bolt));
  KORPdmObjectRef b;
  // The new revision comes out already checked out to the user who made it, and the work file is
  // writable again, so no separate check out is needed.
  Ok(life.NewRelease(bolt, b));
  KORPdmObjectInfo first = Info(bolt), second = Info(b);
  EXPECT_EQ(second.revision, "B");
  EXPECT_EQ(second.state, KORPdmState::CheckedOut);
  EXPECT_EQ(second.checkedOutBy, "designer");
  // Two relations tie the revisions together: previousId names the revision this one was made
  // from, and familyId is shared by both. The latest mark moves to the new revision, which leaves
  // underOperation at 0 on the old one.
  EXPECT_EQ(second.previousId, bolt.objectId);
  EXPECT_EQ(second.familyId, first.familyId);
  EXPECT_TRUE(second.IsLatest());
  EXPECT_FALSE(first.IsLatest());
  EXPECT_EQ(first.underOperation, 0);
  EXPECT_FALSE(ReadOnly(work));
  std::vector<KORPdmLink> links;
  Ok(store.GetLinks(b, {}, links));
  ASSERT_EQ(links.size(), 1u) << "the new revision starts with the links of the one before";

  // The find now answers the new revision.
  KORPdmRecordList list;
  Ok(list.AddHeader("FILE_NAME", 257, KORPdmType::Text));
  // Both revisions carry the same file name, so the search has two candidates and must choose the
  // latest.
  Ok(list.SetValueAsString(0, "FILE_NAME", work));
  KORPdmObjectRef found;
  Ok(store.FindObject(list, found));
  EXPECT_EQ(found, b);
  std::vector<KORPdmObjectRef> revisions;
  Ok(store.AllRevisions(bolt, revisions));
  // The revisions are answered from the oldest to the newest, and may be asked for with an older
  // one: bolt gives both itself and B.
  EXPECT_EQ(revisions, (std::vector<KORPdmObjectRef>{bolt, b}));
  Ok(store.LastRevision(bolt, found));
  EXPECT_EQ(found, b);

  std::string before = pdm.Snapshot();
  // Tried through the administrator's store, so the refusal is not a matter of the designer's
  // rights. B refers to bolt by its previousId, which would otherwise lead nowhere.
  EXPECT_FALSE(admin.DeleteObject(bolt, false).IsOk()) << "a revision others were made from stays";
  EXPECT_EQ(pdm.Snapshot(), before);

  // The earlier revision stays released while B is being worked on and becomes obsolete when B is
  // approved. Each revision keeps a vault file of its own, so the old content can still be read.
  Write("revision B");
  Ok(life.CheckIn(b));
  Ok(life.Approve(b));
  EXPECT_EQ(Info(bolt).state, KORPdmState::Obsolete);
  EXPECT_EQ(Info(b).state, KORPdmState::Released);
  EXPECT_EQ(KORPdmTestInstallation::Read(Info(b).vaultFile), "revision B");
  EXPECT_EQ(KORPdmTestInstallation::Read(Info(bolt).vaultFile), "version 1");
}

TEST_F(KORPdmLifeCycleTest, UndoCheckOutPutsTheVaultFileBackAndRemovesANeverCheckedInNewRevision) {
  Ok(life.CheckIn(bolt));
  Ok(life.CheckOut(bolt));
  Write("unwanted change");
  Ok(life.UndoCheckOut(bolt));
  EXPECT_EQ(Info(bolt).state, KORPdmState::CheckedIn);
  EXPECT_EQ(KORPdmTestInstallation::Read(work), "version 1");
  EXPECT_TRUE(ReadOnly(work));

  Ok(life.Approve(bolt));
  KORPdmObjectRef b;
  Ok(life.NewRelease(bolt, b));
  Write("unwanted revision");
  // B was never checked in and has no earlier state to return to, so undoing its check out removes
  // the object itself.
  Ok(life.UndoCheckOut(b));
  KORPdmObjectInfo gone;
  EXPECT_EQ(store.RetrieveObject(b, gone).Code(), KORPdmStatusCode::NotFound);
  KORPdmObjectInfo first = Info(bolt);
  EXPECT_TRUE(first.IsLatest());
  // The mark that the new release took from bolt is given back. Without it the family would have
  // no latest revision and nothing to make a further release from.
  EXPECT_EQ(first.underOperation, KORPdmLatestRevisionMark);
  EXPECT_EQ(first.state, KORPdmState::Released);
  // With B gone, the work file is restored from the vault copy of the first revision, which
  // replaces the text written for B.
  EXPECT_EQ(KORPdmTestInstallation::Read(work), "version 1");
  KORPdmObjectRef again;
  Ok(life.NewRelease(bolt, again));
  // The removed revision does not use up its letter: the next release is B again and not C.
  EXPECT_EQ(Info(again).revision, "B");
}

TEST_F(KORPdmLifeCycleTest, UndoCheckOutGivesBackTheAttributesTheCheckOutChanged) {
  auto description = [&] {
    KORPdmRecord record;
    EXPECT_TRUE(store.GetAttributes(bolt, {"RQX_DESCRIPTION"}, record).IsOk());
    return record.GetValue("RQX_DESCRIPTION").AsString();
  };
  KORPdmRecord changes;
  Ok(changes.SetValue("RQX_DESCRIPTION", KORPdmValue(std::string("changed while checked out"))));
  Ok(life.CheckIn(bolt));
  // Read after the check in and before the check out, because the values at the moment of the
  // check out are the ones an undo must bring back.
  const std::string before = description();
  Ok(life.CheckOut(bolt));
  Ok(store.SetAttributes(bolt, changes));
  ASSERT_EQ(description(), "changed while checked out");
  Ok(life.UndoCheckOut(bolt));
  EXPECT_EQ(description(), before);
  // A check in keeps what the check out changed, and a later undo has nothing older to give back.
  Ok(life.CheckOut(bolt));
  Ok(store.SetAttributes(bolt, changes));
  Write("version 2");
  Ok(life.CheckIn(bolt));
  // This second check out starts from the description that the last check in kept. Its undo goes
  // back to that value and not to the one from before the first check out.
  Ok(life.CheckOut(bolt));
  Ok(life.UndoCheckOut(bolt));
  EXPECT_EQ(description(), "changed while checked out");
}

TEST_F(KORPdmLifeCycleTest, GroupUndoCheckOutIsAllOrNothing) {
  std::string nutFile = pdm.WorkFile("nut.KORPart", "nut 1");
  KORPdmObjectRef nut;
  Ok(store.CreateObject(C::Part, KORPdmDocumentRecord(nutFile), nut));
  Ok(life.CheckIn(bolt));
  Ok(life.CheckIn(nut));
  Ok(life.CheckOut(bolt));
  Write("bolt changed");
  // The nut is still checked in: the group is refused and the bolt keeps its check out and its work file.
  const std::string before = pdm.Snapshot();
  // Bolt comes first in the list and could be undone on its own. An implementation that worked
  // through the list without checking the whole group would have restored bolt's file before it
  // met the nut.
  EXPECT_FALSE(life.GroupUndoCheckOut({bolt, nut}).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);

  Ok(life.CheckOut(nut));
  fs::permissions(nutFile, fs::perms::owner_write, fs::perm_options::add);
  KORTestWriteFile(nutFile, "nut changed");
  // Both objects are now checked out, so the group would succeed. The injected status makes it
  // fail although the states allow it, which tests that nothing is left half done.
  pdm.Client().Faults().FailWithStatus("UndoCheckOut", 1);
  const std::string failed = pdm.Snapshot();
  EXPECT_FALSE(life.GroupUndoCheckOut({bolt, nut}).IsOk());
  EXPECT_EQ(pdm.Snapshot(), failed) << "an injected failure changes nothing either";
  pdm.Client().Faults().ClearAll();

  // Bolt is named twice. A second undo of an object that is already checked in is refused, as the
  // tests above show, so a repeated entry must be treated as one.
  Ok(life.GroupUndoCheckOut({bolt, nut, bolt}));
  EXPECT_EQ(Info(bolt).state, KORPdmState::CheckedIn);
  EXPECT_EQ(Info(nut).state, KORPdmState::CheckedIn);
  EXPECT_EQ(KORPdmTestInstallation::Read(work), "version 1");
  EXPECT_EQ(KORPdmTestInstallation::Read(nutFile), "nut 1");
  EXPECT_TRUE(ReadOnly(nutFile));
}

TEST_F(KORPdmLifeCycleTest, CopyFromTheVaultCopiesCheckedInFilesAndUsesNewOnesWhereTheyLie) {
  std::string path;
  // A new object has no vault copy yet, so the path of its work file is answered and the requested
  // folder is not even created.
  Ok(life.CopyFromVault(bolt, pdm.Path("elsewhere"), path));
  EXPECT_EQ(path, work) << "a new object's file is used where it lies";
  EXPECT_FALSE(fs::exists(pdm.Path("elsewhere")));

  Ok(life.CheckIn(bolt));
  Ok(life.CopyFromVault(bolt, pdm.Path("copies"), path));
  EXPECT_EQ(path, pdm.Path("copies") + "/bolt.KORPart");
  EXPECT_EQ(KORPdmTestInstallation::Read(path), "version 1");
  EXPECT_TRUE(ReadOnly(path));
  // The first copy is read-only, so writing over it in the ordinary way could fail. Asking again
  // for the same target must still work.
  EXPECT_TRUE(life.CopyFromVault(bolt, pdm.Path("copies"), path).IsOk()) << "a read-only copy is replaced";

  // A vault file that has gone fails the copy and leaves the target alone.
  fs::remove(Info(bolt).vaultFile);
  std::string before = pdm.Snapshot();
  // The output path starts with a recognisable text, so the test can see that a failed copy does
  // not assign to it.
  std::string stale = "untouched";
  auto status = life.CopyFromVault(bolt, pdm.Path("other-copies"), stale);
  EXPECT_EQ(status.Code(), KORPdmStatusCode::Failure);
  EXPECT_NE(status.Message().find("vault file"), std::string::npos) << status.Message();
  EXPECT_EQ(stale, "untouched");
  EXPECT_FALSE(fs::exists(pdm.Path("other-copies") + "/bolt.KORPart"));
  // A check out depends on the same vault file, so it fails as well and must leave the object
  // checked in.
  EXPECT_FALSE(life.CheckOut(bolt).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
}

TEST(KORPdmNextRevision, CountsOnInLettersOrDigits) {
  // The last letter or digit is counted up and carries to the left: Z becomes AA, AZ becomes BA.
  // Digits keep their width, so 09 becomes 10, until a carry needs one more place, as from 99 to
  // 100. A mix such as v1 fits neither scheme and gets ".1" appended.
  const std::pair<const char*, const char*> cases[] = {{"A", "B"}, {"Z", "AA"}, {"AZ", "BA"}, {"09", "10"},
                                                       {"99", "100"}, {"", "A"}, {"v1", "v1.1"}};
  for (const auto& [given, next] : cases) EXPECT_EQ(KORPdmNextRevision(given), next) << given;
}

TEST_F(KORPdmLifeCycleTest, TwoClientsOnTheSameDatabaseSeeEachOthersWork) {
  // A second client with its own connection stands for another program on the same database.
  // Nothing is shared in memory, so what it sees must have been read from the database.
  std::unique_ptr<KORPdmClient> second;
  ASSERT_TRUE(KORPdmClient::Start(pdm.Folder(), second).IsOk());
  KORPdmSession& other = second->CreateSession();
  ASSERT_TRUE(other.OpenDatabaseConnection("VANTOREL", "dbsecret").IsOk());
  ASSERT_TRUE(other.UserLogin("other", "pw3").IsOk());
  Ok(life.CheckIn(bolt));
  Ok(life.CheckOut(bolt));
  KORPdmObjectInfo seen;
  Ok(other.ObjectStore().RetrieveObject(bolt, seen));
  EXPECT_EQ(seen.state, KORPdmState::CheckedOut);
  EXPECT_EQ(seen.checkedOutBy, "designer");
  std::string before = pdm.Snapshot();
  EXPECT_FALSE(other.LifeCycle().CheckIn(bolt).IsOk());
  EXPECT_FALSE(other.LifeCycle().CheckOut(bolt).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
  Ok(life.CheckIn(bolt));
  // The other client's session was opened before the check in above, and yet it finds the object
  // free without connecting again.
  Ok(other.LifeCycle().CheckOut(bolt));
  EXPECT_EQ(Info(bolt).checkedOutBy, "other");
}

TEST_F(KORPdmLifeCycleTest, TheFileVersionCountsCheckInsAndTheLocalCatalogueKnowsWhatWasPutWhere) {
  KORPdmObjectRef ref;
  int32_t version = -1;
  EXPECT_EQ(store.LocalFile(work, ref, version).Code(), KORPdmStatusCode::NotFound) << "a new file is not the PDM's yet";
  // The check in does two things here: it raises the file version to 1 and enters the work file in
  // the local catalogue, so that its path now leads back to the object and version.
  Ok(life.CheckIn(bolt));
  EXPECT_EQ(Info(bolt).fileVersion, 1);
  Ok(store.LocalFile(work, ref, version));
  EXPECT_EQ(ref, bolt);
  EXPECT_EQ(version, 1);
  Ok(life.CheckOut(bolt));
  Write("version 2");
  Ok(life.CheckIn(bolt));
  EXPECT_EQ(Info(bolt).fileVersion, 2);
  std::string copy;
  Ok(life.CopyFromVault(bolt, pdm.Path("copies"), copy));
  // The path has a superfluous "/./" in it. It must be brought to its plain form before the
  // lookup, or the copy just made would not be found.
  Ok(store.LocalFile(pdm.Path("copies") + "/./bolt.KORPart", ref, version));
  EXPECT_EQ(version, 2);
  KORPdmRecord record;
  Ok(store.GetAttributes(bolt, {"RQX_FILE_VERSION"}, record));
  EXPECT_EQ(record.GetValue("RQX_FILE_VERSION").AsInteger(), 2);
  // The same attribute that was read above is refused when written: the count would no longer
  // match the number of check ins if users could set it.
  KORPdmRecord write;
  ASSERT_TRUE(write.SetValue("RQX_FILE_VERSION", KORPdmValue(9)).IsOk());
  EXPECT_FALSE(store.SetAttributes(bolt, write).IsOk()) << "the version is the PDM's to count";
}

namespace {

// A drawing with one sheet object keeping the drawing's own file, and a part (of its own file) below it.
class KORPdmSharedFileLifeCycleTest : public KORPdmLifeCycleTest {
 protected:
  // These members follow those of the base fixture, so store exists when Document runs. The
  // drawing and the sheet are created with the same file and told apart by the component name,
  // which is what makes them share it.
  std::string drawingFile = pdm.WorkFile("plan.KORDrawing", "plan 1");
  KORPdmObjectRef drawing = Document(drawingFile, {});
  KORPdmObjectRef sheet = Document(drawingFile, "Sheet.1");

  void SetUp() override {
    // The sheet is linked before bolt, and GetLinks answers in that order. The lists of children
    // expected in the tests below rely on it.
    for (KORPdmObjectRef child : {sheet, bolt}) {
      KORPdmLinkSpec link;
      link.child = child;
      link.behavior = "RQX_KOR_DESIGN_LNK";
      int32_t linkId = 0;
      Ok(store.CreateLink(drawing, link, linkId));
    }
    // The drawing is checked in after its children. The sheet's check in has handled the shared
    // file by then, and the drawing's own check in must still succeed.
    for (KORPdmObjectRef ref : {bolt, sheet, drawing}) Ok(life.CheckIn(ref));
  }
  KORPdmObjectRef Document(const std::string& file, const std::string& component) {
    KORPdmObjectRef ref;
    auto status = store.CreateObject(C::Drawing, KORPdmDocumentRecord(file, component), ref);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref;
  }
  std::vector<KORPdmObjectRef> Children(KORPdmObjectRef parent) {
    std::vector<KORPdmLink> links;
    EXPECT_TRUE(store.GetLinks(parent, {}, links).IsOk());
    std::vector<KORPdmObjectRef> children;
    for (const KORPdmLink& link : links) children.push_back(link.child);
    return children;
  }
  // Approves the objects one at a time, so each test can choose between a released set and one
  // where the drawing alone is released.
  void Release() {
    for (KORPdmObjectRef ref : {bolt, sheet, drawing}) Ok(life.Approve(ref));
  }
};

}  // namespace

TEST_F(KORPdmSharedFileLifeCycleTest, NewReleaseTakesTheSheetAlongAndItsUndoRemovesBothRevisions) {
  Release();
  std::vector<KORPdmObjectRef> sharing;
  Ok(life.SharedFileObjects(drawing, sharing));
  EXPECT_EQ(sharing, std::vector<KORPdmObjectRef>{sheet}) << "the part has a file of its own";

  KORPdmObjectRef drawingB;
  Ok(life.NewRelease(drawing, drawingB));
  KORPdmObjectRef sheetB;
  // NewRelease answers just the drawing's new revision, so the sheet's is looked up. Had none been
  // made, LastRevision would answer the sheet itself, which the next line rules out.
  Ok(store.LastRevision(sheet, sheetB));
  ASSERT_NE(sheetB, sheet) << "the sheet has a new revision";
  const KORPdmObjectInfo newSheet = Info(sheetB);
  EXPECT_EQ(newSheet.revision, "B");
  EXPECT_EQ(newSheet.state, KORPdmState::CheckedOut);
  EXPECT_EQ(newSheet.checkedOutBy, "designer");
  EXPECT_FALSE(Info(sheet).IsLatest());
  // The new drawing's link leads to the new sheet, while the link to bolt is carried over as it
  // was. Were the old sheet linked, the new drawing would show a child that is released and cannot
  // be saved.
  EXPECT_EQ(Children(drawingB), (std::vector<KORPdmObjectRef>{sheetB, bolt}));
  EXPECT_EQ(Children(drawing), (std::vector<KORPdmObjectRef>{sheet, bolt})) << "the released revision keeps its links";
  EXPECT_EQ(Info(bolt).state, KORPdmState::Released) << "a part with a file of its own is not taken along";
  // Saves of the new revision may write the sheet, and a check in of both keeps them.
  Ok(life.IsOperationAllowed(sheetB, "SAVE"));

  // The undo is asked for the drawing alone and must remove the sheet's new revision as well. A
  // new sheet left behind would have no drawing of its own revision.
  Ok(life.UndoCheckOut(drawingB));
  KORPdmObjectInfo gone;
  EXPECT_EQ(store.RetrieveObject(sheetB, gone).Code(), KORPdmStatusCode::NotFound);
  EXPECT_EQ(store.RetrieveObject(drawingB, gone).Code(), KORPdmStatusCode::NotFound);
  EXPECT_TRUE(Info(sheet).IsLatest());
  EXPECT_EQ(Info(sheet).state, KORPdmState::Released);
  EXPECT_EQ(KORPdmTestInstallation::Read(drawingFile), "plan 1");
  EXPECT_TRUE(ReadOnly(drawingFile));
}

TEST_F(KORPdmSharedFileLifeCycleTest, CheckOutTakesTheSheetAlongAndItsUndoGivesItBack) {
  // Just the drawing is named. The sheet lies in the same file, which is now writable, so it has
  // to change state with it; bolt has its own file and stays checked in.
  Ok(life.CheckOut(drawing));
  EXPECT_EQ(Info(sheet).state, KORPdmState::CheckedOut);
  EXPECT_EQ(Info(sheet).checkedOutBy, "designer");
  EXPECT_EQ(Info(bolt).state, KORPdmState::CheckedIn);
  Ok(life.IsOperationAllowed(sheet, "SAVE"));

  Ok(life.UndoCheckOut(drawing));
  EXPECT_EQ(Info(sheet).state, KORPdmState::CheckedIn);
  EXPECT_EQ(Info(drawing).state, KORPdmState::CheckedIn);
  EXPECT_TRUE(Info(sheet).checkedOutBy.empty());
  EXPECT_TRUE(ReadOnly(drawingFile));
}

TEST_F(KORPdmSharedFileLifeCycleTest, ASheetThatCannotMoveRefusesTheWholeOperation) {
  KORPdmLifeCycle others = pdm.Login("other", "pw3").LifeCycle();
  KORPdmObjectRef ignored;
  // Checked out by someone else, the sheet cannot be checked out with its drawing.
  Ok(others.CheckOut(sheet));
  // The other user's check out of the sheet belongs to the starting state, so the snapshot is
  // taken after it. The drawing must not be checked out before the sheet is found to be taken.
  std::string before = pdm.Snapshot();
  EXPECT_FALSE(life.CheckOut(drawing).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
  Ok(others.UndoCheckOut(sheet));

  // Released without its sheet, the drawing gets no new revision.
  Ok(life.Approve(drawing));
  // The sheet is still checked in here, and a new release needs a released object. The drawing
  // alone would qualify, so the refusal comes from the sheet.
  before = pdm.Snapshot();
  EXPECT_FALSE(life.NewRelease(drawing, ignored).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
}

// The folder one user writes into a document's record never steers another user's operation: his check in
// reads nothing from it, his check out and copy go into his own work folder, and an undo check out by the
// administrator leaves it alone. The user who wrote it keeps working there.
TEST_F(KORPdmLifeCycleTest, AnotherUsersRecordedFolderNeverSteersTheFiles) {
  const fs::path elsewhere = pdm.Path("elsewhere");
  fs::create_directories(elsewhere);
  const std::string secret = (elsewhere / "secret.KORPart").string();
  KORTestWriteFile(secret, "private file of other");
  KORPdmSession& otherSession = pdm.Login("other", "pw3");
  KORPdmLifeCycle others = otherSession.LifeCycle();

  // Registered by the designer at a path that is not his to read: the other user's check in is refused.
  KORPdmObjectRef lure;
  // Registering a path outside the work folder is allowed, since it copies nothing. The check in
  // is the step that would read the file into the vault, where others could get at it.
  Ok(store.CreateObject(C::Part, KORPdmDocumentRecord(secret), lure));
  const std::string before = pdm.Snapshot();
  KORPdmStatus status = others.CheckIn(lure);
  EXPECT_FALSE(status.IsOk());
  EXPECT_NE(status.Message().find("outside the work folder"), std::string::npos) << status.Message();
  EXPECT_EQ(pdm.Snapshot(), before) << "nothing of the private file reached the vault";
  Ok(store.DeleteObject(lure, false));

  // Checked in by the designer from a folder outside the work folder, where the other user keeps his file.
  const std::string mine = (elsewhere / "plate.KORPart").string();
  KORTestWriteFile(mine, "designer's plate");
  KORPdmObjectRef plate;
  Ok(store.CreateObject(C::Part, KORPdmDocumentRecord(mine), plate));
  // The same kind of path is accepted from the user who recorded it: the refusal above depends on
  // who asks and not on the folder alone.
  Ok(life.CheckIn(plate));
  std::string own;
  Ok(life.CopyFromVault(plate, "", own));
  EXPECT_EQ(own, mine) << "the designer's own recorded folder is still his to use";
  // The check in left the file read-only, so the write bit is added first. The file now differs
  // from the vault copy, and an operation that wrote to the recorded folder would destroy this
  // text and be noticed.
  fs::permissions(mine, fs::perms::owner_write, fs::perm_options::add);
  KORTestWriteFile(mine, "other's own plate");
  std::string copied;
  Ok(others.CopyFromVault(plate, "", copied));
  // Without a folder given, the other user's copy goes to his own default work folder, although
  // the record names the designer's folder.
  EXPECT_EQ(copied, (fs::path(otherSession.DefaultWorkFolder()) / "plate.KORPart").string());
  Ok(others.CheckOut(plate));
  // The check out also replaces the recorded folder by that of the user who now holds the object,
  // so his later check in reads from his own folder.
  EXPECT_EQ(Info(plate).directory, otherSession.DefaultWorkFolder());
  EXPECT_EQ(KORPdmTestInstallation::Read(mine), "other's own plate") << "the check out did not overwrite it";
  EXPECT_EQ(KORPdmTestInstallation::Read(copied), "designer's plate");

  // Checked out by the designer into that folder: the administrator's undo puts nothing there.
  Ok(others.UndoCheckOut(plate));
  fs::remove(copied);
  // The folder is given explicitly, so the recorded folder is the one outside the work folder
  // again, and the designer holds the object.
  Ok(life.CheckOut(plate, elsewhere.string()));
  KORTestWriteFile(mine, "designer's work in progress");
  // The administrator may end another user's check out. The object returns to checked in, but the
  // work file is not restored from the vault as in an undo by the holder himself, so the
  // designer's unsaved work survives.
  Ok(pdm.Login("admin", KORTestPdmInstallation::kAdminPassword).LifeCycle().UndoCheckOut(plate));
  EXPECT_EQ(KORPdmTestInstallation::Read(mine), "designer's work in progress");
  EXPECT_EQ(Info(plate).state, KORPdmState::CheckedIn);
}
