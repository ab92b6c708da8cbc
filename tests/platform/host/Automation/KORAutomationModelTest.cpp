// The automation model from scripts: the documents collection over a real session on disk, automation
// documents and products, items by name (registered or made through the dictionary), resolutions and the
// call hooks.
#include "KORAutomationFixture.h"

#include "KORAutomationDocument.h"
#include "KORDictionary.h"
#include "KORFrame.h"
#include "KORICreateInstance.h"
#include "KORIVBExtension.h"
#include "KORScriptManager.h"
#include "KORVAutomationResolution.h"

#include <fstream>

// An automation object of a module, made by name through its code extension, as the module's are.
class TestVB : public KORBaseObject {
  // Pairs with KORImplementClass below the class. SetUp uses the class's meta object as the key
  // under which its adapters are registered.
  KORDeclareClass
 public:
  TestVB() : KORBaseObject("TestVB") {
    AddMethod(u"Hello", 1, 0, 1, [](const KORDispatchArgs& args) {
      // The argument is optional and is read only once it is known to be there: no argument gives
      // "hello world", "bolt" gives "hello bolt".
      return KORVariant(u"hello " + (args.IsMissing(0) ? std::u16string(u"world") : args.String(0)));
    });
  }
  // The object is its own automation object, so the requested name is ignored. The reference added
  // here belongs to the caller, who has to release it.
  HRESULT GetObjects(BSTR, KORVABase** out) {
    if (!out) return E_POINTER;
    AddRef();
    *out = this;
    return S_OK;
  }
  // As the module's objects build theirs: the frame's application, GetItem, the item's name, this object.
  HRESULT GetResolution(KORAutomationResolution** out) {
    // The result is cleared before anything can fail, so a caller who gets an error also finds a
    // null pointer. The resolution test checks this once the frame is gone.
    if (!out) return E_POINTER;
    *out = nullptr;
    KORVABase* application = nullptr;
    // The frame is the only way to the application here, so without one the method ends at this
    // point and passes the error on.
    if (HRESULT hr = KORGetAutomationApplication(KORApplicationFrame::GetFrame(), &application); FAILED(hr)) return hr;
    // Takes over the reference obtained above, so that each return below releases it.
    KORVABase_var held;
    held.Attach(application);
    KORScriptManager* manager = nullptr;
    KORResolutionFactory* factory = nullptr;
    // The order matters: the manager is used only if getting it succeeded, because the second call
    // is skipped after a failure of the first. Either failure is reported as E_FAIL.
    if (FAILED(KORScriptManager::Get(&manager)) || FAILED(manager->GetResolutionFactory(&factory))) return E_FAIL;
    // The resolution is filled in piece by piece after this: the application as parent, the method
    // GetItem, the argument TestVB. Together they read as app:GetItem("TestVB"), the expression
    // the test expects.
    if (HRESULT hr = factory->CreateResolution(out); FAILED(hr)) return hr;
    (*out)->SetParent(held.get());
    (*out)->SetMethodName("GetItem");
    (*out)->AddStringArgument("TestVB", 0, 0);
    (*out)->SetResolvedObject(this, 1, 1);
    return S_OK;
  }
};
KORImplementClass(TestVB, KORImplementation, KORBaseObject, "KORnull", "TestAutomation")

class TestVBExt : public KORBaseUnknown {
  KORDeclareClass
 public:
  // Makes a new object on each call, which is why two GetItem calls for the same name give
  // different objects. The cast matters because a void pointer forgets its type: the receiver can
  // only turn it back into the type that was put in, a KORBaseUnknown.
  HRESULT CreateInstance(void** out) {
    if (!out) return E_UNEXPECTED;
    *out = static_cast<KORBaseUnknown*>(new TestVB());
    return S_OK;
  }
};
// Ties this extension to the name TestVB. Asking for an item of that name can thus reach
// CreateInstance without the name having been registered as an item.
KORImplementClass(TestVBExt, KORCodeExtension, KORBaseUnknown, "TestVB", "TestAutomation")

