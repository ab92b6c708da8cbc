// The document item over real parts, products and drawings: the attribute cache mode (nesting, generations,
// the cached set answered while valid), the order of the property sources with the ZEL003 switch on and
// off, mapped drawing texts, the writers, measures and previews.
#include "KOREZELVtiDBItemTestFixture.h"

#include "items/KORVtiPropertyWriters.h"
#include "KORTestLabel.h"

#include <KORDocInterfaces.h>
#include <KORSpecInterfaces.h>
#include <KORVtiPreviewServices.h>

#include <stdexcept>

namespace {

using KOREZELVtiDBItemTest = KOREZELVtiDBItemFixture;
using Mode = KOREZELVtiDBItem;

// The part number is changed on the product and not through the item, so nothing tells the item
// about it. With no bracket open the second read must still answer P-2. The cache tests below
// build on this: a stale answer there comes from the bracket alone.
TEST_F(KOREZELVtiDBItemTest, OutsideTheCacheModeEveryReadReadsTheDocumentAgain) {
  KORDocumentRef part = New("KORPart");
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("P-1"), S_OK);
  KORIDBItem_var item = ItemOf(part);
  ASSERT_TRUE(item);
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-1"}}));
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("P-2"), S_OK);
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-2"}}));
}

// The bracket is opened by hand and not through the guard, so that the mode can be checked after
// each single enter and leave.
TEST_F(KOREZELVtiDBItemTest, InsideOneBracketTheFirstReadIsAnsweredWhateverIsAskedNext) {
  KORDocumentRef part = New("KORPart");
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("P-1"), S_OK);
  // Set before the first read, so that its absence from the next answer can only come from the
  // cached set and not from a product without a revision.
  part->GetRootProduct()->SetRevision("A");
  KORIDBItem_var item = ItemOf(part);

  Mode::SetAttributeCacheMode(1);
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-1"}}));
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("P-2"), S_OK);
  // The cached set comes back whole and is not filtered by name: asked for CN_REVISION, the item
  // answers with CN_PART_NUMBER and the old P-1. Code that reads inside a bracket must therefore
  // ask for the names it needs in its first read.
  EXPECT_EQ(Read(item, {"CN_REVISION"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-1"}}))
      << "the cached set, not the names asked";

  // Nested: entering twice and leaving once keeps the cache.
  Mode::SetAttributeCacheMode(1);
  Mode::SetAttributeCacheMode(0);
  // The mode answers 1 for an open bracket, whatever the depth. Here the depth went from 1 to 2
  // and back to 1.
  EXPECT_EQ(Mode::GetAttributeCacheMode(), 1);
  EXPECT_EQ(Read(item, {"CN_REVISION"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-1"}}));

  // Closed, then a new bracket: a new generation reads again.
  Mode::SetAttributeCacheMode(0);
  EXPECT_EQ(Mode::GetAttributeCacheMode(), 0);
  Mode::SetAttributeCacheMode(1);
  // The same item is asked as before, so a set kept from the closed bracket must not count as
  // valid in this one. Both names are now read from the product, with the P-2 that was hidden
  // until here.
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER", "CN_REVISION"}),
            (KORVtiNamedValues{{"CN_PART_NUMBER", "P-2"}, {"CN_REVISION", "A"}}));
}

// A value of 0 or below leaves, whatever its size: -3 takes away no more than 0 does. If the two
// leaves at the start took the counter to -2, the entry after them would only bring it to -1 and
// no bracket would be open.
TEST_F(KOREZELVtiDBItemTest, AnUnbalancedLeaveKeepsTheCounterAtZeroAndTheNextEntryStartsAGeneration) {
  KORDocumentRef part = New("KORPart");
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("P-1"), S_OK);
  KORIDBItem_var item = ItemOf(part);
  Mode::SetAttributeCacheMode(0);
  Mode::SetAttributeCacheMode(-3);
  EXPECT_EQ(Mode::GetAttributeCacheMode(), 0);

  Mode::SetAttributeCacheMode(1);
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-1"}}));
  Mode::SetAttributeCacheMode(0);
  Mode::SetAttributeCacheMode(0);  // one leave too many
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("P-2"), S_OK);
  Mode::SetAttributeCacheMode(2);  // any value of 1 or more enters
  EXPECT_EQ(Mode::GetAttributeCacheMode(), 1);
  // The item still has P-1 from the bracket closed above, so P-2 shows that this entry began a new
  // generation. The value 2 counts as one entry and not as two, otherwise one leave could not
  // close it.
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-2"}}));
  // A single leave closes it: the extra leave above did not leave the counter below zero.
  Mode::SetAttributeCacheMode(0);
  EXPECT_EQ(Mode::GetAttributeCacheMode(), 0);
}

TEST_F(KOREZELVtiDBItemTest, AReadNotToBeKeptOrAFailedOneIsNotCached) {
  KORDocumentRef part = New("KORPart");
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("P-1"), S_OK);
  KORIDBItem_var item = ItemOf(part);
  // The guard also leaves the mode when a failed ASSERT returns early from the test, so the static
  // counter does not stay raised for what runs next.
  KORVtiAttributeCacheModeGuard mode;
  // The third argument is the result the read must return. The fourth, 0, asks for a read whose
  // answer is not kept; left out, the answer is kept while a bracket is open.
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER"}, S_OK, 0), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-1"}}));
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("P-2"), S_OK);
  // Had the read before filled the cache, this one would answer P-1. It is a read to be kept, so
  // from here on the item holds P-2.
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-2"}}));

  // Each item keeps its own cache: another part read in the same bracket reads its own document.
  KORDocumentRef other = New("KORPart");
  ASSERT_EQ(other->GetRootProduct()->SetPartNumber("Q-1"), S_OK);
  EXPECT_EQ(Read(ItemOf(other), {"CN_PART_NUMBER"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "Q-1"}}));
}

