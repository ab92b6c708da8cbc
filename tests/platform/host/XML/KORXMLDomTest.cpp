// DOM: tree building rules, parse of well-formed and malformed input, and what a failed parse leaves.
#include "KORXMLParser.h"
#include "KORTestFolder.h"
#include "KORTestGuard.h"
#include "KORXMLWriter.h"

#include <gtest/gtest.h>

namespace {

// Checks the XML tree and its parser. The first tests build nodes by hand to pin the rules for
// attributes, child references, allowed shapes and copies; the later ones parse inline text or
// files from a temporary folder and look at the tree that comes out. Two parameterized suites run
// one body over a table, one for entity expansion and one for malformed input with the line the
// error must name. Parsing returns a status and fills the document passed in, so a test asserts
// the status before it reads the tree.
TEST(KORXMLNodeTest, AttributesKeepInsertionOrderAndPlaceOnReplace) {
  KORXMLNode element = KORXMLNode::Element("Instance");
  element.SetAttribute("name", "Bolt.1");
  element.SetAttribute("a11", "1");
  element.SetAttribute("activity", "1");
  element.SetAttribute("a11", "0.5");  // replaced where it stands
  ASSERT_EQ(element.Attributes().size(), 3u);
  EXPECT_EQ(element.Attributes()[0].name, "name");
  // The second a11 overwrites the value at index 1 instead of adding a fourth attribute, so
  // activity stays at index 2.
  EXPECT_EQ(element.Attributes()[1], (KORXMLAttribute{"a11", "0.5"}));
  EXPECT_EQ(element.Attributes()[2].name, "activity");
  EXPECT_TRUE(element.RemoveAttribute("a11"));
  // The result tells whether something was removed, so a second removal of the same name gives
  // false.
  EXPECT_FALSE(element.RemoveAttribute("a11"));
  EXPECT_EQ(element.GetAttribute("missing", "fallback"), "fallback");
}

TEST(KORXMLNodeTest, ChildReferencesSurviveLaterAppends) {
  KORXMLNode root = KORXMLNode::Element("Root");
  // The reference is held across a hundred appends to the same parent and then written through. If
  // adding children moved the existing nodes, it would dangle.
  KORXMLNode& first = root.AppendElement("First");
  for (int i = 0; i < 100; ++i) root.AppendElement("Other");
  first.SetAttribute("still", "here");
  EXPECT_EQ(root.FirstChildElement("First")->GetAttribute("still"), "here");
  EXPECT_EQ(root.ChildElements("Other").size(), 100u);
}

TEST(KORXMLNodeTest, RefusesShapesXmlCannotHold) {
  KORXMLNode text = KORXMLNode::Text("t");
  // A node of the wrong kind for the call gives logic_error, while a bad name or a forbidden child
  // of the document gives invalid_argument.
  EXPECT_THROW(text.AppendElement("child"), std::logic_error);
  EXPECT_THROW(text.SetAttribute("a", "b"), std::logic_error);
  EXPECT_THROW(KORXMLNode::Element(""), std::invalid_argument);
  KORXMLDocument document("Root");
  EXPECT_THROW(document.AppendElement("SecondRoot"), std::invalid_argument);
  EXPECT_THROW(document.AppendText("stray"), std::invalid_argument);
  // SetRoot replaces the root instead of adding to it, so the count stays at one where
  // AppendElement was refused.
  document.SetRoot(KORXMLNode::Element("Other"));
  EXPECT_EQ(document.Root()->Name(), "Other");
  EXPECT_EQ(document.ChildCount(), 1u);
}

TEST(KORXMLNodeTest, CopyIsDeep) {
  KORXMLDocument document("Root");
  document.Root()->AppendElement("Child").SetAttribute("v", "1");
  KORXMLDocument copy = document;
  // The change is made in a grandchild, so a copy that shared nodes below the root would show up
  // in the original.
  copy.Root()->FirstChildElement("Child")->SetAttribute("v", "2");
  EXPECT_EQ(document.Root()->FirstChildElement("Child")->GetAttribute("v"), "1");
  EXPECT_FALSE(copy == document);
}

TEST(KORXMLParserTest, ReadsNodeKindsInOrder) {
  const std::string text =
      "<?xml version='1.0' encoding='UTF-8'?>\n"
      "<!-- head -->\n"
      "<Root b='2' a='1'>\n"
      "  <Item>one &amp; two</Item>\n"
      "  <![CDATA[<raw>]]>\n"
      "  <?target data?>\n"
      "  <!-- inner -->\n"
      "  <Empty/>\n"
      "</Root>";
  KORXMLDocument document;
  ASSERT_TRUE(KORXMLParser::ParseMemory(text, document, "inline.xml"));
  // The comment and the root are the two children; the XML declaration is no node of the tree.
  ASSERT_EQ(document.ChildCount(), 2u);
  EXPECT_EQ(document.Child(0).Kind(), KORXMLNodeKind::Comment);
  const KORXMLNode& root = *document.Root();
  ASSERT_EQ(root.Attributes().size(), 2u);
  EXPECT_EQ(root.Attributes()[0].name, "b");  // document order, not sorted
  // The blank runs between the children are dropped by default, which leaves Item, the CDATA
  // section, the processing instruction, the comment and Empty.
  ASSERT_EQ(root.ChildCount(), 5u);
  EXPECT_EQ(root.Child(0).TextContent(), "one & two");
  EXPECT_EQ(root.Child(1).Kind(), KORXMLNodeKind::CData);
  EXPECT_EQ(root.Child(1).Value(), "<raw>");
  EXPECT_EQ(root.Child(2).Kind(), KORXMLNodeKind::ProcessingInstruction);
  EXPECT_EQ(root.Child(2).Name(), "target");
  EXPECT_EQ(root.Child(3).Kind(), KORXMLNodeKind::Comment);
  EXPECT_EQ(root.Child(4).Name(), "Empty");
}

TEST(KORXMLParserTest, BlankTextIsKeptOnlyWhenAsked) {
  KORXMLDocument document;
  KORXMLParseOptions options;
  options.keepBlankText = true;
  ASSERT_TRUE(KORXMLParser::ParseMemory("<R>\n  <A/>\n</R>", document, {}, options));
  // The three children are the line break with its indent, the element A, and the line break
  // before the end tag. The default options below leave just A.
  EXPECT_EQ(document.Root()->ChildCount(), 3u);
  ASSERT_TRUE(KORXMLParser::ParseMemory("<R>\n  <A/>\n</R>", document));
  EXPECT_EQ(document.Root()->ChildCount(), 1u);
}

TEST(KORXMLParserTest, ExternalEntitiesAreNeverLoaded) {
  KORTestFolder folder{"korxml"};
  // The file really exists and can be read, so its text would turn up in the tree if the parser
  // followed the entity.
  const std::string secret = folder.Write("secret.txt", "TOP-SECRET");
  const std::string text = "<!DOCTYPE R [<!ENTITY x SYSTEM 'file://" + secret +
                           "'><!ENTITY y 'inner'>]><R>&x;|&y;</R>";
  KORXMLDocument document;
  ASSERT_TRUE(KORXMLParser::ParseMemory(text, document));
  EXPECT_EQ(document.Root()->TextContent().find("TOP-SECRET"), std::string::npos);
  EXPECT_NE(document.Root()->TextContent().find("inner"), std::string::npos);
}

// One use of the entities x, y and z that the test declares: the document body, and what the
// root's text and attribute must hold afterwards.
struct EntityCase {
  const char* label;
  const char* text;
  const char* content;    // of the root
  const char* attribute;  // the root's "a"
};

// GoogleTest finds this by argument lookup and prints the label of a failing case instead of the
// raw bytes of the struct.
void PrintTo(const EntityCase& c, std::ostream* os) { *os << c.label; }

class KORXMLEntityTest : public testing::TestWithParam<EntityCase> {};

// Entities of the document expand wherever they are used, each use alike; an external one is never read.
TEST_P(KORXMLEntityTest, ExpandAsDeclared) {
  KORTestFolder folder{"korxml"};
  const std::string secret = folder.Write("secret.txt", "TOP-SECRET");
  // The value of y is read twice. The declaration turns &#38; into an ampersand, leaving
  // in&#38;ner, and each use parses that again to give in&ner. A single level of escaping would
  // leave a bare ampersand in the replacement text, which is not well-formed.
  const std::string text = "<!DOCTYPE R [<!ENTITY x SYSTEM 'file://" + secret +
                           "'><!ENTITY y 'in&#38;#38;ner'><!ENTITY z '<B>&y;</B>'>]>" + GetParam().text;
  KORXMLDocument document;
  ASSERT_TRUE(KORXMLParser::ParseMemory(text, document));
  EXPECT_EQ(document.Root()->TextContent(), GetParam().content);
  EXPECT_EQ(document.Root()->GetAttribute("a"), GetParam().attribute);
}

// In the second case each use of x gives nothing, so just the bar is left. In the third, the text
// sits inside the B elements that z brings in, and TextContent still gathers it from there. The
// labels become test names, so they must be unique and hold letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Uses, KORXMLEntityTest,
    testing::Values(EntityCase{"twice", "<R>&y;|&y;</R>", "in&ner|in&ner", ""},
                    EntityCase{"external_twice", "<R>&x;|&x;</R>", "|", ""},
                    EntityCase{"holding_an_element", "<R>&z;&z;</R>", "in&nerin&ner", ""},
                    EntityCase{"in_an_attribute", "<R a='&y;|&amp;&#60;'/>", "", "in&ner|&<"}),
    [](const testing::TestParamInfo<EntityCase>& info) { return std::string(info.param.label); });

