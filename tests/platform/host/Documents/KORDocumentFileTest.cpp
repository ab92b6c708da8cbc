// Document files: every kind written and read back, and bad files refused without touching the session.
#include "KORDocumentsFixture.h"

#include "KORDocumentIntrospectionServices.h"
#include "KORPrdServices.h"

#include <KORXMLWriter.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "KORTestGuard.h"

namespace {

class KORDocumentFileTest : public KORDocumentsFixture {};

// Pairs a document type with the file name it is saved under. The names mostly carry non-ASCII
// letters, so the path is put to the test together with the content.
struct KindCase {
  const char* type;
  const char* fileName;
};

// GoogleTest finds this by overload and prints the type in its messages; without it the raw bytes
// of the struct would be shown.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.type; }

class KORDocumentKindTest : public KORDocumentsFixture, public testing::WithParamInterface<KindCase> {};

// Whatever the kind, what was saved is what is read, non-ASCII names and values included.
TEST_P(KORDocumentKindTest, WrittenAndReadBack) {
  KORDocumentRef document = New(GetParam().type);
  ASSERT_TRUE(document);
  document->SetDocProperty("Désignation", "Écrou à œil — 部品");
  document->SetProperty("KORSummaryInformation", "Author", "Jérôme ß");
  // The fields are name, type, value, visible, read-only and alias, in that order. The two
  // parameters here take opposite flags, so a file that lost or swapped them would fail the
  // comparison of the lists below.
  ASSERT_EQ(document->Parameters().Add({"Longueur", "Length", "12.5mm", true, false, ""}), S_OK);
  ASSERT_EQ(document->Parameters().Add({"Hidden", "String", "x", false, true, ""}), S_OK);
  // Kinds without a root product skip this block and kinds without a drawing skip the next one.
  // The checks after reading branch in the same way, so one test body serves all the kinds.
  if (KORProduct* product = document->GetRootProduct()) {
    ASSERT_EQ(product->SetPartNumber("Pièce-Ø12"), S_OK);
    product->SetRevision("B");
    product->SetDefinition("Définition");
    product->SetNomenclature("Nomenclature ÅÄÖ");
    product->SetDescription("Line one\nline two");
    product->SetSource("Bought");
    product->SetMaterial("Acier");
    // Two triples and the mode that picks one of them; the middle number of a triple is its mass.
    // Mode 1 reads the first triple, mass 9.8125, and mode 0 the second, mass 7.5, which the
    // checks after reading switch between.
    product->SetInertia({{1.25, 9.8125, 3.0}, {1.0, 7.5, 2.5}, 1});
    ASSERT_EQ(product->UserProperties().Add({"Fournisseur", "String", "Société Générale", true, false, ""}), S_OK);
    ASSERT_EQ(product->ShapeRepresentations().Add(KORShapeRepVantorel), S_OK);
    ASSERT_EQ(product->ShapeRepresentations().Activate(KORShapeRepVantorel), S_OK);
  }
  if (KORDrawing* drawing = document->GetDrawing()) {
    KORDrawingSheetRef sheet;
    ASSERT_EQ(drawing->AddSheet("Feuille 1", sheet), S_OK);
    sheet->SetFormatName("A3 paysage");
    KORDrawingViewRef view;
    ASSERT_EQ(sheet->AddView("Vue de face", view), S_OK);
    KORDrawingTextRef text;
    ASSERT_EQ(view->AddText("Cartouche", "  Titre  ", text), S_OK);
    text->SetAlias("TITLE_BLOCK");
    text->SetLinkedParameter("Longueur");
  }
  const std::string path = Path(GetParam().fileName);
  ASSERT_EQ(KORDocumentServices::SaveAs(document, path), S_OK) << KORDocumentServices::GetLastError();
  const std::string uuid = document->GetUUID();

  // The session is emptied so that Open has to read the file, as it gives back a document already
  // in session. The written document stays held by the local reference and serves as the standard
  // for what is read.
  FreshSession();
  KORDocumentRef read = Open(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetType(), GetParam().type);
  EXPECT_EQ(read->GetUUID(), uuid);
  EXPECT_EQ(read->GetDisplayName(), GetParam().fileName);
  EXPECT_TRUE(read->IsSaved());
  EXPECT_FALSE(read->IsModified());
  std::string value;
  ASSERT_EQ(read->GetDocProperty("Désignation", value), S_OK);
  EXPECT_EQ(value, "Écrou à œil — 部品");
  ASSERT_EQ(read->GetProperty("KORSummaryInformation", "Author", value), S_OK);
  EXPECT_EQ(value, "Jérôme ß");
  ASSERT_EQ(read->GetProperty("KORSummaryInformation", "LastSaveVersion", value), S_OK);
  EXPECT_EQ(value, "<Version>5</Version><Release>13</Release>") << "the host records its version at a save";
  EXPECT_EQ(read->Parameters().All(), document->Parameters().All());
  if (const KORProduct* product = read->GetRootProduct()) {
    EXPECT_EQ(product->Texts(), document->GetRootProduct()->Texts());
    EXPECT_EQ(product->GetMaterial(), "Acier");
    EXPECT_EQ(product->GetInertia(), (KORInertia{{1.25, 9.8125, 3.0}, {1.0, 7.5, 2.5}, 1}));
    // Changing the mode needs a non-const product. The mode goes to 0 and back to 1, and the
    // document must still count as unmodified after both switches.
    KORProduct* writable = read->GetRootProduct();
    writable->SetInertiaMode(0);
    EXPECT_EQ(writable->GetInertia().Current().mass, 7.5) << "main body";
    writable->SetInertiaMode(1);
    EXPECT_EQ(writable->GetInertia().Current().mass, 9.8125);
    EXPECT_FALSE(read->IsModified()) << "switching what is read changes nothing";
    EXPECT_EQ(product->UserProperties().All(), document->GetRootProduct()->UserProperties().All());
    EXPECT_EQ(product->ShapeRepresentations().Active(), KORShapeRepVantorel);
  } else {
    // A kind read without a product must also have been written without one; otherwise a product
    // lost in the file would pass unseen.
    EXPECT_FALSE(document->GetRootProduct());
  }
  if (const KORDrawing* drawing = read->GetDrawing()) {
    ASSERT_EQ(drawing->GetSheets().size(), 1u);
    EXPECT_EQ(drawing->GetSheets()[0]->GetFormatName(), "A3 paysage");
    // Gathers the texts of the whole drawing, so the single text is found without walking from
    // sheet to view.
    auto texts = drawing->AllTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetString(), "  Titre  ");  // blanks are content
    EXPECT_EQ(texts[0]->GetAlias(), "TITLE_BLOCK");
    EXPECT_EQ(texts[0]->GetLinkedParameter(), "Longueur");
  }
}