// A successful write must drop the cached set of its item, while a failed one must not. The reads
// below ask for CN_REVISION to see where an answer comes from: a part number in reply to that name
// can only be the cached set.
TEST_F(KOREZELVtiDBItemTest, AWriteThroughTheItemIsSeenByItsNextReadInsideTheBracket) {
  KORDocumentRef part = New("KORPart");
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("P-1"), S_OK);
  KORIDBItem_var item = ItemOf(part);
  KORVtiAttributeCacheModeGuard mode;
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-1"}}));
  EXPECT_EQ(Write(item, "NO_SUCH_PROPERTY", "x"), E_FAIL);
  EXPECT_EQ(Read(item, {"CN_REVISION"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-1"}})) << "a failed write keeps the cache";
  EXPECT_EQ(Write(item, "CN_PART_NUMBER", "P-2"), S_OK);
  // The write made the set invalid, so this read goes to the product, finds P-2 and fills the
  // cache again. The read after it proves the refill by asking for another name.
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-2"}}))
      << "never the value just overwritten";
  EXPECT_EQ(Read(item, {"CN_REVISION"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "P-2"}})) << "cached again";
}

// Two guards are nested, so unwinding has to leave twice to get from depth 2 to 0. With one leave
// missing the mode would still answer 1 after the exception was caught.
TEST_F(KOREZELVtiDBItemTest, TheGuardLeavesTheModeOnEveryWayOut) {
  EXPECT_THROW(
      {
        KORVtiAttributeCacheModeGuard outer;
        KORVtiAttributeCacheModeGuard inner;
        EXPECT_EQ(Mode::GetAttributeCacheMode(), 1);
        throw std::runtime_error("a failed step");
      },
      std::runtime_error);
  EXPECT_EQ(Mode::GetAttributeCacheMode(), 0);
}

// The names asked come from different sources, mixed on purpose: product attributes, a parameter,
// a user property, the material and fixed texts. The answer must follow the order of the request
// and not that of the sources. Of the ten names eight are answered, and the two that fail do not
// make the whole read fail.
TEST_F(KOREZELVtiDBItemTest, APartAnswersTheNamesFoundInTheOrderAsked) {
  KORDocumentRef part = New("KORPart");
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("P-1"), S_OK);
  part->GetRootProduct()->SetRevision("B");
  part->GetRootProduct()->SetMaterial("Steel");
  AddParameter(part->Parameters(), "Length", "12mm");
  AddParameter(part->GetRootProduct()->UserProperties(), "Supplier", "ACME");
  EXPECT_EQ(Read(ItemOf(part), {"CN_REVISION", "NOBODY_KNOWS_ME", "CN_PART_NUMBER", "Length", "Supplier", "Material",
                                "CN_SOURCE", "CN_VERSION_TO_READ", "OEM Environment", "GENERIC_NAME"}),
            (KORVtiNamedValues{{"CN_REVISION", "B"},
                               {"CN_PART_NUMBER", "P-1"},
                               {"Length", "12mm"},
                               {"Supplier", "ACME"},
                               {"Material", "Steel"},
                               {"CN_SOURCE", "unknown"},
                               {"CN_VERSION_TO_READ", "V5R13"},
                               {"OEM Environment", "KORVA V5R13"}}))
      << "unknown names are left out; a part is no assembly variant, so the variant names fail and drop";
}