TEST(KORXMLParserTest, AnEntityHoldingAnElementGivesItsTree) {
  KORXMLDocument document;
  ASSERT_TRUE(KORXMLParser::ParseMemory("<!DOCTYPE R [<!ENTITY z '<B c=\"1\">t</B>'>]><R>a&z;b</R>", document));
  const KORXMLNode& root = *document.Root();
  // The entity leaves no node of its own: its element stands directly between the two pieces of
  // text, which are not merged.
  ASSERT_EQ(root.ChildCount(), 3u);
  EXPECT_EQ(root.Child(0).Value(), "a");
  EXPECT_EQ(root.Child(1).Name(), "B");
  EXPECT_EQ(root.Child(1).GetAttribute("c"), "1");
  EXPECT_EQ(root.Child(2).Value(), "b");
}

// Input that must fail to parse, with the line, counted from 1, that the error must give.
struct MalformedCase {
  const char* label;
  const char* text;
  int line;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.label; }

class KORXMLMalformedTest : public testing::TestWithParam<MalformedCase> {};

// A failed parse names file, line and cause, and leaves the caller's tree as it was.
TEST_P(KORXMLMalformedTest, FailsWithPlaceAndKeepsTarget) {
  KORTestFolder folder{"korxml"};
  const std::string path = folder.Write("bad.xml", GetParam().text);
  KORXMLDocument document("Untouched");
  document.Root()->SetAttribute("keep", "me");
  // The copy is deep, so it still shows the old tree if the failed parse changes the document.
  const KORXMLDocument before = document;

  KORXMLStatus status = KORXMLParser::ParseFile(path, document);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.Error().file, path);
  EXPECT_EQ(status.Error().line, GetParam().line);
  EXPECT_FALSE(status.Error().message.empty());
  EXPECT_NE(status.Error().ToString().find(path + ":"), std::string::npos);
  EXPECT_TRUE(document == before);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, KORXMLMalformedTest,
    testing::Values(MalformedCase{"truncated", "<Root>\n  <Child a='1'>\n    <Leaf/>\n", 4},
                    MalformedCase{"mismatched", "<Root>\n<A></B>\n</Root>", 2},
                    MalformedCase{"unquoted", "<Root>\n\n<A a=1/></Root>", 3},
                    MalformedCase{"two_roots", "<A/>\n<B/>", 2},
                    MalformedCase{"text_only", "just text", 1},
                    MalformedCase{"empty", "", 1},
                    MalformedCase{"cut_in_attribute", "<Root>\n<A name='Bol", 2},
                    MalformedCase{"bad_entity", "<R>&nosuch;</R>", 1}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.label); });

TEST(KORXMLParserTest, MissingAndFolderInputsAreClearErrors) {
  KORTestFolder folder{"korxml"};
  KORXMLDocument document;
  KORXMLStatus missing = KORXMLParser::ParseFile(folder.File("none.xml"), document);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.Error().ToString().find("none.xml"), std::string::npos);
  EXPECT_NE(missing.Error().message.find("No such file"), std::string::npos);
  KORXMLStatus isFolder = KORXMLParser::ParseFile(folder.Path(), document);
  ASSERT_FALSE(isFolder);
  EXPECT_NE(isFolder.Error().message.find("folder"), std::string::npos);
  // Both failures left the default document as it was, without a root.
  EXPECT_EQ(document.Root(), nullptr);
  KORTestGuard guard("parsing a device");
  // Reading /dev/zero yields bytes without end, so the refusal has to come from the kind of the
  // file and not from its content.
  KORXMLStatus device = KORXMLParser::ParseFile("/dev/zero", document);
  ASSERT_FALSE(device);
  EXPECT_EQ(device.Error().message, "is not a regular file");
}

}  // namespace
