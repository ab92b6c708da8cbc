// Texts a document file cannot hold are refused where they are set, so that a save never writes a file its
// own open refuses; the document and its file stay as they were.
#include "KORDocumentsFixture.h"

#include "KORDocText.h"

#include <functional>

namespace {

// Sets `text` somewhere in a part or a drawing: as a name or as a value.
using Setter = std::function<HRESULT(KORDocument&, const std::string&)>;

// One place where a text can be set. `type` is passed to New() as the document type and also ends
// the saved file's name, so "KORPart" gives Good.KORPart.
struct SetterCase {
  const char* label;
  const char* type;
  Setter set;
};

// `text` is a std::string rather than a char pointer because one of the cases carries a NUL byte
// in the middle.
struct BadText {
  const char* label;
  std::string text;
};

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of their types. They print the label, which keeps raw control bytes out of the test
// output.
void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.label; }
void PrintTo(const BadText& c, std::ostream* os) { *os << c.label; }

// Returns the "Title" text that SavedGoodDocument adds to a drawing; the cases that call this rely
// on it having been added.
KORDrawingTextRef TitleText(KORDocument& drawing) { return drawing.GetDrawing()->AllTexts().at(0); }

// The lambdas dereference without checking, so each `type` must be a document that has what its
// lambda touches. The names "Length" and "Supplier" and the first sheet, view and text must match
// what SavedGoodDocument creates; otherwise a setter could fail for a reason other than the text.
const SetterCase kSetters[] = {
    {"DocPropertyValue", "KORPart", [](KORDocument& d, const std::string& t) { return d.SetDocProperty("Weight", t); }},
    {"DocPropertyName", "KORPart", [](KORDocument& d, const std::string& t) { return d.SetDocProperty(t, "1"); }},
    {"PropertySetValue", "KORPart",
     [](KORDocument& d, const std::string& t) { return d.SetProperty("KORSummaryInformation", "Author", t); }},
    {"PropertySetKey", "KORPart",
     [](KORDocument& d, const std::string& t) { return d.SetProperty("KORSummaryInformation", t, "x"); }},
    {"ParameterValue", "KORPart", [](KORDocument& d, const std::string& t) { return d.Parameters().SetValue("Length", t); }},
    {"NewParameter", "KORPart",
     [](KORDocument& d, const std::string& t) { return d.Parameters().Add({"Other", "String", t, true, false, ""}); }},
    {"ParameterAlias", "KORPart", [](KORDocument& d, const std::string& t) { return d.Parameters().SetAlias("Length", t); }},
    {"UserPropertyValue", "KORPart",
     [](KORDocument& d, const std::string& t) { return d.GetRootProduct()->UserProperties().SetValue("Supplier", t); }},
    {"PartNumber", "KORPart", [](KORDocument& d, const std::string& t) { return d.GetRootProduct()->SetPartNumber(t); }},
    {"Description", "KORPart", [](KORDocument& d, const std::string& t) { return d.GetRootProduct()->SetDescription(t); }},
    {"Revision", "KORPart", [](KORDocument& d, const std::string& t) { return d.GetRootProduct()->SetRevision(t); }},
    {"Material", "KORPart", [](KORDocument& d, const std::string& t) { return d.GetRootProduct()->SetMaterial(t); }},
    {"ShapeRepresentation", "KORPart",
     [](KORDocument& d, const std::string& t) { return d.GetRootProduct()->ShapeRepresentations().Add(t); }},
    {"DesignTableComment", "KORPart",
     [](KORDocument& d, const std::string& t) { return d.GetRootProduct()->SetDesignTable({{"V1", t}}); }},
    {"TextString", "KORDrawing", [](KORDocument& d, const std::string& t) { return TitleText(d)->SetString(t); }},
    {"TextAlias", "KORDrawing", [](KORDocument& d, const std::string& t) { return TitleText(d)->SetAlias(t); }},
    {"SheetFormat", "KORDrawing",
     [](KORDocument& d, const std::string& t) { return d.GetDrawing()->GetSheets().at(0)->SetFormatName(t); }},
    {"NewText", "KORDrawing",
     [](KORDocument& d, const std::string& t) {
       KORDrawingTextRef text;
       return d.GetDrawing()->GetSheets().at(0)->GetViews().at(0)->AddText("Note", t, text);
     }},
};

// A hex escape takes in every hex digit that follows it, so the character after each one matters:
// `k` and `[` end theirs. The NUL case passes its length, 5, because a plain literal would stop at
// "12", which is a good text. In the last case E9 opens a three-byte UTF-8 sequence that never
// continues.
const BadText kBadTexts[] = {
    {"StartOfHeading", "12\x01kg"},
    {"VerticalTab", "a\x0B"},
    {"Escape", "\x1B[1m"},
    {"Nul", std::string("12\0kg", 5)},
    {"NotUtf8", "caf\xE9"},
};