// The same name as a user property of the root product and a knowledge parameter of the part: the switch
// decides which source answers.
struct SourceOrderCase {
  bool oldBehaviour;  // ZEL_PROPERTY_001 set
  // It does three jobs: the value the read must give, the sign of which source is written first,
  // and the label of the case.
  const char* expected;
};
class KOREZELVtiDBItemSourceOrderTest : public KOREZELVtiDBItemFixture,
                                        public testing::WithParamInterface<SourceOrderCase> {};

TEST_P(KOREZELVtiDBItemSourceOrderTest, UserPropertyAndParameterOfTheSameName) {
  KORTestEnv variable("ZEL_PROPERTY_001", GetParam().oldBehaviour ? std::optional<std::string>("1") : std::nullopt);
  // Must come after the variable is set and before the item is used, so that the switches are
  // evaluated with the value of this case and not with that of an earlier one.
  KORVtiResetFeatureSwitches();
  KORDocumentRef part = New("KORPart");
  AddParameter(part->GetRootProduct()->UserProperties(), "Weight", "from user property");
  AddParameter(part->Parameters(), "Weight", "from parameter");
  KORIDBItem_var item = ItemOf(part);
  EXPECT_EQ(Read(item, {"Weight"}), (KORVtiNamedValues{{"Weight", GetParam().expected}}));

  // Writing goes to the same source first.
  EXPECT_EQ(Write(item, "Weight", "written"), S_OK);
  // The source that answers the read must also take the write, and the other must keep its text.
  // With the switch off the user property becomes "written" and the parameter stays "from
  // parameter"; with it on the two change places.
  const bool toUserProperty = std::string(GetParam().expected) == "from user property";
  EXPECT_EQ(part->GetRootProduct()->UserProperties().Find("Weight")->value,
            toUserProperty ? "written" : "from user property");
  EXPECT_EQ(part->Parameters().Find("Weight")->value, toUserProperty ? "from parameter" : "written");
}

// The test names are built from the expected values. GoogleTest allows no duplicate names and no
// spaces in them, so the values must stay distinct and go through the label function.
INSTANTIATE_TEST_SUITE_P(Switch, KOREZELVtiDBItemSourceOrderTest,
                         testing::Values(SourceOrderCase{false, "from user property"},
                                         SourceOrderCase{true, "from parameter"}),
                         [](const auto& info) { return KORTestLabel(info.param.expected); });

// The last argument of AddParameter makes an entry read-only. Such an entry does not end the
// search for a place to write: "Weight" passes the locked user property and lands in the
// parameter, while "Colour" has no second holder and so fails.
TEST_F(KOREZELVtiDBItemTest, AReadOnlyUserPropertyHandsTheWriteToTheParameterOfTheSameName) {
  KORDocumentRef part = New("KORPart");
  AddParameter(part->GetRootProduct()->UserProperties(), "Weight", "locked", true);
  AddParameter(part->GetRootProduct()->UserProperties(), "Colour", "red", true);
  AddParameter(part->Parameters(), "Weight", "free");
  KORIDBItem_var item = ItemOf(part);
  EXPECT_EQ(Write(item, "Weight", "12"), S_OK);
  EXPECT_EQ(part->Parameters().Find("Weight")->value, "12");
  EXPECT_EQ(part->GetRootProduct()->UserProperties().Find("Weight")->value, "locked");
  EXPECT_EQ(Write(item, "Colour", "blue"), E_FAIL) << "nothing else holds it";
  EXPECT_EQ(part->GetRootProduct()->UserProperties().Find("Colour")->value, "red");
}

