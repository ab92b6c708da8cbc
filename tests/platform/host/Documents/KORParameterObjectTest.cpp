// Parameters, user properties and inertia as the component model gives them to the attribute mapping.
#include "KORDocumentsFixture.h"

#include "KORParmDictionary.h"
#include "KORParmInterfaces.h"
#include "KORProductObject.h"

namespace {

// Each test changes a document through interface handles and then reads the document's own lists,
// or the other way round, so both views must agree. The handles are also used after the document
// is gone.
class KORParameterObjectTest : public KORDocumentsFixture {};

TEST_F(KORParameterObjectTest, PublishersGiveParametersValuedAsText) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  // The fourth field decides whether a parameter is listed as visible and the fifth whether it
  // refuses writes: Hidden is left out of the list below and Locked answers E_ACCESSDENIED.
  ASSERT_EQ(part->Parameters().Add({"Length", "Length", "12mm", true, false, ""}), S_OK);
  ASSERT_EQ(part->Parameters().Add({"Hidden", "String", "h", false, false, ""}), S_OK);
  ASSERT_EQ(part->Parameters().Add({"Locked", "String", "l", true, true, ""}), S_OK);
  // Saved here so that IsModified further down comes from SetValueFromText and not from the three
  // additions.
  ASSERT_EQ(KORDocumentServices::Save(part), S_OK);

  KORListValKORBaseUnknown_var visible;
  ASSERT_EQ(KORParmDictionary::VisibleParms(part->GetObject(), visible), S_OK);
  // Three parameters less Hidden leave two. The list counts from 1, so visible[1] is Length and
  // visible[2] is Locked.
  ASSERT_EQ(visible.Size(), 2);
  KORICkeParm_var length(visible[1].get());
  ASSERT_TRUE(length);
  EXPECT_EQ(length->GetName(), "Length");
  EXPECT_EQ(length->GetType(), "Length");
  ASSERT_EQ(length->SetValueFromText("15mm"), S_OK);
  EXPECT_EQ(part->Parameters().Find("Length")->value, "15mm");
  EXPECT_TRUE(part->IsModified());
  EXPECT_EQ(KORICkeParm_var(visible[2].get())->SetValueFromText("x"), E_ACCESSDENIED);

  KORBaseUnknown_var found;
  // A search by name also finds what the visible list leaves out.
  ASSERT_EQ(KORParmDictionary::FindParm(part->GetObject(), "Hidden", found), S_OK);
  std::string value;
  ASSERT_EQ(KORICkeParm_var(found.get())->GetValueAsText(value), S_OK);
  EXPECT_EQ(value, "h");
  EXPECT_FALSE(KORICkeParm_var(found.get())->IsVisible());
  EXPECT_EQ(KORParmDictionary::FindParm(part->GetObject(), "None", found), E_FAIL);
  // E_FAIL means that the publisher has no such name; an object of the wrong kind, here the
  // session, is refused as an argument before any name matters.
  EXPECT_EQ(KORParmDictionary::FindParm(KORSession::GetPtrSession(), "Length", found), E_INVALIDARG);

  // Made without a name, given an alias, found by it quoted.
  KORBaseUnknown_var added;
  // With an empty name the parameter is named from its type and a number, "String.1". The alias is
  // a second way to find it and does not replace that name.
  ASSERT_EQ(KORIParmPublisher_var(part->GetObject())->AddParameter("String", "", "ACME", added), S_OK);
  ASSERT_EQ(KORIAlias_var(added.get())->SetAlias("Supplier Name"), S_OK);
  ASSERT_EQ(KORParmDictionary::FindParm(part->GetObject(), "`Supplier Name`", found), S_OK);
  EXPECT_EQ(KORICkeParm_var(found.get())->GetName(), "String.1");
}

TEST_F(KORParameterObjectTest, UserPropertiesAndInertiaOfAProduct) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  // GetMass takes the middle number of one of the two sets: mode 1, set here, reads 15.6 from the
  // first, and mode 0 reads 11.7 from the second.
  part->GetRootProduct()->SetInertia({{2.0, 15.6, 9.0}, {1.5, 11.7, 7.0}, 1});
  KORIProduct_var product = PrdGiveDocRootProduct(part->GetObject());
  KORBaseUnknown_var publisher;
  ASSERT_EQ(KORIPrdProperties_var(product.get())->GetUserPropertyPublisher(publisher), S_OK);
  KORBaseUnknown_var property;
  ASSERT_EQ(KORIParmPublisher_var(publisher.get())->AddParameter("String", "Supplier", "ACME", property), S_OK);
  EXPECT_EQ(part->GetRootProduct()->UserProperties().Find("Supplier")->value, "ACME");
  KORListValKORBaseUnknown_var all;
  ASSERT_EQ(KORParmDictionary::VisibleParms(publisher.get(), all, false), S_OK);
  EXPECT_EQ(all.Size(), 1);
  EXPECT_EQ(part->Parameters().Size(), 0u) << "user properties are not the document's parameters";

  KORIInertia_var inertia(product.get());
  double mass = 0;
  ASSERT_EQ(inertia->GetMass(mass), S_OK);
  EXPECT_EQ(mass, 15.6);
  ASSERT_EQ(inertia->SetMode(0), S_OK);
  ASSERT_EQ(inertia->GetMass(mass), S_OK);
  EXPECT_EQ(mass, 11.7) << "the main body";
  ASSERT_EQ(inertia->SetMode(1), S_OK);

  // Parameters asked for outlive nothing: once the document goes they answer failures.
  ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  // Removal takes the document out of the session, but this reference would still hold it. Both
  // steps are needed before the handles below are really left without a document.
  part.reset();
  std::string value;
  EXPECT_EQ(KORICkeParm_var(property.get())->GetValueAsText(value), E_FAIL);
  EXPECT_EQ(inertia->GetMass(mass), E_FAIL);
}

}  // namespace
