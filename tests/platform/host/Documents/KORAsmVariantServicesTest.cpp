// Assembly variants: a generic assembly's design table and a solved variant kept in the product file, and
// what the host's variant services answer for references, instances and components.
#include "KORDocumentsFixture.h"

#include "KORAsmVariantServices.h"
#include "KORProductObject.h"

namespace {

class KORAsmVariantServicesTest : public KORDocumentsFixture {
 protected:
  // Turns the host's list into standard strings, which the assertions can compare in order and
  // print on failure.
  static std::vector<std::string> Texts(const KORListValKORUnicodeString& list) {
    std::vector<std::string> texts;
    for (const KORUnicodeString& text : list) texts.push_back(text.ToUTF8());
    return texts;
  }
  static KORIProduct_var RootOf(const KORDocumentRef& document) { return PrdGiveDocRootProduct(document->GetObject()); }
};

TEST_F(KORAsmVariantServicesTest, AGenericAssemblyAndASolvedVariantSurviveTheirFiles) {
  {
    // The block drops both document references before the fresh session begins, so what is checked
    // afterwards was read from the files and not left over in memory.
    KORDocumentRef generic = New("KORProduct");
    ASSERT_EQ(generic->GetRootProduct()->SetPartNumber("GEN"), S_OK);
    ASSERT_EQ(generic->GetRootProduct()->SetDesignTable({{"Short", "300 mm"}, {"Long", "900 mm"}}), S_OK);
    ASSERT_EQ(KORDocumentServices::SaveAs(generic, Path("Gen.KORProduct")), S_OK);
    KORDocumentRef solved = New("KORProduct");
    // In order: the part number of the generic assembly, the variant's name and its comment. The
    // link to the generic is by part number alone, and the two files are otherwise unrelated here.
    solved->GetRootProduct()->SetSolvedVariant({"GEN", "Long", "900 mm"});
    ASSERT_EQ(KORDocumentServices::SaveAs(solved, Path("Long.KORProduct")), S_OK);
  }
  FreshSession();
  KORIProduct_var generic = RootOf(Open(Path("Gen.KORProduct")));
  KORIProduct_var solved = RootOf(Open(Path("Long.KORProduct")));
  EXPECT_TRUE(KORAsmVariantServices::IsVariantGeneric(generic.get()));
  KORListValKORUnicodeString names, comments;
  EXPECT_EQ(KORAsmVariantServices::GetVariantList(generic.get(), names), S_OK);
  EXPECT_EQ(KORAsmVariantServices::GetVariantComments(generic.get(), comments), S_OK);
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"Short", "Long"}));
  EXPECT_EQ(Texts(comments), (std::vector<std::string>{"300 mm", "900 mm"}));
  KORUnicodeString genericName, variantName, variantComment;
  // Generic and solved are separate answers: having a design table does not make a product a
  // solved variant, and the solved one below is not generic.
  EXPECT_FALSE(KORAsmVariantServices::IsVariantSolved2(generic.get(), genericName, variantName, variantComment));

  EXPECT_FALSE(KORAsmVariantServices::IsVariantGeneric(solved.get()));
  // names still holds Short and Long from the successful call, so this also shows that a failing
  // call empties the list and does not leave stale names to its caller.
  EXPECT_EQ(KORAsmVariantServices::GetVariantList(solved.get(), names), E_FAIL);
  EXPECT_TRUE(names.IsEmpty());
  ASSERT_TRUE(KORAsmVariantServices::IsVariantSolved2(solved.get(), genericName, variantName, variantComment));
  EXPECT_EQ(genericName.ToUTF8(), "GEN");
  EXPECT_EQ(variantName.ToUTF8(), "Long");
  EXPECT_EQ(variantComment.ToUTF8(), "900 mm");
}

TEST_F(KORAsmVariantServicesTest, InstancesAskTheirReferenceAndComponentsThemselves) {
  KORDocumentRef generic = New("KORProduct");
  ASSERT_EQ(generic->GetRootProduct()->SetDesignTable({{"A", ""}}), S_OK);
  KORDocumentRef assembly = New("KORProduct");
  KORProductInstanceRef instance;
  // The instance carries no table itself; the answer expected for it further down comes from the
  // generic product it refers to.
  ASSERT_EQ(assembly->GetRootProduct()->AddProduct(generic, instance), S_OK);
  KORProductRef component;
  // A component is made inside the assembly with no document passed in, so its table is set on,
  // and read from, the component.
  ASSERT_EQ(assembly->GetRootProduct()->AddNewComponent("C-1", component), S_OK);
  ASSERT_EQ(component->SetDesignTable({{"Small", "s"}, {"Big", "b"}}), S_OK);

  EXPECT_TRUE(KORAsmVariantServices::IsVariantGeneric(KORIProduct_var(instance->GetObject()).get()));
  // Holding a generic instance and a component with a table does not make the assembly generic:
  // the question is not passed down to its children.
  EXPECT_FALSE(KORAsmVariantServices::IsVariantGeneric(RootOf(assembly).get()));
  KORListValKORUnicodeString names;
  EXPECT_EQ(KORAsmVariantServices::GetVariantList(KORIProduct_var(component->GetObject()).get(), names), S_OK);
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"Small", "Big"}));
  EXPECT_FALSE(KORAsmVariantServices::IsVariantGeneric(nullptr));
}

TEST_F(KORAsmVariantServicesTest, ADesignTableNamesEachVariantOnce) {
  KORDocumentRef product = New("KORProduct");
  // The whole table is refused when a name repeats, even though the first row is fine alone and
  // the comments differ. An empty name is refused likewise.
  EXPECT_EQ(product->GetRootProduct()->SetDesignTable({{"A", ""}, {"A", "again"}}), E_INVALIDARG);
  EXPECT_EQ(product->GetRootProduct()->SetDesignTable({{"", "nameless"}}), E_INVALIDARG);
  EXPECT_TRUE(product->GetRootProduct()->GetDesignTable().empty()) << "a refused table changes nothing";

  // Written empty first for the sake of the path it returns; the real content replaces it below.
  const std::string path = WriteFile("Twice.KORProduct", "");
  ASSERT_EQ(KORDocumentServices::SaveAs(product, Path("Good.KORProduct")), S_OK);
  std::string content = ReadFile(Path("Good.KORProduct"));
  // SetDesignTable refuses two equal names, so such a file cannot be made through it. The table is
  // put into the text of a well-formed file instead, just before the first closing Product tag.
  const std::string table = "<DesignTable><Variant name=\"A\" comment=\"\"/><Variant name=\"A\" comment=\"\"/></DesignTable>";
  const auto close = content.find("</Product>");
  ASSERT_NE(close, std::string::npos);
  content.insert(close, table);
  WriteFile("Twice.KORProduct", content);
  FreshSession();
  KORDocumentRef refused;
  // Reading applies the same rule as setting: the open fails as a whole, and the last error names
  // the design table.
  EXPECT_EQ(KORDocumentServices::Open(path, refused), E_FAIL);
  EXPECT_NE(KORDocumentServices::GetLastError().find("design table"), std::string::npos)
      << KORDocumentServices::GetLastError();
}

}  // namespace