// The document item of a drawing answers for the texts on its sheets only while the sheets are not
// exposed as items of their own. That is the state set up here, and the last test of the class
// turns it round.
class KOREZELVtiDBItemDrawingTest : public KOREZELVtiDBItemFixture {
 protected:
  // A drawing of two sheets, each with a text mapped to "TITLE", and "SCALE" on the second only.
  void SetUp() override {
    KOREZELVtiDBItemFixture::SetUp();
    // Follows the base set-up, after which sheets are exposed. Without this line the drawing's
    // item would neither read nor write the mapped texts below.
    KOREDBItemIntAdapter::SetExposeModeSheet(0);
    drawing = New("KORDrawing");
    first = AddSheet(drawing, "Sheet.1");
    second = AddSheet(drawing, "Sheet.2");
    firstTitle = AddMappedText(first, "TITLE", "Title on sheet 1");
    secondTitle = AddMappedText(second, "TITLE", "Title on sheet 2");
    scale = AddMappedText(second, "SCALE", "1:2");
  }
  KORDocumentRef drawing;
  KORDrawingSheetRef first, second;
  // Kept so that the tests can look at each text directly and need not trust the item they are
  // testing.
  KORDrawingTextRef firstTitle, secondTitle, scale;
};

// "SCALE" lies on the second sheet only, so the search has to go on past a sheet without the name,
// while "TITLE" stops at the first. Names without a value are treated in two ways: CN_PART_NUMBER
// is dropped, whereas "Material" is answered with an empty text.
TEST_F(KOREZELVtiDBItemDrawingTest, AMappedTextIsReadFromTheFirstSheetThatHoldsIt) {
  AddParameter(drawing->Parameters(), "TITLE", "parameter");
  AddParameter(drawing->Parameters(), "Approver", "J. Doe");
  EXPECT_EQ(Read(ItemOf(drawing), {"SCALE", "TITLE", "CN_PART_NUMBER", "Approver", "Material"}),
            (KORVtiNamedValues{{"SCALE", "1:2"}, {"TITLE", "Title on sheet 1"}, {"Approver", "J. Doe"}, {"Material", ""}}))
      << "a text before a parameter; a drawing has no product attributes and no material";
}

TEST_F(KOREZELVtiDBItemDrawingTest, WritingAMappedTextChangesEverySheetAndSignalsOnlyRealChanges) {
  // The second sheet gets the new value beforehand, so the write through the item meets one text
  // that changes and one that does not. The count must then rise by 1 and not by 2.
  secondTitle->SetString("New title");
  KORIDBItem_var item = ItemOf(drawing);
  // Taken after the text was prepared, so that only writes through the item are counted.
  const int before = drawing->GetDBPropertyModificationCount();
  EXPECT_EQ(Write(item, "TITLE", "New title"), S_OK);
  EXPECT_EQ(firstTitle->GetString(), "New title");
  EXPECT_EQ(secondTitle->GetString(), "New title");
  EXPECT_EQ(drawing->GetDBPropertyModificationCount(), before + 1) << "sheet 2 already held the value";

  EXPECT_EQ(Write(item, "TITLE", "New title"), S_OK);
  EXPECT_EQ(drawing->GetDBPropertyModificationCount(), before + 1) << "an unchanged text signals nothing";
  EXPECT_EQ(Write(item, "", "x"), E_FAIL) << "an empty name writes no text";
}