// The adapter of an automation interface, bracketing each call with the host's hooks.
template <class Impl>
class HookedIVBExtension : public KORTieBase<KORIVBExtension, Impl> {
 public:
  using KORTieBase<KORIVBExtension, Impl>::KORTieBase;
  // The bracket lives until the method returns, so observers are told before the target runs and
  // again after its result is ready. The 1 given to it is the index they receive.
  HRESULT GetObjects(BSTR name, KORVABase** out) override {
    KORAutomationCallBracket bracket(this->Target(), 1);
    return this->Target()->GetObjects(name, out);
  }
};
// Written by hand because the adapter has to be the hooked one. It has the shape of the creation
// functions that the TIE macros supply for the other two interfaces, so the dictionary takes all
// three alike.
KORBaseUnknown* CreateHookedIVBExtension(KORBaseUnknown* object) {
  return kor_detail::MakeTie<HookedIVBExtension<TestVB>, TestVB>(object, KORIVBExtension::ClassId());
}
// These macros supply the two CreateTIE functions that SetUp registers; each name is made of the
// interface followed by the class.
KORImplementTIE(KORVAutomationResolution, TestVB)
KORImplementTIE(KORICreateInstance, TestVBExt)

namespace {

// Gives each test a dictionary in which TestVB can be made by name, adapted to both automation
// interfaces. The entries are added after the base is set up and removed again, so they do not
// leak into other tests.
class KORAutomationModelTest : public KORAutomationTest {
 protected:
  void SetUp() override {
    KORAutomationTest::SetUp();
    // The scope lasts to the end of SetUp, so the three entries below are recorded under this
    // owner. TearDown removes them by the same name; an entry made outside the scope would be
    // missed.
    KORDictionaryOwnerScope owner("TestAutomation", "TestAutomation");
    KORFillDictionary(TestVB::MetaObject(), KORIVBExtension::MetaObject(), &CreateHookedIVBExtension);
    KORFillDictionary(TestVB::MetaObject(), KORVAutomationResolution::MetaObject(),
                      &CreateTIEKORVAutomationResolutionTestVB);
    KORFillDictionary(TestVBExt::MetaObject(), KORICreateInstance::MetaObject(), &CreateTIEKORICreateInstanceTestVBExt);
  }
  void TearDown() override {
    // The base goes first, while the adapters are still registered; the entries are removed only
    // after it.
    KORAutomationTest::TearDown();
    KORRemoveDictionaryEntries("TestAutomation");
  }

  // Two parts and an assembly of them (the bolt twice) saved in the folder, then all closed.
  void BuildAssemblyOnDisk() {
    // Several tests depend on details set here. The bolt is placed twice, giving three instances
    // of two documents. Supplier is set twice, so that only its last value may remain. The closing
    // order counts too: the assembly goes first, since the bolt is refused as long as the assembly
    // points at it. A failed assertion here leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(Run(R"(
      local docs = app.Documents
      local bolt = docs:Add("Part")
      bolt.Product.PartNumber = "Bolt"
      bolt:SaveAs(folder .. "/Bolt.KORPart")
      local plate = docs:Add("KORPart")
      plate.Product.PartNumber = "Plate"
      plate:SaveAs(folder .. "/Plate.KORPart")
      local asm = docs:Add("Product")
      asm.Product.PartNumber = "Assembly"
      assert(asm.Product:AddComponent(bolt) == "Bolt.1")
      assert(asm.Product:AddComponent(bolt, "Bolt.2") == "Bolt.2")
      assert(asm.Product:AddComponent(plate) == "Plate.1")
      asm:SetProperty("Project", "Gearbox")
      asm:SetParameter("Mass", "12.5", "Mass")
      asm.Product:SetUserProperty("Supplier", "Acme")
      asm.Product:SetUserProperty("Supplier", "Acme Gears")
      asm:SaveAs(folder .. "/Assembly.KORProduct")
      assert(docs.Count == 3)
      assert(app.ActiveDocument == asm)
      -- the assembly points at the bolt: the bolt cannot leave the session first
      local ok, e = pcall(function() bolt:Close() end)
      assert(not ok and e.member == "Close", tostring(e))
      asm:Close() bolt:Close() plate:Close()
      assert(docs.Count == 0)
    )")) << _last;
  }
};