// The type serves as the test's name because GoogleTest takes only letters, digits and underscores
// there and wants each name once. The file names, with their dots, blanks and accents, would not
// do.
INSTANTIATE_TEST_SUITE_P(Kinds, KORDocumentKindTest,
                         testing::Values(KindCase{"KORPart", "Écrou_部品.KORPart"},
                                         KindCase{"KORProduct", "Ensemble Ø.KORProduct"},
                                         KindCase{"KORDrawing", "Plan ç.KORDrawing"},
                                         KindCase{"cgr", "Représentation.cgr"}, KindCase{"model", "Modèle.model"},
                                         KindCase{"KORProcess", "Procédé.KORProcess"},
                                         KindCase{"KORAnalysis", "Analyse.KORAnalysis"},
                                         KindCase{"KORMaterial", "Matière.KORMaterial"}),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.type); });

// The label names the test, so it must be unique and made of letters, digits and underscores. The
// content is written to the file as it stands, and the expected text is searched for anywhere in
// the last error, so a short piece is enough.
struct BadFileCase {
  const char* label;
  const char* content;
  const char* expected;  // a piece of the error message
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.label; }

class KORBadDocumentFileTest : public KORDocumentsFixture, public testing::WithParamInterface<BadFileCase> {};

// A bad file fails the open, says which file and why, and leaves the session exactly as it was.
TEST_P(KORBadDocumentFileTest, OpenFailsAndChangesNothing) {
  // This part puts one document in the session before the open, so a count of 1 afterwards means
  // that nothing was added and nothing was lost.
  KORDocumentRef bystander = New("KORPart");
  KORNotificationRecorder_var recorder = NewRecorder();
  // Listening starts after the bystander is made, so a line in the recorder could only come from
  // the failed open.
  recorder->ListenToSession(KORSession::GetPtrSession());
  const std::string path = WriteFile("bad.KORPart", GetParam().content);

  // The result starts out holding a document; finding it null afterwards shows that a failed open
  // clears it and does not merely leave it alone.
  KORDocumentRef out = bystander;
  EXPECT_EQ(KORDocumentServices::Open(path, out), E_FAIL);
  EXPECT_FALSE(out);
  EXPECT_NE(KORDocumentServices::GetLastError().find(path), std::string::npos) << KORDocumentServices::GetLastError();
  EXPECT_NE(KORDocumentServices::GetLastError().find(GetParam().expected), std::string::npos)
      << KORDocumentServices::GetLastError();
  EXPECT_EQ(Session().GetDocuments().size(), 1u);
  EXPECT_TRUE(recorder->lines.empty());
  // A failed open must also end the open it started: with a session present, -1 here means that
  // none is under way.
  EXPECT_EQ(KORIsOpenStarted(), -1);
}