// Either holder alone is enough for S_OK: "Checker" exists only as a parameter and "SCALE" only as
// a text. The result must depend on a value having been taken, not on the sheets having been
// searched.
TEST_F(KOREZELVtiDBItemDrawingTest, AWriteSucceedsWhenAParameterOrATextTookTheValue) {
  AddParameter(drawing->Parameters(), "Checker", "M. Roe");
  KORIDBItem_var item = ItemOf(drawing);
  EXPECT_EQ(Write(item, "Checker", "A. Poe"), S_OK);
  EXPECT_EQ(Write(item, "SCALE", "1:5"), S_OK);
  EXPECT_EQ(scale->GetString(), "1:5");
  EXPECT_EQ(Write(item, "Nothing holds me", "x"), E_FAIL) << "walking the sheets is no write";

  KORDocumentRef blank = New("KORDrawing");
  AddParameter(blank->Parameters(), "Checker", "M. Roe");
  EXPECT_EQ(Write(ItemOf(blank), "Checker", "A. Poe"), S_OK) << "a drawing without sheets still writes its parameters";
  EXPECT_EQ(blank->Parameters().Find("Checker")->value, "A. Poe");
  // "SCALE" is mapped in the other drawing of this test, but not in this one, which has neither a
  // sheet nor a parameter for it.
  EXPECT_EQ(Write(ItemOf(blank), "SCALE", "1:5"), E_FAIL);
}

// The sheet without a view comes last at first, where the search for NOT_ON_ANY_SHEET has to get
// past it. In the second drawing it is the only sheet. In both the parameters must still be
// reached.
TEST_F(KOREZELVtiDBItemDrawingTest, SheetsWithoutViewsHoldNoTextsAndLeaveTheRestReadable) {
  KORDrawingSheetRef empty;
  ASSERT_EQ(drawing->GetDrawing()->AddSheet("Empty", empty), S_OK);
  AddParameter(drawing->Parameters(), "Checker", "M. Roe");
  KORIDBItem_var item = ItemOf(drawing);
  EXPECT_EQ(Read(item, {"NOT_ON_ANY_SHEET", "Checker", "SCALE"}),
            (KORVtiNamedValues{{"Checker", "M. Roe"}, {"SCALE", "1:2"}}));

  KORDocumentRef blank = New("KORDrawing");
  AddParameter(blank->Parameters(), "Checker", "A. Poe");
  ASSERT_EQ(blank->GetDrawing()->AddSheet("Sheet.1", empty), S_OK);
  EXPECT_EQ(Read(ItemOf(blank), {"TITLE", "Checker"}), (KORVtiNamedValues{{"Checker", "A. Poe"}}));
  EXPECT_EQ(Read(ItemOf(New("KORDrawing")), {"TITLE", "Material"}), (KORVtiNamedValues{{"Material", ""}}))
      << "a drawing without sheets";
}

// Once sheets are items of their own, "TITLE" belongs to them, and the drawing's item drops it on
// reading and refuses it on writing. Names that do not depend on sheets, such as
// CN_VERSION_TO_READ, are still answered.
TEST_F(KOREZELVtiDBItemDrawingTest, WithSheetsExposedTheDrawingReadsNoTexts) {
  KOREDBItemIntAdapter::SetExposeModeSheet(1);
  EXPECT_EQ(Read(ItemOf(drawing), {"TITLE", "CN_VERSION_TO_READ"}), (KORVtiNamedValues{{"CN_VERSION_TO_READ", "V5R13"}}));
  const int before = drawing->GetDBPropertyModificationCount();
  EXPECT_EQ(Write(ItemOf(drawing), "TITLE", "changed"), E_FAIL);
  EXPECT_EQ(firstTitle->GetString(), "Title on sheet 1");
  EXPECT_EQ(drawing->GetDBPropertyModificationCount(), before);
}

TEST_F(KOREZELVtiDBItemTest, MeasuresAreFormattedAndReadInsideTheSpaceAnalysisEnvironment) {
  KORDocumentRef part = New("KORPart");
  KORInertia inertia;
  // The values stand in the order volume, mass, surface. They are chosen to show the format of
  // nine significant digits without trailing zeros: 7.850000012 reads as 7.85000001, a third as
  // 0.333333333, and the 7.0 of the main body as 7.
  inertia.whole = {0.125, 7.850000012, 1.0 / 3.0};
  inertia.mainBody = {0.1, 7.0, 0.25};
  part->GetRootProduct()->SetInertia(inertia);
  EXPECT_EQ(Read(ItemOf(part), {"CN_MASS", "CN_VOLUME", "CN_SURFACE", "CN_MASS_MainBody", "CN_SURFACE_MainBody"}),
            (KORVtiNamedValues{{"CN_MASS", "7.85000001"},
                               {"CN_VOLUME", "0.125"},
                               {"CN_SURFACE", "0.333333333"},
                               {"CN_MASS_MainBody", "7"},
                               {"CN_SURFACE_MainBody", "0.25"}}));
  // The product holds one mode for whole and main body. If the read did not put it back to 1, the
  // next reader of the whole would get the figures of the main body.
  EXPECT_EQ(part->GetRootProduct()->GetInertia().mode, 1) << "the main body is read and the mode left at the whole";
  KORISpaEnvironment_var environment(part->GetObject());
  ASSERT_TRUE(environment);
  EXPECT_EQ(environment->IsInitialized(), 0) << "the environment opened for the read is closed again";
}

