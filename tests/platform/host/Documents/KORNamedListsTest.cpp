// Named lists of a document (properties, parameters, user properties, drawing texts, instances): after an
// entry in the middle goes, the others keep their order and are still found by name, and a name in use is
// still refused.
#include "KORDocumentsFixture.h"
#include "KORTestLabel.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace {

// Puts different kinds of named list behind the same few functions so that one test can run on all
// of them, and checks generated names against a plain search. Each NamedList entry adapts one list
// of a document to add, remove, find and names, which the parameterised test calls without knowing
// the list. The later tests cover names of the form base.number: one follows fixed steps, and two
// hand their list to Walk, which adds, removes and renames at random and compares each generated
// name with LowestFree.
struct NamedList {
  std::string name;
  std::string type;  // of the document holding the list
  std::function<HRESULT(const KORDocumentRef&, const std::string&)> add;
  std::function<HRESULT(const KORDocumentRef&, const std::string&)> remove;
  std::function<bool(const KORDocumentRef&, const std::string&)> find;
  std::function<std::vector<std::string>(const KORDocumentRef&)> names;
};

KORDrawingView& FirstView(const KORDocumentRef& drawing) {
  // The sheet and view are made on first use, because the adapters get a new, empty drawing and
  // have no setup step. Later calls find the same view, so add, remove and find work on one list.
  if (drawing->GetDrawing()->GetSheets().empty()) {
    KORDrawingSheetRef sheet;
    KORDrawingViewRef view;
    drawing->GetDrawing()->AddSheet("Sheet.1", sheet);
    sheet->AddView("Table", view);
  }
  return *drawing->GetDrawing()->GetSheets().front()->GetViews().front();
}

std::vector<std::string> ParameterNames(const KORParameterList& list) {
  std::vector<std::string> names;
  for (const auto& parameter : list.All()) names.push_back(parameter.name);
  return names;
}

// The part the product's instances already show, or a new one.
KORDocumentRef PartFor(const KORProduct& product) {
  // Reusing the part of the first instance keeps the 200 additions of the test on one referenced
  // document instead of creating a part for each.
  if (!product.GetChildren().empty()) return product.GetChildren().front()->GetReferenceDocument();
  KORDocumentRef part;
  KORFileMenuMethods::New("KORPart", part);
  return part;
}

const NamedList kLists[] = {
    {"document properties", "KORPart",
     [](const KORDocumentRef& d, const std::string& n) {
       std::string held;
       // The adapter looks the name up before setting it, so a name in use answers E_INVALIDARG as
       // the other lists do and the test can expect one result for all of them.
       return d->GetDocProperty(n, held) == S_OK ? E_INVALIDARG : d->SetDocProperty(n, "v");
     },
     [](const KORDocumentRef& d, const std::string& n) { return d->RemoveDocProperty(n); },
     [](const KORDocumentRef& d, const std::string& n) {
       std::string held;
       return d->GetDocProperty(n, held) == S_OK;
     },
     [](const KORDocumentRef& d) {
       std::vector<std::string> names;
       for (const auto& [name, value] : d->DocProperties()) names.push_back(name);
       return names;
     }},
    {"parameters", "KORPart",
     [](const KORDocumentRef& d, const std::string& n) { return d->Parameters().Add({n, "String", "v", true, false, ""}); },
     [](const KORDocumentRef& d, const std::string& n) { return d->Parameters().Remove(n); },
     [](const KORDocumentRef& d, const std::string& n) { return d->Parameters().Find(n) != nullptr; },
     [](const KORDocumentRef& d) { return ParameterNames(d->Parameters()); }},
    {"user properties", "KORPart",
     [](const KORDocumentRef& d, const std::string& n) {
       return d->GetRootProduct()->UserProperties().Add({n, "String", "v", true, false, ""});
     },
     [](const KORDocumentRef& d, const std::string& n) { return d->GetRootProduct()->UserProperties().Remove(n); },
     [](const KORDocumentRef& d, const std::string& n) { return d->GetRootProduct()->UserProperties().Find(n) != nullptr; },
     [](const KORDocumentRef& d) { return ParameterNames(d->GetRootProduct()->UserProperties()); }},
    {"drawing texts", "KORDrawing",
     [](const KORDocumentRef& d, const std::string& n) {
       KORDrawingTextRef text;
       return FirstView(d).AddText(n, "v", text);
     },
     [](const KORDocumentRef& d, const std::string& n) { return FirstView(d).RemoveText(n); },
     [](const KORDocumentRef& d, const std::string& n) { return FirstView(d).FindText(n) != nullptr; },
     [](const KORDocumentRef& d) {
       std::vector<std::string> names;
       for (const auto& text : FirstView(d).GetTexts()) names.push_back(text->GetName());
       return names;
     }},
    {"instances", "KORProduct",
     [](const KORDocumentRef& d, const std::string& n) {
       KORProductInstanceRef instance;
       return d->GetRootProduct()->AddProduct(PartFor(*d->GetRootProduct()), instance, n);
     },
     [](const KORDocumentRef& d, const std::string& n) {
       // Removal takes the instance and not its name, so the name is looked up first; the test
       // removes only names it has added.
       return d->GetRootProduct()->RemoveProduct(d->GetRootProduct()->FindInstance(n));
     },
     [](const KORDocumentRef& d, const std::string& n) { return d->GetRootProduct()->FindInstance(n) != nullptr; },
     [](const KORDocumentRef& d) {
       std::vector<std::string> names;
       for (const auto& instance : d->GetRootProduct()->GetChildren()) names.push_back(instance->GetInstanceName());
       return names;
     }},
};