// Each case breaks one thing. The newline in "truncated" puts the unclosed Product on the second
// line, which ":2" looks for. "stp" is a type the host can write but does not read as a document.
// A position needs twelve numbers, so '1 0 0' is short by nine. The file is named bad.KORPart even
// where the content says KORProduct, and those cases must still reach the checks on their
// instances.
INSTANTIATE_TEST_SUITE_P(
    Files, KORBadDocumentFileTest,
    testing::Values(
        BadFileCase{"truncated", "<KORDocument format='1' type='KORPart' uuid='{1}'>\n<Product partNumber='P'>", ":2"},
        BadFileCase{"empty", "", "empty"},
        BadFileCase{"foreign_root", "<html/>", "not a document of this host"},
        BadFileCase{"unknown_format", "<KORDocument format='9' type='KORPart' uuid='{1}'/>", "unknown format"},
        BadFileCase{"unknown_type", "<KORDocument format='1' type='Spreadsheet' uuid='{1}'/>", "unknown document type"},
        BadFileCase{"exchange_type", "<KORDocument format='1' type='stp' uuid='{1}'/>", "unknown document type"},
        BadFileCase{"no_uuid", "<KORDocument format='1' type='KORPart'><Product/></KORDocument>", "uuid"},
        BadFileCase{"no_product", "<KORDocument format='1' type='KORPart' uuid='{1}'/>", "holds a product"},
        BadFileCase{"bad_position",
                    "<KORDocument format='1' type='KORProduct' uuid='{1}'><Product partNumber='P'>"
                    "<Instance name='A.1' reference='a.KORPart' position='1 0 0 x'/></Product></KORDocument>",
                    "not a number"},
        BadFileCase{"short_position",
                    "<KORDocument format='1' type='KORProduct' uuid='{1}'><Product partNumber='P'>"
                    "<Instance name='A.1' reference='a.KORPart' position='1 0 0'/></Product></KORDocument>",
                    "twelve"},
        BadFileCase{"twice_the_instance",
                    "<KORDocument format='1' type='KORProduct' uuid='{1}'><Product partNumber='P'>"
                    "<Instance name='A.1' reference='a.KORPart'/><Instance name='A.1' reference='b.KORPart'/>"
                    "</Product></KORDocument>",
                    "repeated instance"},
        BadFileCase{"bad_flag",
                    "<KORDocument format='1' type='KORProduct' uuid='{1}'><Product partNumber='P'>"
                    "<Instance name='A.1' reference='a.KORPart' active='yes'/></Product></KORDocument>",
                    "0 or 1"}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.label); });