// Each row is one write to a new part with part number P-1 and revision A. The row then gives the
// three texts expected afterwards, so that a write that touches the wrong attribute shows up as
// well.
TEST_F(KOREZELVtiDBItemTest, ProductAttributeWrites) {
  struct Case {
    const char* name;
    const char* value;
    // Three outcomes are told apart: S_OK, E_FAIL, and 1 for a value that was ignored. S_OK does
    // not mean that something was written, as the row for the computed mass shows.
    HRESULT expected;
    const char* partNumber;
    const char* revision;
    // The text as the product stores it, which differs from the text written: "made" is kept as
    // "Made".
    const char* source;
    // How far the write must raise the modification count of the document. Only a real change
    // counts, so writing "A" over "A" gives 0 although it succeeds.
    int signals;
  };
  const Case cases[] = {
      {"CN_PART_NUMBER", "", S_OK, "P-1", "A", "", 0},          // never emptied
      {"CN_PART_NUMBER", "P-9", S_OK, "P-9", "A", "", 1},
      {"CN_REVISION", "", S_OK, "P-1", "", "", 1},              // a revision can be cleared
      {"CN_REVISION", "A", S_OK, "P-1", "A", "", 0},            // unchanged: nothing written
      {"CN_SOURCE", "unknown", S_OK, "P-1", "A", "", 0},        // 0 already
      {"CN_SOURCE", "made", S_OK, "P-1", "A", "Made", 1},
      {"CN_SOURCE", "bought", S_OK, "P-1", "A", "Bought", 1},
      {"CN_MASS", "12", S_OK, "P-1", "A", "", 0},               // computed: read-only
      {"CN_PART_NUMBER", " bad", E_FAIL, "P-1", "A", "", 0},   // refused by the host
      {"Material", "", 1, "P-1", "A", "", 0},                   // an empty material is ignored
      {"NO_SUCH_PROPERTY", "x", E_FAIL, "P-1", "A", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    KORDocumentRef part = New("KORPart");
    ASSERT_EQ(part->GetRootProduct()->SetPartNumber("P-1"), S_OK);
    part->GetRootProduct()->SetRevision("A");
    const int before = part->GetDBPropertyModificationCount();
    EXPECT_EQ(Write(ItemOf(part), c.name, c.value), c.expected);
    EXPECT_EQ(part->GetRootProduct()->Texts().partNumber, c.partNumber);
    EXPECT_EQ(part->GetRootProduct()->Texts().revision, c.revision);
    EXPECT_EQ(part->GetRootProduct()->Texts().source, c.source);
    // Compared as a difference, because preparing the part may already have moved the count.
    EXPECT_EQ(part->GetDBPropertyModificationCount() - before, c.signals);
  }
}

// The names describe either a design table or one solved variant. With a table of three rows,
// names and comments are each joined with "/" in the order of the rows, giving S/M/L and
// small/medium/large. A solved variant gives its own single values.
TEST_F(KOREZELVtiDBItemTest, AssemblyVariantNamesOfAGenericAssemblyAndOfASolvedVariant) {
  {
    KORDocumentRef generic = New("KORProduct");
    ASSERT_EQ(generic->GetRootProduct()->SetPartNumber("Frame"), S_OK);
    ASSERT_EQ(generic->GetRootProduct()->SetDesignTable({{"S", "small"}, {"M", "medium"}, {"L", "large"}}), S_OK);
    ASSERT_EQ(KORDocumentServices::SaveAs(generic, Path("Frame.KORProduct")), S_OK);
  }
  // The block above has ended and released the assembly, so the read that follows works on what
  // was stored in the file and not on the document still in memory.
  FreshSession();
  const std::vector<std::string> names = {"GENERIC_NAME", "KORVA_ASM_VARIANT_NAME", "KORVA_ASM_VARIANT_COMMENT"};
  EXPECT_EQ(Read(ItemOf(Open(Path("Frame.KORProduct"))), names),
            (KORVtiNamedValues{{"GENERIC_NAME", "Frame"},
                               {"KORVA_ASM_VARIANT_NAME", "S/M/L"},
                               {"KORVA_ASM_VARIANT_COMMENT", "small/medium/large"}}));
  KORDocumentRef solved = New("KORProduct");
  solved->GetRootProduct()->SetSolvedVariant({"Frame", "M", "medium"});
  EXPECT_EQ(Read(ItemOf(solved), names),
            (KORVtiNamedValues{{"GENERIC_NAME", "Frame"},
                               {"KORVA_ASM_VARIANT_NAME", "M"},
                               {"KORVA_ASM_VARIANT_COMMENT", "medium"}}));
  EXPECT_EQ(Read(ItemOf(New("KORProduct")), names), KORVtiNamedValues{}) << "neither: the names fail and drop";
}

// The source may be stored as a word or as a digit: 1 and "Made" read as made, 2 and "Bought" as
// bought. What fits neither, such as an empty text or 7, reads as unknown and is not dropped.
TEST_F(KOREZELVtiDBItemTest, SourceReadsAsTheWordForItsNumber) {
  KORDocumentRef product = New("KORProduct");
  const std::pair<const char*, const char*> cases[] = {{"", "unknown"}, {"Made", "made"},   {"2", "bought"},
                                                       {"1", "made"},   {"Bought", "bought"}, {"7", "unknown"}};
  for (const auto& [stored, read] : cases) {
    product->GetRootProduct()->SetSource(stored);
    EXPECT_EQ(Read(ItemOf(product), {"CN_SOURCE"}), (KORVtiNamedValues{{"CN_SOURCE", read}})) << stored;
  }
}

// Reading and writing match names by different rules, so a name that cannot be read may still be
// written. Back quotes around a stored name and the groups before a user property's last backslash
// are not part of the name asked.
TEST_F(KOREZELVtiDBItemTest, ParametersAreMatchedWholeWhenReadAndOnThirtyCharactersWhenWritten) {
  KORDocumentRef part = New("KORPart");
  const std::string longName = "A_PARAMETER_NAME_OF_35_CHARACTERS__";
  // The name has to be longer than 30 characters, or the difference between the two rules would
  // not show.
  ASSERT_EQ(longName.size(), 35u);
  AddParameter(part->Parameters(), longName, "long");
  AddParameter(part->Parameters(), "`Quoted Name`", "quoted");
  AddParameter(part->Parameters(), "Locked", "fixed", true);
  AddParameter(part->GetRootProduct()->UserProperties(), "Group\\Sub\\Colour", "red");
  KORIDBItem_var item = ItemOf(part);
  // Shares its first 30 characters with the long name and differs after them. Reading it finds
  // nothing, while writing it reaches the long parameter.
  const std::string first30 = longName.substr(0, 30) + "_OTHER_END";

  EXPECT_EQ(Read(item, {"Quoted Name", first30, longName, "Colour"}),
            (KORVtiNamedValues{{"Quoted Name", "quoted"}, {longName, "long"}, {"Colour", "red"}}));
  EXPECT_EQ(Write(item, first30, "written on 30"), S_OK);
  EXPECT_EQ(part->Parameters().Find(longName)->value, "written on 30");
  EXPECT_EQ(Write(item, "Quoted Name", "requoted"), S_OK);
  EXPECT_EQ(part->Parameters().Find("`Quoted Name`")->value, "requoted");
  EXPECT_EQ(Write(item, "Colour", "blue"), S_OK);
  EXPECT_EQ(part->GetRootProduct()->UserProperties().Find("Group\\Sub\\Colour")->value, "blue");
  EXPECT_EQ(Write(item, "Locked", "changed"), E_FAIL);
  EXPECT_EQ(part->Parameters().Find("Locked")->value, "fixed");
  EXPECT_EQ(Write(item, "Locked", "fixed"), S_OK) << "the value it holds is no write";
}

// One fill asks for many names: user properties are matched by their short name, and where several share
// one, the last in the list answers, whatever else lies between them.
TEST_F(KOREZELVtiDBItemTest, UserPropertiesSharingAShortNameAnswerWithTheLastOfThem) {
  // The order of the entries matters: red, blue and green share the short name "Colour", and green
  // is added last. Other names lie between them, so an answer taken from neighbours alone would be
  // wrong.
  KORDocumentRef part = New("KORPart");
  KORParameterList& properties = part->GetRootProduct()->UserProperties();
  AddParameter(properties, "A\\Colour", "red");
  AddParameter(properties, "Size", "S");
  AddParameter(properties, "B\\Colour", "blue");
  AddParameter(properties, "C\\Size\\", "M");  // ends with "\": matched whole
  AddParameter(properties, "C\\Colour", "green");
  AddParameter(properties, "Group\\Shape", "round");
  KORIDBItem_var item = ItemOf(part);

  // A name with its group, such as B\Colour, is not found, because that property is known by its
  // short name only. "Size" answers S and not M, since the entry ending in a backslash has no
  // short name.
  EXPECT_EQ(Read(item, {"Colour", "Missing", "Size", "C\\Size\\", "Shape", "B\\Colour"}),
            (KORVtiNamedValues{{"Colour", "green"}, {"Size", "S"}, {"C\\Size\\", "M"}, {"Shape", "round"}}));
  EXPECT_EQ(Write(item, "Colour", "black"), S_OK);
  // Reading takes one of the entries, but writing reaches each that shares the short name, so the
  // three can no longer differ afterwards.
  for (const char* name : {"A\\Colour", "B\\Colour", "C\\Colour"})
    EXPECT_EQ(properties.Find(name)->value, "black") << name;
}

// For this name reading and writing use different places. The write changes the parameter called
// "Material", while the read asks the product for its applied material, so the value just written
// does not come back.
TEST_F(KOREZELVtiDBItemTest, AMaterialWithAValueIsWrittenToTheMaterialParameter) {
  KORDocumentRef part = New("KORPart");
  part->GetRootProduct()->SetMaterial("Steel");
  AddParameter(part->Parameters(), "Material", "Steel");
  KORIDBItem_var item = ItemOf(part);
  EXPECT_EQ(Write(item, "Material", ""), 1) << "an empty material touches nothing";
  EXPECT_EQ(part->Parameters().Find("Material")->value, "Steel");
  EXPECT_EQ(Write(item, "Material", "Aluminium"), S_OK);
  EXPECT_EQ(part->Parameters().Find("Material")->value, "Aluminium");
  EXPECT_EQ(Read(item, {"Material"}), (KORVtiNamedValues{{"Material", "Steel"}})) << "read from the applied material";
}

TEST_F(KOREZELVtiDBItemTest, APreviewGoesToThePreviewServicesAndIsNoItemOfTheManager) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  const std::string previewEntry = Path("A.KORPart") + ".cgm";
  // The descriptor for the preview's path is made before the preview is. The lookup at the end
  // must fail all the same, so that the preview file does not appear beside the documents.
  ASSERT_TRUE(KORVtiItemManager::MakeFileDescriptor(previewEntry));
  EXPECT_EQ(ItemOf(part)->GeneratePreview("cgm"), S_OK);
  EXPECT_EQ(KORVtiPreviewServices::IsPreviewUpToDate(part.get(), "cgm"), 1);
  KORIDBItemInt_var left;
  EXPECT_EQ(KORVtiItemManager::GetFileDescriptor(KORUnicodeString::FromUTF8(previewEntry), left, 0), E_FAIL);

  // A document never saved has no preview file; the item still answers S_OK.
  EXPECT_EQ(ItemOf(New("KORPart"))->GeneratePreview("cgm"), S_OK);
}

}  // namespace