class KORNamedListsTest : public KORDocumentsFixture, public testing::WithParamInterface<NamedList> {};

// The vector expected mirrors the list step by step. Order is checked by comparing all names at
// once, and lookup by asking for each name, because a list can keep the right order while its
// lookup by name has gone stale.
TEST_P(KORNamedListsTest, RemovingInTheMiddleKeepsOrderAndFinding) {
  const NamedList& list = GetParam();
  KORDocumentRef document = New(list.type);
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    expected.push_back("E" + std::to_string(i));
    ASSERT_EQ(list.add(document, expected.back()), S_OK) << expected.back();
  }
  EXPECT_EQ(list.add(document, "E150"), E_INVALIDARG) << "a name in use is refused";
  // The first, a middle and the last entry: removing E0 shifts all the others, E57 shifts those
  // behind it, and E199 shifts none.
  for (const char* gone : {"E0", "E57", "E199"}) {
    ASSERT_EQ(list.remove(document, gone), S_OK) << gone;
    expected.erase(std::find(expected.begin(), expected.end(), gone));
    EXPECT_FALSE(list.find(document, gone)) << gone;
  }
  EXPECT_EQ(list.names(document), expected);
  for (const auto& name : expected) EXPECT_TRUE(list.find(document, name)) << name;
  // E58 began at index 58 and is at 56 once E0 and E57 are gone, so a lookup still using old
  // positions would miss it.
  EXPECT_EQ(list.add(document, "E58"), E_INVALIDARG) << "an entry that moved up still holds its name";
  ASSERT_EQ(list.add(document, "E57"), S_OK) << "a removed name is free again";
  // A name added again goes to the end and does not return to its former place.
  expected.push_back("E57");
  EXPECT_EQ(list.names(document), expected);
  EXPECT_TRUE(list.find(document, "E57"));
}

INSTANTIATE_TEST_SUITE_P(Lists, KORNamedListsTest, testing::ValuesIn(kLists), KORTestCaseName());

class KORInstanceNamesTest : public KORDocumentsFixture {};