TEST_F(KORAutomationModelTest, DocumentsCollectionOpensWhatAScriptBuiltOnDisk) {
  BuildAssemblyOnDisk();
  // Opening the assembly alone brings in the bolt and the plate, hence three documents. Its three
  // instances point at only two of them, because the bolt is used twice. The collection lists the
  // assembly last, after the documents it needs. A position is twelve numbers counted from 1, so
  // [12] is the final 30.5, and setting one marks the document as unsaved until Save.
  ASSERT_TRUE(Run(R"(
    local docs = app.Documents
    local asm = docs:Open(folder .. "/Assembly.KORProduct")
    assert(docs.Count == 3, docs.Count)
    assert(asm.Name == "Assembly.KORProduct" and asm.FullName == folder .. "/Assembly.KORProduct")
    assert(asm.Type == "KORProduct" and asm.Saved)
    assert(asm:GetProperty("Project") == "Gearbox" and asm:GetProperty("None") == nil)
    assert(app.ActiveDocument == asm and docs.ActiveDocument == asm)
    -- the same document reads as the same object by position, name and path
    local bolt = docs:Item("Bolt.KORPart")
    assert(bolt == docs:Item(folder .. "/Bolt.KORPart"))
    assert(asm.Parent.Name == "Documents" and asm.Application == app and app.Parent == app)
    local names = asm.Product.Instances
    assert(#names == 3 and names[1] == "Bolt.1" and names[2] == "Bolt.2" and names[3] == "Plate.1")
    assert(asm.Product:ReferenceOf("Bolt.2") == folder .. "/Bolt.KORPart")
    assert(#asm.Pointed == 2)
    assert(asm:Parameter("Mass") == "12.5" and asm.Parameters[1] == "Mass" and asm:Parameter("None") == nil)
    assert(asm.Product:UserProperty("Supplier") == "Acme Gears" and #asm.Product.UserProperties == 1)
    local seen = {}
    for i, doc in automation.items(docs) do seen[i] = doc.Name end
    assert(#seen == 3 and seen[3] == "Assembly.KORProduct", table.concat(seen, ","))
    asm.Product:SetPosition("Plate.1", {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30.5})
    assert(asm.Product:Position("Plate.1")[12] == 30.5)
    assert(not asm.Saved)
    asm:Save()
    assert(asm.Saved)
  )")) << _last;
}

TEST_F(KORAutomationModelTest, WithAFrameTheActiveDocumentIsThatOfTheCurrentEditor) {
  // The frame has to exist before the script adds documents, since each of the two parts is
  // expected to get an editor in it. The active document then follows the current editor: b after
  // being added last, a after Activate.
  KORApplicationFrame::Create(nullptr);
  ASSERT_TRUE(Run(R"(
    local docs = app.Documents
    local a = docs:Add("Part")
    local b = docs:Add("Part")
    assert(app.ActiveDocument == b)
    a:Activate()
    assert(app.ActiveDocument == a and docs.ActiveDocument == a)
  )")) << _last;
  KORFrmEditorRef current = KORApplicationFrame::GetFrame()->GetCurrentEditor();
  ASSERT_TRUE(current);
  // Part1 is a, the first part added, so Activate has moved the frame's own current editor and not
  // just what scripts are told.
  EXPECT_EQ(current->GetDocument()->GetDisplayName(), "Part1");
  EXPECT_EQ(KORApplicationFrame::GetFrame()->GetEditors().size(), 2u);
  // The session ends while its editors' frame still exists. The frame was made by this test and is
  // global, so it is taken down here; a later test would otherwise start with one.
  KORSession::End();
  KORApplicationFrame::Destroy();
}

TEST_F(KORAutomationModelTest, ADrawingBuiltByScriptKeepsItsSheetsViewsAndTextsOnDisk) {
  BuildAssemblyOnDisk();
  // The drawing is closed and opened again before anything is read, so the checks see what the
  // file holds and not what was left in memory. The text starts empty and gets its value after the
  // link and the alias, and all three have to survive together.
  ASSERT_TRUE(Run(R"(
    local docs = app.Documents
    local asm = docs:Open(folder .. "/Assembly.KORProduct")
    local sheet = docs:Add("Drawing")
    local d = sheet.Drawing
    d:AddSheet("Sheet.1")
    d:SetSheetFormat("Sheet.1", "A3")
    d:AddView("Sheet.1", "Front view", asm)
    d:AddText("Sheet.1", "Front view", "TitleNumber", "")
    d:SetLink("Sheet.1", "Front view", "TitleNumber", "PartNumber")
    d:SetAlias("Sheet.1", "Front view", "TitleNumber", "NUMBER")
    d:SetText("Sheet.1", "Front view", "TitleNumber", "Assembly")
    sheet:SaveAs(folder .. "/Assembly.KORDrawing")
    sheet:Close()
    local again = docs:Open(folder .. "/Assembly.KORDrawing").Drawing
    assert(again.Sheets[1] == "Sheet.1" and again:SheetFormat("Sheet.1") == "A3")
    assert(again:Views("Sheet.1")[1] == "Front view")
    assert(again:ViewedDocument("Sheet.1", "Front view") == folder .. "/Assembly.KORProduct")
    assert(again:Text("Sheet.1", "Front view", "TitleNumber") == "Assembly")
    assert(again:Link("Sheet.1", "Front view", "TitleNumber") == "PartNumber")
    assert(again:Alias("Sheet.1", "Front view", "TitleNumber") == "NUMBER")
  )")) << _last;
  // An unknown sheet is refused by name instead of giving an empty text. The second script shows
  // that merely reading Drawing on a part is an error, not nil.
  EXPECT_FALSE(Run("local d = app.Documents:Add('Drawing').Drawing d:Text('Sheet.9', 'v', 't')"));
  EXPECT_NE(_last.find("no sheet Sheet.9"), std::string::npos) << _last;
  EXPECT_FALSE(Run("local d = app.Documents:Add('Part').Drawing"));
  EXPECT_NE(_last.find("is no drawing"), std::string::npos) << _last;
}

TEST_F(KORAutomationModelTest, RefusalsReachTheScriptWithTheirReasonAndLeaveTheSessionAlone) {
  BuildAssemblyOnDisk();
  struct Case {
    const char* script;
    const char* says;
  };
  // The refusals cover a missing file, an unknown type, a position out of range, a closed
  // document, a save without a file name, a drawing asked for a product, a product added to itself
  // and a write to a read-only property.
  const Case cases[] = {
      {"app.Documents:Open(folder .. '/Missing.KORPart')", "cannot open"},
      {"app.Documents:Add('Spreadsheet')", "cannot make a new document of type Spreadsheet"},
      {"app.Documents:Item(7)", "no such document in session: 7"},
      {"local d = app.Documents:Add('Part') d:Close() d:Save()", "is no longer in session"},
      {"app.Documents:Add('Part'):Save()", "cannot save Part"},
      {"app.Documents:Add('Drawing').Product:Instances()", "has no product"},
      {"local p = app.Documents:Add('Product') p.Product:AddComponent(p)", "cannot add"},
      {"app.Name = 'Other'", "Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Counted anew for each case, because the session lives through the whole loop and a document
    // added by one script is still there for the next.
    const std::size_t before = KORSession::GetPtrSession()->GetDocuments().size();
    EXPECT_FALSE(Run(c.script));
    // A failed HRESULT has its top bit set and is therefore negative as a signed number.
    EXPECT_LT(Failure().code, 0);
    EXPECT_EQ(Failure().line, 2);
    EXPECT_NE(_last.find(c.says), std::string::npos) << _last;
    // Only what the script itself added is there: nothing half-opened.
    EXPECT_LE(KORSession::GetPtrSession()->GetDocuments().size(), before + 1);
  }
}

TEST_F(KORAutomationModelTest, OpeningAMalformedFileGivesAClearErrorAndAddsNothing) {
  // The temporary stream closes the file at the end of the statement, so the script finds the text
  // complete. The element left open makes it malformed XML.
  std::ofstream(_folder / "Broken.KORPart") << "<KORDocument type=\"KORPart\"><unclosed>";
  EXPECT_FALSE(Run("app.Documents:Open(folder .. '/Broken.KORPart')"));
  EXPECT_NE(_last.find("Broken.KORPart"), std::string::npos) << _last;
  EXPECT_TRUE(KORSession::GetPtrSession()->GetDocuments().empty());
}

TEST_F(KORAutomationModelTest, GetItemReachesRegisteredObjectsAndObjectsMadeByName) {
  // Registers the application under a second name, so the script can compare the result with app
  // itself. It asks for "workbench" in lower case, which shows that case does not matter in the
  // lookup.
  ASSERT_EQ(KORAutomationApplication::Get()->RegisterItem("Workbench", KORAutomationApplication::Get()->AsDispatch()), S_OK);
  ASSERT_TRUE(Run(R"(
    assert(app:GetItem("workbench") == app)
    local vb = app:GetItem("TestVB")
    assert(vb:Hello() == "hello world" and vb:Hello("bolt") == "hello bolt")
    assert(vb.Name == "TestVB" and vb.Application == app)
    -- a new object each time, as the module's objects hold no state
    assert(app:GetItem("TestVB") ~= vb)
  )")) << _last;
  EXPECT_FALSE(Run("local x = app:GetItem('NoSuchThing')"));
  // An unknown name has its own error code, and the message quotes the name as the script wrote
  // it.
  EXPECT_EQ(Failure().code, E_INVALIDARG);
  EXPECT_NE(_last.find("no automation object is known as \"NoSuchThing\""), std::string::npos) << _last;
}

TEST_F(KORAutomationModelTest, AutomationInterfaceAdaptersBracketEachCallWithTheHooks) {
  std::vector<std::pair<int, bool>> seen;
  // The observer writes to a local vector by reference, so it has to be removed before the vector
  // goes out of scope.
  const int observer = KORAutomationCallHooks::AddObserver(
      [&](const KORBaseUnknown*, int index, bool before) { seen.emplace_back(index, before); });
  ASSERT_TRUE(Run("local vb = app:GetItem('TestVB')")) << _last;
  KORAutomationCallHooks::RemoveObserver(observer);
  // One GetItem makes one call to GetObjects, and this is reported twice with the index given in
  // HookedIVBExtension: first before, then after. A depth of 0 shows that each bracket opened was
  // closed.
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}}));
  EXPECT_EQ(KORAutomationCallHooks::Depth(), 0);
}

TEST_F(KORAutomationModelTest, AResolutionNamesHowAScriptReachesTheObject) {
  // GetResolution asks the frame for the application, so it has to be there first.
  KORApplicationFrame::Create(nullptr);
  KORComPtr<IDispatch> made;
  ASSERT_EQ(KORCreateAutomationObject("TestVB", made), S_OK);
  void* base = nullptr;
  ASSERT_EQ(made->QueryInterface(KORBaseUnknown::ClassId(), &base), S_OK);
  KORBaseUnknown_var object;
  // QueryInterface has already added a reference for this pointer. Attach takes it over, where an
  // ordinary assignment would add another.
  object.Attach(static_cast<KORBaseUnknown*>(base));
  KORVAutomationResolution_var resolver(object);
  ASSERT_TRUE(resolver);
  KORAutomationResolution* raw = nullptr;
  ASSERT_EQ(resolver->GetResolution(&raw), S_OK);
  KORVar<KORBaseUnknown> resolution;
  // Holds the reference that GetResolution handed out, so raw can be used until the end of the
  // test.
  resolution.Attach(raw);
  EXPECT_EQ(raw->GetExpression().ToUTF8(), "app:GetItem(\"TestVB\")");
  // Both sides are compared as KORBaseUnknown, since pointers to different interfaces of one
  // object need not be equal.
  EXPECT_TRUE(KORBaseUnknown_var(raw->GetResolvedObject()) == object);
  // The expression a recorder writes is one a script can run.
  _engine->SetGlobalObject("resolution", raw->AsDispatch());
  // Builds the chunk return app:GetItem("TestVB") and runs it. This makes another TestVB, so the
  // script checks what the object answers and not that it is the same one.
  ASSERT_TRUE(Run("local again = load('return ' .. resolution.Expression)() assert(again:Hello() == 'hello world')"))
      << _last;
  // Without a frame (batch) there is no application to start the expression from.
  KORApplicationFrame::Destroy();
  KORAutomationResolution* none = nullptr;
  EXPECT_EQ(resolver->GetResolution(&none), E_FAIL);
  EXPECT_EQ(none, nullptr);
}

}  // namespace

// A script setting a text a document file cannot hold gets an error naming what it set and the character;
// the document saved before is saved again as it was and opens.
TEST_F(KORAutomationModelTest, ATextADocumentCannotHoldIsRefusedByNameAndTheFileStillOpens) {
  // Saved before any refused change, so there is a good file to compare with at the end.
  ASSERT_TRUE(Run(R"(
    local d = app.Documents:Add('Part')
    d.Product.PartNumber = 'Bracket'
    d.Product:SetUserProperty('Supplier', 'ACME')
    d:SaveAs(folder .. '/Bracket.KORPart')
  )")) << _last;
  struct Case {
    const char* script;
    const char* says;
  };
  // The doubled backslashes leave an escape for Lua, which reads its digits as decimal: \11 is
  // character 11, reported as 0x0B, and \27 is 0x1B. In the fourth case the bad character is in
  // the property's name, so the message shows it as \x01 instead of printing it raw.
  const Case cases[] = {
      {"d.Product.Description = 'cast\\1'", "cannot set the description: the text holds the control character 0x01"},
      {"d.Product.PartNumber = 'Br\\11acket'", "cannot set the part number: the text holds the control character 0x0B"},
      {"d:SetProperty('Weight', '\\27[31m')", "cannot set the property \"Weight\": the text holds the control character 0x1B"},
      {"d:SetProperty('We\\1ight', '1')", "the property \"We\\x01ight\""},
      {"d.Product:SetUserProperty('Supplier', 'AC\\0ME')", "UserProperty \"Supplier\": the text holds a NUL character"},
      {"d:SetParameter('Length', '12\\1')", "Parameter \"Length\": the text holds the control character 0x01"},
      {"host.set_property(d, 'Notes', 'a\\1')", "cannot set the property \"Notes\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Item(1) is the bracket, the one document in the session. All cases work on that same
    // document, so a value that slipped through would still be there for the final save.
    EXPECT_FALSE(Run(std::string("local d = app.Documents:Item(1)\n") + c.script));
    EXPECT_NE(_last.find(c.says), std::string::npos) << _last;
    EXPECT_NE(_last.find("which a document file cannot hold"), std::string::npos) << _last;
  }
  // Saves after all the refusals, then closes and reopens, so that the old part number and
  // supplier are read from the new file.
  ASSERT_TRUE(Run(R"(
    local d = app.Documents:Item(1)
    d:Save()
    d:Close()
    local again = app.Documents:Open(folder .. '/Bracket.KORPart')
    assert(again.Product.PartNumber == 'Bracket', again.Product.PartNumber)
    assert(again.Product:UserProperty('Supplier') == 'ACME')
  )")) << _last;
}
