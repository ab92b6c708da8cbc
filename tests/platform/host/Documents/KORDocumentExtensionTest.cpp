// A module's data extension of a document type, reached through the document's object as the module
// reaches it, made once and destroyed with the document.
#include "KORDocumentsFixture.h"

#include "KORDocumentObject.h"
#include "KORProductObject.h"

#include <KORDictionary.h>
#include <KORTie.h>

// A named namespace: the registration macros define members that must be reachable from the dictionary.
namespace kordocs_test {

// The count sits in a function-local static, which is made on first call, so no order of static
// initialisation matters. The constructor and destructor of KORETestDocData move it by one, and
// SetUp sets it back to zero for each test.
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
  // Forwards to the extension, so the count lives there and not in the tie; handles taken one
  // after another on the same document see one running count.
  int Touch() override { return this->Target()->Touch(); }
};

// Extends parts and components only, as the module's document items extend the host's types.
class KORETestDocData : public KORBaseUnknown {
  KORDeclareClass
 public:
  KORETestDocData() { ++ExtensionsAlive(); }
  ~KORETestDocData() override { --ExtensionsAlive(); }
  // Returns how often this very object was called: 1 shows a fresh extension, 2 the same one
  // reached again.
  int Touch() { return ++_touches; }

 private:
  int _touches = 0;
};

// KORPart and ASMPRODUCT in the class registration are the types extended. The tests rely on both:
// a part and a component answer the interface, a drawing and a root product do not.
KORImplementInterface(KORITestDocData, "{3B0F5F5E-7C61-4E5B-9B0E-2D1F6C8A9E41}", KORBaseUnknown, "KORDocumentsTests")
KORImplementClass(KORETestDocData, KORDataExtension, KORBaseUnknown, "KORPart", "KORDocumentsTests", "ASMPRODUCT")
KORImplementTIE(KORITestDocData, KORETestDocData)

}  // namespace kordocs_test

namespace {
using namespace kordocs_test;

class KORDocumentExtensionTest : public KORDocumentsFixture {
 protected:
  void SetUp() override {
    KORDocumentsFixture::SetUp();
    ExtensionsAlive() = 0;
    // TearDown removes the entries by this owner name, so the string has to be the same in both
    // places.
    KORDictionaryOwnerScope owner("KORDocumentsTests", "KORDocumentsTests");
    KORFillDictionary(KORETestDocData::MetaObject(), KORITestDocData::MetaObject(),
                      &CreateTIEKORITestDocDataKORETestDocData);
  }
  void TearDown() override {
    // The fixture goes down first, so whatever it destroys still finds the extension's
    // registration in place.
    KORDocumentsFixture::TearDown();
    KORRemoveDictionaryEntries("KORDocumentsTests");
  }
};

TEST_F(KORDocumentExtensionTest, DataExtensionLivesAndDiesWithItsDocument) {
  KORDocumentRef part = New("KORPart");
  KORDocumentRef drawing = New("KORDrawing");
  {
    // The handles live in an inner block, so none of them is left to hold the extension when it is
    // counted after the block.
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
  // The handle is a temporary and New's result is not kept, so after this statement the session
  // alone keeps the part and its extension alive.
  KORITestDocData_var(New("KORPart")->GetObject())->Touch();
  EXPECT_EQ(ExtensionsAlive(), 1) << "the session holds the document";
  KORSession::End();
  EXPECT_EQ(ExtensionsAlive(), 0);
  // End leaves no session, so one is made again before the fixture's teardown runs.
  KORSession::Create();
}

TEST_F(KORDocumentExtensionTest, DataExtensionOfAComponentGoesWithIt) {
  KORDocumentRef assembly = New("KORProduct");
  KORIProduct_var root = PrdGiveDocRootProduct(assembly->GetObject());
  KORIProduct_var component;
  ASSERT_EQ(KORIAProducts_var(root.get())->AddNewProduct("Rahmen", component), S_OK);
  {
    KORITestDocData_var data(component.get());
    ASSERT_TRUE(data) << "extensions declared on \"ASMPRODUCT\" attach to components";
    EXPECT_EQ(data->Touch(), 1);
    EXPECT_EQ(KORITestDocData_var(component.get())->Touch(), 2) << "one extension, its state kept";
    EXPECT_FALSE(KORITestDocData_var(root.get())) << "a root product is no component";
  }
  EXPECT_EQ(ExtensionsAlive(), 1);
  // With the test's own handle gone, a count still at 1 shows the document's hold on the
  // component.
  component = nullptr;
  EXPECT_EQ(ExtensionsAlive(), 1) << "the document holds its component";
  ASSERT_EQ(KORIAProducts_var(root.get())->Remove("Rahmen.1"), S_OK);
  EXPECT_EQ(ExtensionsAlive(), 0) << "removed with its component";

  ASSERT_EQ(KORIAProducts_var(root.get())->AddNewProduct("Zweiter", component), S_OK);
  KORITestDocData_var(component.get())->Touch();
  component = nullptr;
  EXPECT_EQ(ExtensionsAlive(), 1);
  ASSERT_EQ(KORDocumentServices::Remove(assembly), S_OK);
  // Both the root handle and the assembly reference are let go before counting, so neither can
  // keep the document alive.
  root = nullptr;
  assembly.reset();
  EXPECT_EQ(ExtensionsAlive(), 0) << "destroyed with the document";
}

}  // namespace
