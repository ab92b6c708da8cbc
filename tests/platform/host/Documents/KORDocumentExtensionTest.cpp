// A module's data extension of a document type, reached through the document's object as the module
// reaches it, made once and destroyed with the document.
#include "KORDocumentsFixture.h"

#include "KORDocumentObject.h"

#include <KORDictionary.h>
#include <KORTie.h>

// A named namespace: the registration macros define members that must be reachable from the dictionary.
namespace kordocs_test {

int& ExtensionsAlive() {
  static int alive = 0;
  return alive;
}

class KORITestDocData : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual int Touch() = 0;
};
KORDeclareHandle(KORITestDocData);

template <class Impl>
class TIEKORITestDocData : public KORTieBase<KORITestDocData, Impl> {
 public:
  using KORTieBase<KORITestDocData, Impl>::KORTieBase;
  int Touch() override { return this->Target()->Touch(); }
};

// Extends parts only, as the module's document items extend the host's types.
class KORETestDocData : public KORBaseUnknown {
  KORDeclareClass
 public:
  KORETestDocData() { ++ExtensionsAlive(); }
  ~KORETestDocData() override { --ExtensionsAlive(); }
  int Touch() { return ++_touches; }

 private:
  int _touches = 0;
};

KORImplementInterface(KORITestDocData, "{3B0F5F5E-7C61-4E5B-9B0E-2D1F6C8A9E41}", KORBaseUnknown, "KORDocumentsTests")
KORImplementClass(KORETestDocData, KORDataExtension, KORBaseUnknown, "KORPart", "KORDocumentsTests")
KORImplementTIE(KORITestDocData, KORETestDocData)

}  // namespace kordocs_test

namespace {
using namespace kordocs_test;

class KORDocumentExtensionTest : public KORDocumentsFixture {
 protected:
  void SetUp() override {
    KORDocumentsFixture::SetUp();
    ExtensionsAlive() = 0;
    KORDictionaryOwnerScope owner("KORDocumentsTests", "KORDocumentsTests");
    KORFillDictionary(KORETestDocData::MetaObject(), KORITestDocData::MetaObject(),
                      &CreateTIEKORITestDocDataKORETestDocData);
  }
  void TearDown() override {
    KORDocumentsFixture::TearDown();
    KORRemoveDictionaryEntries("KORDocumentsTests");
  }
};

TEST_F(KORDocumentExtensionTest, DataExtensionLivesAndDiesWithItsDocument) {
  KORDocumentRef part = New("KORPart");
  KORDocumentRef drawing = New("KORDrawing");
  {
    KORITestDocData_var data(part->GetObject());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Touch(), 1);
    KORITestDocData_var again(part->GetObject());
    EXPECT_EQ(again->Touch(), 2) << "one extension per document, its state kept";
    EXPECT_EQ(KORDocumentObject::DocumentOf(data.get()), part) << "the extension leads back to its document";
    KORITestDocData_var none(drawing->GetObject());
    EXPECT_FALSE(none) << "a drawing is not of the extended type";
  }
  EXPECT_EQ(ExtensionsAlive(), 1) << "kept by the document's object between queries";
  ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  EXPECT_EQ(ExtensionsAlive(), 1) << "the document is still held here, and its extension with it";
  part.reset();
  EXPECT_EQ(ExtensionsAlive(), 0);
}

TEST_F(KORDocumentExtensionTest, ExtensionOfADocumentGoesWhenTheSessionEnds) {
  KORITestDocData_var(New("KORPart")->GetObject())->Touch();
  EXPECT_EQ(ExtensionsAlive(), 1) << "the session holds the document";
  KORSession::End();
  EXPECT_EQ(ExtensionsAlive(), 0);
  KORSession::Create();
}

}  // namespace