TEST_F(KORInstanceNamesTest, RenamesAndRemovalsFreeNamesForTheNextInstances) {
  KORDocumentRef bolt = SavedPart("Bolt.KORPart", "Bolt");
  KORDocumentRef assembly = New("KORProduct");
  KORProduct& product = *assembly->GetRootProduct();
  // The handles are kept in creation order, so instances[1] is "Bolt.2" at first and stays the
  // same instance through renames.
  std::vector<KORProductInstanceRef> instances(4);
  for (auto& instance : instances) ASSERT_EQ(product.AddProduct(bolt, instance), S_OK);
  EXPECT_EQ(instances[3]->GetInstanceName(), "Bolt.4");

  ASSERT_EQ(instances[1]->SetInstanceName("Head"), S_OK);
  EXPECT_EQ(product.FindInstance("Head"), instances[1]);
  EXPECT_EQ(product.FindInstance("Bolt.2"), nullptr) << "the old name is free";
  EXPECT_EQ(instances[2]->SetInstanceName("Head"), E_INVALIDARG) << "the new name is taken";
  KORProductRef component;
  ASSERT_EQ(product.AddNewComponent("Nut", component, "Nut.1"), S_OK);
  EXPECT_EQ(instances[2]->SetInstanceName("Nut.1"), E_INVALIDARG) << "components share the names";

  KORProductInstanceRef next;
  // In use now are Bolt.1, Bolt.3, Bolt.4, Head and Nut.1, so counting from 1 stops at 2. A
  // counter that only grows would give Bolt.5.
  ASSERT_EQ(product.AddProduct(bolt, next), S_OK);
  EXPECT_EQ(next->GetInstanceName(), "Bolt.2") << "the lowest free number, freed by the rename";
  ASSERT_EQ(product.RemoveProduct(instances[0]), S_OK);
  ASSERT_EQ(product.AddProduct(bolt, next), S_OK);
  EXPECT_EQ(next->GetInstanceName(), "Bolt.1") << "freed by the removal";
  ASSERT_EQ(product.RemoveComponent(component), S_OK);
  EXPECT_EQ(product.FindComponent("Nut.1"), nullptr);
  // This rename also gives up "Bolt.3", which the next unnamed instance receives.
  ASSERT_EQ(instances[2]->SetInstanceName("Nut.1"), S_OK) << "freed by the component's removal";
  EXPECT_EQ(product.FindInstance("Nut.1"), instances[2]);
  ASSERT_EQ(product.AddProduct(bolt, next), S_OK);
  EXPECT_EQ(next->GetInstanceName(), "Bolt.3");
}

// Generated names over a random walk of adds with and without a name, removals and renames: each name given
// is the one counting from 1 to the first free number gives.
struct NamingWalk {
  // Covers whatever shares the names, not just the entries that size counts; LowestFree would
  // otherwise expect a name that is already taken.
  std::function<bool(const std::string&)> inUse;
  std::function<std::string(const std::string& base)> addUnnamed;  // answers the name given
  std::function<void(const std::string&)> addNamed;
  std::function<std::size_t()> size;
  std::function<void(std::size_t)> removeAt;
  std::function<void(std::size_t, const std::string&)> renameAt;  // so that the entry holds the name
};

// The slow but obvious answer the lists are measured against. With Bolt.1 and Bolt.3 in use it
// tries 1, then 2, and returns "Bolt.2". The loop has no upper limit and ends because a finite
// list leaves some number free.
std::string LowestFree(const std::string& base, const std::function<bool(const std::string&)>& inUse) {
  for (int n = 1;; ++n)
    if (std::string name = base + "." + std::to_string(n); !inUse(name)) return name;
}

void Walk(const NamingWalk& list, const std::vector<std::string>& bases) {
  // The fixed seed gives the same steps on each run, so the step number in a failure message can
  // be reproduced.
  std::mt19937 random(20240611);
  for (int step = 0; step < 1500; ++step) {
    const std::string& base = bases[random() % bases.size()];
    // Numbers run from 1 to 20 only, so named entries often fall where generated names are due and
    // leave gaps between them.
    const std::string numbered = base + "." + std::to_string(1 + random() % 20);
    switch (random() % 6) {
      case 0:
      case 1: {
        // Worked out before the addition, since afterwards the new name is itself in use and the
        // search would go past it.
        const std::string expected = LowestFree(base, list.inUse);
        ASSERT_EQ(list.addUnnamed(base), expected) << "step " << step;
        break;
      }
      case 2:
        if (!list.inUse(numbered)) list.addNamed(numbered);
        break;
      case 3:
      case 4:
        // The size check also guards the modulo, which would divide by zero on an empty list.
        if (list.size() > 0) list.removeAt(random() % list.size());
        break;
      default:
        // A name in use is skipped here and in the named addition, because the callbacks expect
        // success; refusals are tested elsewhere.
        if (list.size() > 0 && !list.inUse(numbered)) list.renameAt(random() % list.size(), numbered);
    }
  }
}