class KORDocumentTextTest : public KORDocumentsFixture,
                            public testing::WithParamInterface<std::tuple<SetterCase, BadText>> {
 protected:
  // A saved document of the case's type with a value in every place a case sets.
  KORDocumentRef SavedGoodDocument(const std::string& path) {
    KORDocumentRef document = New(std::get<0>(GetParam()).type);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(document->Parameters().Add({"Length", "String", "12", true, false, ""}), S_OK);
    // The root product and the drawing are each filled only if the document has one, so one helper
    // serves both types.
    if (KORProduct* product = document->GetRootProduct()) {
      EXPECT_EQ(product->SetPartNumber("Bracket"), S_OK);
      EXPECT_EQ(product->UserProperties().Add({"Supplier", "String", "ACME", true, false, ""}), S_OK);
    }
    if (KORDrawing* drawing = document->GetDrawing()) {
      KORDrawingSheetRef sheet;
      KORDrawingViewRef view;
      KORDrawingTextRef text;
      EXPECT_EQ(drawing->AddSheet("Sheet.1", sheet), S_OK);
      EXPECT_EQ(sheet->AddView("Front", view), S_OK);
      EXPECT_EQ(view->AddText("Title", "Bracket", text), S_OK);
    }
    // Saving comes last, so the additions above are not pending changes when the test later checks
    // IsModified().
    EXPECT_EQ(KORDocumentServices::SaveAs(document, path), S_OK) << KORDocumentServices::GetLastError();
    return document;
  }
};

TEST_P(KORDocumentTextTest, RefusedWhereSetAndTheFileStaysReadable) {
  const auto& [setter, bad] = GetParam();
  const std::string path = Path(std::string("Good.") + setter.type);
  KORDocumentRef document = SavedGoodDocument(path);
  // Read after the good save and before the refused set, so it is the baseline for the size check
  // at the end.
  const std::string before = ReadFile(path);

  EXPECT_EQ(setter.set(*document, bad.text), E_INVALIDARG);
  EXPECT_FALSE(document->IsModified()) << "a refused text changes nothing";
  // The save must still succeed after the refusal, and it writes to the path that is reopened
  // below.
  EXPECT_EQ(KORDocumentServices::Save(document), S_OK) << KORDocumentServices::GetLastError();

  FreshSession();
  KORDocumentRef read;
  ASSERT_EQ(KORDocumentServices::Open(path, read), S_OK) << KORDocumentServices::GetLastError();
  EXPECT_EQ(ReadFile(path).size(), before.size());
}

INSTANTIATE_TEST_SUITE_P(Places, KORDocumentTextTest, testing::Combine(testing::ValuesIn(kSetters), testing::ValuesIn(kBadTexts)),
                         [](const testing::TestParamInfo<std::tuple<SetterCase, BadText>>& info) {
                           // Test names must be unique and hold only letters, digits and
                           // underscores, so labels must too. The first pair becomes
                           // DocPropertyValue_StartOfHeading; 18 places and 5 texts give 90 tests.
                           return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
                         });

// The quick pass over printable ASCII gives the full check's answer for every byte, wherever it stands in
// a text long enough for the compiler's wide compares, and for texts that need decoding.
TEST(KORDocCanHoldTest, AgreesWithTheFullCheckForEveryByte) {
  const std::string run(40, 'a');
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int code = 0; code < 256; ++code) {
    const char byte = static_cast<char>(code);
    // The byte stands alone, last, first and in the middle, in texts of 1, 41, 41 and 81 bytes.
    for (const std::string& text : {std::string(1, byte), run + byte, byte + run, run + byte + run})
      EXPECT_EQ(KORDocCanHold(text), KORDocTextRefusal(text).empty()) << "byte 0x" << std::hex << code;
  }
  // In order: DEL alone, a complete two-byte character before a long run, a cut-off sequence after
  // one, and the three whitespace controls.
  const std::string decoded[] = {"\x7F", "caf\xC3\xA9 " + run, run + "\xE9", "a\tb\nc\rd"};
  for (const std::string& text : decoded)
    EXPECT_EQ(KORDocCanHold(text), KORDocTextRefusal(text).empty()) << text;
  // Agreement alone would also hold if both checks were wrong in the same way, so these two lines
  // fix the answers at the edges: DEL, `~` (7E) and space (20) are accepted, 1F just below space
  // is refused.
  EXPECT_TRUE(KORDocCanHold(run + "\x7F~ "));
  EXPECT_FALSE(KORDocCanHold(run + "\x1F"));
}

// A separate fixture, because KORDocumentTextTest takes parameters and so cannot be used with
// TEST_F.
class KORDocumentTextRoundTripTest : public KORDocumentsFixture {};

// What XML holds comes back exactly: line breaks, tabs and returns in values are content, not layout.
TEST_F(KORDocumentTextRoundTripTest, WhitespaceAndMarkupComeBackAsSet) {
  // An XML parser turns a literal CR LF into LF, and literal tabs and line breaks in attributes
  // into spaces, so these survive only if written as character references. The `&amp;` is five
  // characters of content: it must not come back as a bare `&`.
  const std::string value = "line one\r\nline two\tcolumn <b>&amp;</b> \"quoted\"";
  KORDocumentRef part = New("KORPart");
  ASSERT_EQ(part->SetDocProperty("Notes", value), S_OK);
  ASSERT_EQ(part->GetRootProduct()->SetDescription(value), S_OK);
  ASSERT_EQ(part->Parameters().Add({"Remark", "String", value, true, false, ""}), S_OK);
  ASSERT_EQ(KORDocumentServices::SaveAs(part, Path("Notes.KORPart")), S_OK) << KORDocumentServices::GetLastError();

  FreshSession();
  KORDocumentRef read = Open(Path("Notes.KORPart"));
  // ASSERT stops the test here, before a null document is dereferenced below; the Find check
  // further down does the same for the parameter.
  ASSERT_TRUE(read);
  std::string notes;
  ASSERT_EQ(read->GetDocProperty("Notes", notes), S_OK);
  EXPECT_EQ(notes, value);
  EXPECT_EQ(read->GetRootProduct()->Texts().description, value);
  ASSERT_TRUE(read->Parameters().Find("Remark"));
  EXPECT_EQ(read->Parameters().Find("Remark")->value, value);
}

}  // namespace