TEST_F(KORDocumentFileTest, MalformedPointedDocumentFailsTheWholeOpen) {
  SavedAssembly("Top.KORProduct", {SavedPart("Part.KORPart", "PartA")});
  FreshSession();
  // The part is overwritten after the assembly was saved, so the assembly's own file is well
  // formed and the failure can only come from the file it points at.
  WriteFile("Part.KORPart", "<KORDocument format='1' type='KORPart' uuid='{X}'><Product");

  KORDocumentRef out;
  EXPECT_EQ(KORDocumentServices::Open(Path("Top.KORProduct"), out), E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("Part.KORPart"), std::string::npos);
  // The assembly must not stay behind either, though its own file could be read.
  EXPECT_TRUE(Session().GetDocuments().empty());
}

TEST_F(KORDocumentFileTest, MissingPointedDocumentLeavesTheLinkUnresolved) {
  SavedAssembly("Top.KORProduct", {SavedPart("Part.KORPart", "PartA")});
  FreshSession();
  // A missing file is treated otherwise than a malformed one: here the open succeeds and only the
  // link stays open.
  std::filesystem::remove(Path("Part.KORPart"));

  KORDocumentRef top = Open(Path("Top.KORProduct"));
  ASSERT_TRUE(top);
  ASSERT_EQ(top->GetRootProduct()->GetChildren().size(), 1u);
  // The instance itself is kept and only its document is null. GetPointedPaths lists the link all
  // the same, while IsPointingAt lists just the documents that are bound.
  EXPECT_FALSE(top->GetRootProduct()->GetChildren()[0]->GetReferenceDocument());
  EXPECT_EQ(top->GetPointedPaths(), std::vector<std::string>{Path("Part.KORPart")});
  EXPECT_TRUE(top->IsPointingAt().empty());
  // Saving keeps the link it could not resolve.
  ASSERT_EQ(KORDocumentServices::Save(top), S_OK);
  // The file holds the reference relative to the assembly's folder, though GetPointedPaths gives
  // the full path; a save must not write that full path in its place.
  EXPECT_NE(ReadFile(Path("Top.KORProduct")).find("reference=\"Part.KORPart\""), std::string::npos);
}

// Loops written in files (which the product structure refuses to build) open without hanging.
TEST_F(KORDocumentFileTest, LoopsInFilesOpenAndEndWithoutHanging) {
  // Builds a product with one instance, I.1, pointing at the given file. The references are bare
  // file names, so they are looked up beside the product that holds them.
  auto product = [](const char* uuid, const char* reference) {
    return std::string("<KORDocument format='1' type='KORProduct' uuid='") + uuid +
           "'><Product partNumber='P'><Instance name='I.1' reference='" + reference + "'/></Product></KORDocument>";
  };
  // Two loops: Self points at itself, and A points at B which points back at A.
  WriteFile("Self.KORProduct", product("{S}", "Self.KORProduct"));
  WriteFile("A.KORProduct", product("{A}", "B.KORProduct"));
  WriteFile("B.KORProduct", product("{B}", "A.KORProduct"));
  KORDocumentRef self = Open(Path("Self.KORProduct"));
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->IsPointingAt().empty()) << "a document never points at itself";
  KORDocumentRef a = Open(Path("A.KORProduct"));
  // The three are Self, A and B. Opening A brings in B, and B's link back is bound to the A being
  // opened instead of reading its file a second time.
  ASSERT_EQ(Session().GetDocuments().size(), 3u);
  KORDocumentRef b = a->IsPointingAt().at(0);
  EXPECT_EQ(b->IsPointingAt(), std::vector<KORDocumentRef>{a});
  // Only b is listed: following the loop leads back to a, but a must not appear among the
  // documents that point at it.
  EXPECT_EQ(a->IsPointedBy(2), std::vector<KORDocumentRef>{b});
  b->SetDirty(1);
  // Nothing was changed in a itself. The status 2 tells of a modified document that it points at,
  // here b, and working it out must end although b points back at a.
  EXPECT_EQ(KORGetDocumentDirtyStatus(a), 2);
  std::vector<KORProductInstanceRef> all;
  KORPrdServices::GetAllInstances(*a->GetRootProduct(), all);
  // The two are I.1 of A and I.1 of B. The walk has to stop on coming back to A, or the list would
  // grow without end.
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(KORDocumentServices::Remove(a), E_FAIL) << "b uses it";
}