TEST(KORGeneratedNamesTest, ParametersAreGivenTheLowestFreeNumberOfTheirType) {
  KORParameterList parameters;
  // Returns a copy of the name, so the calls below don't pass a reference into the list they are
  // changing.
  const auto nameAt = [&](std::size_t i) { return parameters.All()[i].name; };
  Walk({[&](const std::string& name) { return parameters.Find(name) != nullptr; },
        [&](const std::string& type) {
          // The empty name asks the list to generate one from the type, so type "Length" gives
          // "Length.1" in an empty list.
          EXPECT_EQ(parameters.Add({"", type, "v", true, false, ""}), S_OK);
          return parameters.All().back().name;
        },
        [&](const std::string& name) { EXPECT_EQ(parameters.Add({name, "Real", "v", true, false, ""}), S_OK); },
        [&] { return parameters.Size(); },
        // Removed, or left out of the list read again from a file.
        [&](std::size_t i) {
          // The parity of the index chooses between two ways of losing an entry: even ones are
          // removed singly, odd ones vanish when the whole list is loaded again. Names must be
          // free after either.
          if (i % 2 == 0) {
            EXPECT_EQ(parameters.Remove(nameAt(i)), S_OK);
            return;
          }
          std::vector<KORParameter> kept = parameters.All();
          kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
          // Load gets a full copy without the entry, so whatever the list keeps for finding free
          // numbers has to match the new content and not the old.
          parameters.Load(std::move(kept));
        },
        // An alias is found as a name is: a parameter given another alias frees the one it had.
        [&](std::size_t i, const std::string& name) { EXPECT_EQ(parameters.SetAlias(nameAt(i), name), S_OK); }},
       {"String", "Length"});
}

TEST_F(KORInstanceNamesTest, InstancesAreGivenTheLowestFreeNumberOfTheirPart) {
  // Each key equals its part's number and one of the bases given to Walk. All three must agree,
  // since the key selects the part and the expected name is built from the base.
  std::map<std::string, KORDocumentRef> parts = {{"Bolt", SavedPart("Bolt.KORPart", "Bolt")},
                                                 {"Nut", SavedPart("Nut.KORPart", "Nut")}};
  KORDocumentRef assembly = New("KORProduct");
  KORProduct& product = *assembly->GetRootProduct();
  // Both lookups are needed: a component named "Bolt.2" blocks that number for instances too.
  Walk({[&](const std::string& name) { return product.FindInstance(name) || product.FindComponent(name); },
        [&](const std::string& part) {
          KORProductInstanceRef instance;
          EXPECT_EQ(product.AddProduct(parts[part], instance), S_OK);
          // If the addition failed, an empty name goes back, which makes the comparison in Walk
          // fail instead of dereferencing null.
          return instance ? instance->GetInstanceName() : std::string();
        },
        // Components share the names.
        [&](const std::string& name) {
          KORProductRef component;
          EXPECT_EQ(product.AddNewComponent("Washer", component, name), S_OK);
        },
        [&] { return product.GetChildren().size(); },
        [&](std::size_t i) { EXPECT_EQ(product.RemoveProduct(product.GetChildren()[i]), S_OK); },
        [&](std::size_t i, const std::string& name) {
          // The index is drawn from the size of GetChildren, so it has to be applied to that same
          // list.
          EXPECT_EQ(product.GetChildren()[i]->SetInstanceName(name), S_OK);
        }},
       {"Bolt", "Nut"});
}

}  // namespace
