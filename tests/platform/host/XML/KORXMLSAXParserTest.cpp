// SAX: callbacks in document order, faults reported with their place, handler exceptions passed through.
#include "KORXMLSAXParser.h"
#include "KORTestFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Records the parser's callbacks as one string, so that a test can compare a whole parse, order
// included, with a single expected text. Start and end callbacks append to the log at once, while
// character data is collected aside and written out at the next tag. Tests that look for a missing
// entry search the same log, and one makes the handler throw at a chosen element.
class Recorder : public KORXMLSAXHandler {
 public:
  void StartDocument() override { log += "[doc"; }
  void EndDocument() override { log += "doc]"; }
  void StartElement(const std::string& name, const std::vector<KORXMLAttribute>& attributes) override {
    FlushText();
    log += "<" + name;
    for (const auto& a : attributes) log += " " + a.name + "=" + a.value;
    log += ">";
    // Thrown after the element is logged, so the log still shows where the parse was stopped. With
    // stopAt empty no element matches, as an element has a name.
    if (name == stopAt) throw std::runtime_error("stop at " + name);
  }
  void EndElement(const std::string& name) override {
    FlushText();
    log += "</" + name + ">";
  }
  // A SAX parser may hand over one run of text in several calls, for instance around an entity or
  // a CDATA section, so the pieces are joined here.
  void Characters(std::string_view text) override { pending += text; }

  std::string log;
  std::string stopAt;

 private:
  // Text of blanks and line breaks alone is dropped, which keeps the indentation of the input out
  // of the log.
  void FlushText() {
    if (pending.find_first_not_of(" \n") != std::string::npos) log += "'" + pending + "'";
    pending.clear();
  }
  std::string pending;
};

TEST(KORXMLSAXParserTest, CallbacksFollowTheDocument) {
  Recorder recorder;
  ASSERT_TRUE(KORXMLSAXParser::ParseMemory(
      "<p:Root xmlns:p='urn:x' z='1' a='2'>\n <Text>caf\xC3\xA9 &amp; <![CDATA[<b>]]></Text>\n <Empty/></p:Root>",
      recorder));
  // Names keep their prefix and the namespace declaration arrives as a plain attribute. An empty
  // element gives a start and an end like any other.
  EXPECT_EQ(recorder.log, "[doc<p:Root xmlns:p=urn:x z=1 a=2><Text>'café & <b>'</Text><Empty></Empty></p:Root>doc]");
}

TEST(KORXMLSAXParserTest, TruncatedFileStopsWithItsPlace) {
  KORTestFolder folder{"korxml"};
  const std::string path = folder.Write("cut.xml", "<Root>\n<A>\n<B x='1'/>\n");
  Recorder recorder;
  KORXMLStatus status = KORXMLSAXParser::ParseFile(path, recorder);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.Error().file, path);
  EXPECT_GE(status.Error().line, 3);  // the last line read
  // EndDocument must not be called for a parse that failed.
  EXPECT_EQ(recorder.log.find("doc]"), std::string::npos);
  EXPECT_FALSE(KORXMLSAXParser::ParseFile(folder.File("missing.xml"), recorder));
}

TEST(KORXMLSAXParserTest, InternalEntitiesExpandExternalOnesAreNeverRead) {
  KORTestFolder folder{"korxml"};
  const std::string secret = folder.Write("secret.txt", "TOP-SECRET");
  Recorder recorder;
  ASSERT_TRUE(KORXMLSAXParser::ParseMemory(
      "<!DOCTYPE R [<!ENTITY x SYSTEM 'file://" + secret + "'><!ENTITY y 'inner'>]><R>&y;|&x;</R>", recorder));
  EXPECT_NE(recorder.log.find("inner"), std::string::npos) << recorder.log;
  EXPECT_EQ(recorder.log.find("TOP-SECRET"), std::string::npos) << recorder.log;
}

TEST(KORXMLSAXParserTest, AttributeValuesComeAsTheDocumentMeansThem) {
  Recorder recorder;
  ASSERT_TRUE(KORXMLSAXParser::ParseMemory(
      "<!DOCTYPE R [<!ENTITY y 'in&#38;#38;ner'>]><R a='x&amp;y&#60;' b='&y;'/>", recorder));
  // The handler gets finished values: a becomes x&y< and b, through the doubly escaped entity,
  // in&ner.
  EXPECT_EQ(recorder.log, "[doc<R a=x&y< b=in&ner></R>doc]");
}

TEST(KORXMLSAXParserTest, HandlerExceptionStopsTheParseAndReachesTheCaller) {
  Recorder recorder;
  recorder.stopAt = "B";
  EXPECT_THROW((void)KORXMLSAXParser::ParseMemory("<R><A/><B/><C/></R>", recorder), std::runtime_error);
  EXPECT_EQ(recorder.log.find("<C>"), std::string::npos);
}

}  // namespace