// A product pointing at a pipe or a device is refused before anything is read from it: neither blocks the
// open for ever nor fills memory.
TEST_F(KORDocumentFileTest, PointedPipesAndDevicesAreRefusedWithoutHanging) {
  // Nothing ever opens the writing end of this pipe, so an ordinary blocking open for reading
  // would wait for ever.
  ASSERT_EQ(mkfifo(Path("Pipe.KORPart").c_str(), 0600), 0);
  // The three fail in different ways if they are read: the pipe blocks, /dev/zero never ends and
  // /dev/null gives an empty file. The message must be the same for all, which shows that the kind
  // of file is looked at before its content.
  for (const char* reference : {"Pipe.KORPart", "/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(reference);
    // The same product file is rewritten each round; the failed open before it left no document in
    // session that could stand in its way.
    WriteFile("Top.KORProduct", "<KORDocument format='1' type='KORProduct' uuid='{T}'><Product partNumber='T'>"
                                "<Instance name='I.1' reference='" +
                                    std::string(reference) + "'/></Product></KORDocument>");
    KORTestGuard guard(std::string("opening a product that points at ") + reference);
    KORDocumentRef out;
    EXPECT_EQ(KORDocumentServices::Open(Path("Top.KORProduct"), out), E_FAIL);
    EXPECT_NE(KORDocumentServices::GetLastError().find("not a regular file"), std::string::npos)
        << KORDocumentServices::GetLastError();
    EXPECT_TRUE(Session().GetDocuments().empty());
  }
  KORTestGuard guard("opening a pipe");
  KORDocumentRef out;
  // The pipe is now opened by its own path and not through a product, and the same refusal is
  // expected.
  EXPECT_EQ(KORDocumentServices::Open(Path("Pipe.KORPart"), out), E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("not a regular file"), std::string::npos);
}

TEST_F(KORDocumentFileTest, MissingFileAndFolderAreClearErrors) {
  KORDocumentRef out;
  EXPECT_EQ(KORDocumentServices::Open(Path("none.KORPart"), out), E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("no such file"), std::string::npos);
  EXPECT_EQ(KORDocumentServices::Open(_folder.string(), out), E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("folder"), std::string::npos);
  // An empty path is a wrong argument and not a file that could not be read, so it has a code of
  // its own.
  EXPECT_EQ(KORDocumentServices::Open("", out), E_INVALIDARG);
  EXPECT_TRUE(Session().GetDocuments().empty());
}

// The size limit cuts the write part-way, as a full disk would; the old file must survive whole.
TEST_F(KORDocumentFileTest, SaveFailingHalfWayLeavesTheOldFileIntact) {
  KORDocumentRef part = SavedPart("Part.KORPart", "PartA");
  const std::string before = ReadFile(part->GetPhysicalPath());
  // The values alone come to 2000 times 40, that is 80000 bytes, far over the 4096 bytes that the
  // limit below leaves above the old file's size. The new file therefore cannot be written whole.
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(part->Parameters().Add({"P" + std::to_string(i), "String", std::string(40, 'v'), true, false, ""}), S_OK);
  ASSERT_TRUE(part->IsModified());

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
  // limit fails with an error instead, which is what the save has to deal with.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without special rights.
  small.rlim_cur = static_cast<rlim_t>(before.size() + 4096);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and judged only after the limit and the signal handler are restored: an
  // assertion that returned here would leave the rest of the run under the small limit.
  const HRESULT hr = KORDocumentServices::Save(part);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(hr, E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("Part.KORPart"), std::string::npos);
  EXPECT_EQ(ReadFile(part->GetPhysicalPath()), before);
  EXPECT_TRUE(part->IsModified()) << "a failed save must not mark the document saved";
  // The one entry is Part.KORPart. A half-written temporary left beside it would make two.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(_folder)) ++entries;
  EXPECT_EQ(entries, 1);
  // Once the disk has room again the same save goes through.
  EXPECT_EQ(KORDocumentServices::Save(part), S_OK);
  EXPECT_FALSE(part->IsModified());
}

TEST_F(KORDocumentFileTest, ReadOnlyComesFromTheFileAndBlocksSave) {
  KORDocumentRef part = SavedPart("Part.KORPart", "PartA");
  std::filesystem::permissions(part->GetPhysicalPath(), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read);
  FreshSession();
  KORDocumentRef read = Open(Path("Part.KORPart"));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->IsReadOnly());
  // The change gives the save something to write, and the refusal must come from the read-only
  // state.
  read->GetRootProduct()->SetRevision("C");
  EXPECT_EQ(KORDocumentServices::Save(read), E_ACCESSDENIED);
  std::filesystem::permissions(read->GetPhysicalPath(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  // The write permission is given back before ComputeReadOnly looks at the file again. Were it
  // still missing, the document would come out read-only once more, whatever SetReadOnly had
  // cleared.
  read->SetReadOnly(0);
  read->ComputeReadOnly();
  EXPECT_FALSE(read->IsReadOnly());
  EXPECT_EQ(KORDocumentServices::Save(read), S_OK);
  // An open asked read-only stays so whatever the file says.
  FreshSession();
  KORDocumentRef asked;
  // The last argument asks for read-only. The file is writable by now, so the state can come from
  // that argument alone.
  ASSERT_EQ(KORDocumentServices::Open(Path("Part.KORPart"), asked, 1), S_OK);
  EXPECT_TRUE(asked->IsReadOnly());
}

// The save time is that of the last save of a modified document, readable from the file alone.
TEST_F(KORDocumentFileTest, SaveRecordsTheTimeOfAnApplicationModification) {
  // The two clock readings enclose the save. The times are in whole seconds and often equal, so
  // the comparisons below must allow equality.
  const std::time_t before = std::time(nullptr);
  KORDocumentRef part = SavedPart("Part.KORPart", "PartA");
  const std::time_t after = std::time(nullptr);
  // The key is the property set and the property name joined by a dot; SetProperty further down
  // takes the same two parts separately.
  const std::string key = "Document.LastSaveTimeDueToAnApplicationModification";
  const KORIDocId id = KORDocEnvManager::GetEnvironment("File")->CreateIdentifier(Path("Part.KORPart"));
  std::time_t saved = 0;
  ASSERT_EQ(KORDocumentIntrospectionServices::GetPropertyByKeyAstime_t(id, key, saved), S_OK);
  EXPECT_GE(saved, before);
  EXPECT_LE(saved, after);
  std::string text;
  EXPECT_EQ(KORDocumentIntrospectionServices::GetPropertyByKey(id, "Document.NoSuchKey", text), E_FAIL);
  // A key without a dot names no set and is a wrong argument, whereas a well-formed key that leads
  // to nothing is a plain failure.
  EXPECT_EQ(KORDocumentIntrospectionServices::GetPropertyByKey(id, "NoSet", text), E_INVALIDARG);

  // An unmodified document saved again keeps its time; the file is read when the document is not loaded.
  part->SetProperty("Document", "LastSaveTimeDueToAnApplicationModification", "12345");
  // The first save finds a modified document and replaces the value 12345 with the present time;
  // the second finds it unmodified and leaves the time alone. As 12345 lies far below the first
  // clock reading, the comparison after reading fails if the planted value survived.
  ASSERT_EQ(KORDocumentServices::Save(part), S_OK);
  ASSERT_EQ(KORDocumentServices::Save(part), S_OK);
  FreshSession();
  ASSERT_EQ(KORDocumentIntrospectionServices::GetPropertyByKeyAstime_t(id, key, saved), S_OK);
  EXPECT_GE(saved, before) << "the modified document's save stamped it over the value set";
  EXPECT_TRUE(Session().GetDocuments().empty()) << "reading by identifier loads nothing";
  // An identifier can be made for a file that does not exist; the failure comes only when a
  // property is asked for.
  const KORIDocId missing = KORDocEnvManager::GetEnvironment("File")->CreateIdentifier(Path("None.KORPart"));
  EXPECT_EQ(KORDocumentIntrospectionServices::GetPropertyByKey(missing, "Document.X", text), E_FAIL);
}

TEST_F(KORDocumentFileTest, SaveFlagOffSkipsAndNeverSavedNeedsAPath) {
  KORDocumentRef part = New("KORPart");
  // The document has no path yet, so there is nowhere to write, and the message names it by its
  // default display name.
  EXPECT_EQ(KORDocumentServices::Save(part), E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("Part1"), std::string::npos);
  ASSERT_EQ(KORDocumentServices::SaveAs(part, Path("p.KORPart")), S_OK);
  part->GetRootProduct()->SetRevision("B");
  // The part is modified before its flag goes off, so S_FALSE comes from the flag and not from a
  // lack of changes. The change is not lost either: the document goes on counting as modified.
  part->SetSaveFlag(0);
  const std::string before = ReadFile(Path("p.KORPart"));
  EXPECT_EQ(KORDocumentServices::Save(part), S_FALSE);
  EXPECT_EQ(ReadFile(Path("p.KORPart")), before);
  EXPECT_TRUE(part->IsModified());
}

TEST_F(KORDocumentFileTest, AFileReadOutsideTheSessionLeavesItAsItWas) {
  SaveAssemblyOfTwoParts();
  KORDocumentRef assembly;
  ASSERT_EQ(KORDocumentIntrospectionServices::ReadOutsideSession(Path("Asm.KORProduct"), assembly), S_OK);
  EXPECT_EQ(assembly->GetPhysicalPath(), Path("Asm.KORProduct"));
  EXPECT_EQ(assembly->GetRootProduct()->GetChildren().size(), 2u);
  // Both instances are there but neither has its document, so the two children and the two
  // unresolved paths are the same links seen from two sides.
  EXPECT_EQ(assembly->GetUnresolvedPaths().size(), 2u) << "nothing it points to is read";
  EXPECT_TRUE(Session().GetDocuments().empty());

  KORDocumentRef none;
  WriteFile("Bad.KORPart", "<KORDocument");
  EXPECT_EQ(KORDocumentIntrospectionServices::ReadOutsideSession(Path("Bad.KORPart"), none), E_FAIL);
  EXPECT_EQ(KORDocumentIntrospectionServices::ReadOutsideSession(Path("Missing.KORPart"), none), E_FAIL);
  // An empty path gives E_FAIL here, unlike KORDocumentServices::Open, which answers E_INVALIDARG.
  EXPECT_EQ(KORDocumentIntrospectionServices::ReadOutsideSession("", none), E_FAIL);
  EXPECT_FALSE(none);
}

}  // namespace
