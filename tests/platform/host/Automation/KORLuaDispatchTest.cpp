// The script bridge on a test automation object: values both ways, arrays, objects and their lifetime,
// out-parameters, and failures carrying their status and script line.
#include "KORLuaDispatch.h"
#include "KORScriptEngine.h"

#include "WinCom.h"
#include "WinDispatchObject.h"
#include "WinSafeArray.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A small automation object with one member per thing the bridge must carry.
class TestObject : public KORDispatchObject {
 public:
  // Raised by the constructor and lowered by the destructor, so it tells how many objects exist
  // right now. The lifetime tests compare it with exact numbers, and TearDown expects 0, so a
  // reference leaked by the bridge shows up as a failed count.
  static int live;

  // Fills the member table the script calls by name. A getter and a setter of one property share a
  // name and a number, as Name does with 1 and Kept with 7. For methods the two figures after the
  // number are the fewest and most arguments: Split asks for exactly three, so obj:Split('a') ends
  // in DISP_E_BADPARAMCOUNT before the lambda could read a missing argument.
  TestObject() : KORDispatchObject(u"TestObject") {
    ++live;
    AddGetter(u"Name", 1, [this](const KORDispatchArgs&) { return KORVariant(_name); });
    AddSetter(u"Name", 1, [this](const KORDispatchArgs& a) {
      _name = a.String(0);
      return KORVariant();
    });
    // The VARTYPE a Lua value arrives as.
    AddMethod(u"TypeOf", 2, 1, 1, [](const KORDispatchArgs& a) { return KORVariant(LONG(a[0].vt)); });
    // Hands the argument back untouched, so a round trip through Echo tests both conversions of
    // the bridge and nothing else.
    AddMethod(u"Echo", 3, 1, 1, [](const KORDispatchArgs& a) { return a[0]; });
    // Out-parameters: the text before and after the first blank.
    AddMethod(u"Split", 4, 3, 3, [](const KORDispatchArgs& a) {
      // For 'hex nut M8' the text is 10 long and the blank sits at 3: argument 1 becomes 'hex',
      // argument 2 becomes 'nut M8', and 10 is the return value.
      const std::u16string text = a.String(0);
      const auto blank = text.find(u' ');
      // Without a blank the count is npos, which substr takes as "up to the end", so the head is
      // the whole text.
      a.SetOut(1, KORVariant(std::u16string_view(text).substr(0, blank)));
      // The missing blank needs its own case here: npos + 1 wraps to 0, and substr(0) would give
      // the whole text as the tail instead of an empty one.
      a.SetOut(2, KORVariant(blank == std::u16string::npos ? std::u16string_view() : std::u16string_view(text).substr(blank + 1)));
      return KORVariant(LONG(text.size()));
    });
    AddMethod(u"Refuse", 5, 0, 0, [](const KORDispatchArgs&) -> KORVariant {
      throw KORAutomationError(E_ACCESSDENIED, u"no rights to do that");
    });
    AddGetter(u"Child", 6, [](const KORDispatchArgs&) {
      KORComPtr<IDispatch> child;
      // Attach takes the pointer without counting it, so the AddRef that follows supplies the one
      // reference the smart pointer later releases. The variant needs a reference of its own,
      // since the local one ends with the lambda.
      child.Attach(new TestObject);
      child->AddRef();
      return KORVariant(child.Get());
    });
    // Keeps an object the script hands over, and gives it back.
    AddSetter(u"Kept", 7, [this](const KORDispatchArgs& a) {
      // Storing replaces the object held before, and assigning nil from the script lets go of it.
      // ObjectsTravelBothWaysAndKeepTheirIdentity relies on that to see the child freed.
      _kept = a.Dispatch(0);
      return KORVariant();
    });
    AddGetter(u"Kept", 7, [this](const KORDispatchArgs&) { return KORVariant(_kept.Get()); });
    // Sum of the numbers of an array (of variants or of a numeric type).
    AddMethod(u"Sum", 8, 1, 1, [](const KORDispatchArgs& a) {
      SAFEARRAY* array = a[0].parray;
      // VT_ARRAY is a flag added to the element type, so the test is on the bit and not on
      // equality: a Lua table arrives as VT_ARRAY | VT_VARIANT and passes, the text in
      // obj:Sum('x') does not.
      if (!(a[0].vt & VT_ARRAY) || !array) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"not an array");
      // The starting values describe an empty range. An empty array likewise has its upper bound
      // one below its lower, so the loop is skipped and the sum of {} is 0.
      LONG lower = 0, upper = -1;
      SafeArrayGetLBound(array, 1, &lower);
      SafeArrayGetUBound(array, 1, &upper);
      double sum = 0;
      for (LONG i = lower; i <= upper; ++i) {
        KORVariant element;
        SafeArrayGetElement(array, &i, element.Out());
        sum += element.ToDouble();
      }
      return KORVariant(sum);
    });
    // A 2 x 3 array of texts "r,c", rows first dimension.
    AddMethod(u"Grid", 9, 0, 0, [](const KORDispatchArgs&) {
      // Each pair is the element count followed by the lower bound, so rows run from 1 to 2 and
      // columns from 1 to 3, which matches the loops below.
      SAFEARRAYBOUND bounds[] = {{2, 1}, {3, 1}};
      SAFEARRAY* grid = SafeArrayCreate(VT_BSTR, 2, bounds);
      for (LONG r = 1; r <= 2; ++r)
        for (LONG c = 1; c <= 3; ++c) {
          const LONG at[] = {r, c};
          KORBstr text(std::u16string{char16_t(u'0' + r), u',', char16_t(u'0' + c)});
          // The array stores its own copy of the string, so text may free its own at the end of
          // each turn.
          SafeArrayPutElement(grid, at, text.Get());
        }
      return KORVariant::Array(grid, VT_BSTR);
    });
    // The closing 1 lets this getter take one index. obj:Item(4) therefore gives 40, and
    // automation.get(obj, 'Item', 2) gives 20.
    AddGetter(u"Item", 10, [](const KORDispatchArgs& a) { return KORVariant(LONG(a.Long(0) * 10)); }, 1);
    // An object-typed result without an object: the variant is VT_DISPATCH with a null pointer,
    // which the script must see as nil and not as an unusable object.
    AddGetter(u"Nothing", 11, [](const KORDispatchArgs&) { return KORVariant(static_cast<IDispatch*>(nullptr)); });
  }
  ~TestObject() override { --live; }

 private:
  std::u16string _name = u"first";
  KORComPtr<IDispatch> _kept;
};
int TestObject::live = 0;

class KORLuaDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Same counting as for Child: Attach adds nothing, AddRef gives _object its reference.
    _object.Attach(new TestObject);
    _object->AddRef();
    _engine = std::make_unique<KORScriptEngine>(_output);
    _engine->SetGlobalObject("obj", _object.Get());
  }
  void TearDown() override {
    // The engine has to go first. Script values still hold references to automation objects, and
    // closing the Lua state releases them; after that _object gives up the last hold on the test
    // object and the count can reach 0.
    _engine.reset();
    _object.Reset();
    EXPECT_EQ(TestObject::live, 0) << "an object outlived the script state";
  }
  // Runs code as a chunk named "test", which is the name the expected messages and
  // KORScriptFailure::file carry. On failure the message is kept in _last for the assertions to
  // print; a success leaves the older text there.
  bool Run(const std::string& code) {
    const bool ok = _engine->RunString(code, "test");
    if (!ok) _last = _engine->LastFailure().message;
    return ok;
  }

  // Declared before the engine, which is built on it, so that it is destroyed after the engine.
  std::ostringstream _output;
  KORComPtr<IDispatch> _object;
  std::unique_ptr<KORScriptEngine> _engine;
  std::string _last;
};

struct TypeCase {
  const char* lua;
  VARTYPE type;
};

TEST_F(KORLuaDispatchTest, LuaValuesArriveAsTheirVariantTypes) {
  // Integers take the narrowest fit: -2147483648 is the lowest value VT_I4 holds, while 2^40 needs
  // VT_I8. In Lua 2^40 is a float and stays one after // 1; the | 0, which binds last, turns it
  // into an integer.
  const TypeCase cases[] = {
      {"true", VT_BOOL},         {"42", VT_I4},          {"-2147483648", VT_I4}, {"2^40 // 1 | 0", VT_I8},
      {"1.5", VT_R8},            {"'text'", VT_BSTR},    {"nil", VT_EMPTY},      {"obj", VT_DISPATCH},
      {"{1, 'a'}", VT_ARRAY | VT_VARIANT},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.lua);
    // The script compares plain numbers, so the expected type is pasted in as decimal: VT_ARRAY |
    // VT_VARIANT is 8192 + 12, hence 8204.
    ASSERT_TRUE(Run(std::string("assert(obj:TypeOf(") + c.lua + ") == " + std::to_string(c.type) + ")")) << _last;
  }
}

TEST_F(KORLuaDispatchTest, ValuesComeBackAsTheyWent) {
  // The text with an embedded nul checks that strings travel by length: one cut at the first zero
  // would come back as 'with'. The doubled backslash leaves the escape for Lua to read.
  const char* values[] = {"true", "false", "7", "-3", "2.25", "'é ü 日本'", "'with\\0nul'", "''"};
  for (const char* v : values) {
    SCOPED_TRACE(v);
    // Lua finds 7 == 7.0 true, so equality alone would miss an integer returning as a float;
    // math.type tells the two apart.
    const std::string script = std::string("local v = ") + v + " local r = obj:Echo(v) assert(r == v and math.type(r) == math.type(v), tostring(r))";
    ASSERT_TRUE(Run(script)) << _last;
  }
  ASSERT_TRUE(Run("assert(obj:Echo(nil) == nil)")) << _last;
}

struct PushCase {
  const char* name;
  KORVariant value;
  const char* check;  // a Lua condition on `v`
};

TEST_F(KORLuaDispatchTest, EveryVariantTypeHasItsLuaForm) {
  LONG referenced = 77;
  KORVariant byRef;
  byRef.vt = VT_BYREF | VT_I4;
  // Points at the local above, which must stay alive until the loop is done, because a copied
  // by-reference variant still points to the same LONG.
  byRef.plVal = &referenced;
  KORVariant small;
  small.vt = VT_UI1;
  small.bVal = 200;
  KORVariant single;
  single.vt = VT_R4;
  single.fltVal = 0.5f;
  KORVariant unsignedLong;
  unsignedLong.vt = VT_UI4;
  // Above 2147483647, so reading it through the signed member would give the script a negative
  // number.
  unsignedLong.ulVal = 4000000000u;
  KORVariant nullText;
  nullText.vt = VT_BSTR;
  // By COM convention a null BSTR is an empty string, so the script gets '' and not nil.
  nullText.bstrVal = nullptr;
  // The error case expects the status as a positive number: E_FAIL is negative as a 32-bit
  // HRESULT, but the script sees 0x80004005, or 2147500037, so it can be compared with the usual
  // hexadecimal form.
  const PushCase cases[] = {
      {"short", KORVariant(SHORT(-7)), "v == -7 and math.type(v) == 'integer'"},
      {"byte", small, "v == 200"},
      {"unsigned", unsignedLong, "v == 4000000000"},
      {"single", single, "v == 0.5 and math.type(v) == 'float'"},
      {"date", KORVariant::Date(45000.25), "v == 45000.25"},
      {"missing", KORVariant::Missing(), "v == nil"},
      {"error", KORVariant::Error(E_FAIL), "v == 0x80004005"},
      {"null", KORVariant::Null(), "v == nil"},
      {"by reference", byRef, "v == 77"},
      {"null text", nullText, "v == ''"},
      {"object", KORVariant(_object.Get()), "v == obj"},
  };
  lua_State* L = _engine->State();
  for (const PushCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(KORLuaPushVariant(L, c.value), S_OK);
    // Pops the value just pushed and names it v for the condition, which leaves the Lua stack
    // level for the next case.
    lua_setglobal(L, "v");
    ASSERT_TRUE(Run(std::string("assert(") + c.check + ", tostring(v))")) << _last;
  }
  byRef.vt = VT_EMPTY;  // it owns nothing
  nullText.vt = VT_EMPTY;
}

TEST_F(KORLuaDispatchTest, PropertiesReadAndWrite) {
  ASSERT_TRUE(Run("assert(obj.Name == 'first') obj.Name = 'Gearbox' assert(obj.Name == 'Gearbox')")) << _last;
  // Indexed properties: called with their index, or through automation.get.
  ASSERT_TRUE(Run("assert(obj:Item(4) == 40) assert(automation.get(obj, 'Item', 2) == 20)")) << _last;
  ASSERT_TRUE(Run("assert(obj.Nothing == nil)")) << _last;
}

TEST_F(KORLuaDispatchTest, ArraysBecomeTablesAndBack) {
  ASSERT_TRUE(Run("assert(obj:Sum({1, 2, 3.5}) == 6.5) assert(obj:Sum({}) == 0)")) << _last;
  // The two dimensions become a table of rows. Numbering from 1 fits Lua's own, so g[2][3] is the
  // element stored at row 2, column 3.
  ASSERT_TRUE(Run("local g = obj:Grid() assert(#g == 2 and #g[1] == 3) assert(g[2][3] == '2,3' and g[1][2] == '1,2')"))
      << _last;
  // Nested tables travel as arrays inside arrays.
  ASSERT_TRUE(Run("local e = obj:Echo({{1, 2}, {'x'}}) assert(e[1][2] == 2 and e[2][1] == 'x')")) << _last;
}

TEST_F(KORLuaDispatchTest, TablesThatAreNoSequencesAreRefused) {
  // Four ways to have no array form: a key that is no index, a gap in the numbering, a table that
  // contains itself and would otherwise be walked without end, and a function.
  const char* scripts[] = {"obj:Echo({a = 1})", "obj:Echo({1, nil, 3})", "local t = {} t[1] = t obj:Echo(t)",
                           "obj:Echo(print)"};
  for (const char* s : scripts) {
    SCOPED_TRACE(s);
    EXPECT_FALSE(Run(s));
    EXPECT_EQ(_engine->LastFailure().code, DISP_E_TYPEMISMATCH);
    EXPECT_NE(_last.find("Echo: argument 1"), std::string::npos) << _last;
  }
}

TEST_F(KORLuaDispatchTest, ObjectsTravelBothWaysAndKeepTheirIdentity) {
  ASSERT_TRUE(Run("local c = obj.Child assert(automation.isobject(c)) c.Name = 'child' "
                  "obj.Kept = c assert(obj.Kept == c) assert(obj.Kept.Name == 'child') assert(obj.Kept ~= obj)"))
      << _last;
  // The child lives on in the parent only: dropping the parent's hold and collecting frees it.
  EXPECT_EQ(TestObject::live, 2);
  // The script's own handles are garbage once its chunk has ended, but they hold their reference
  // until finalised. A full collection runs the finalisers, and the second one clears what they
  // left behind.
  ASSERT_TRUE(Run("obj.Kept = nil collectgarbage() collectgarbage()")) << _last;
  EXPECT_EQ(TestObject::live, 1);
}

TEST_F(KORLuaDispatchTest, ScriptValuesReleaseTheirObjectWhenCollected) {
  // The table is a global so that the five children stay reachable after the chunk returns; with
  // obj itself that makes 6.
  ASSERT_TRUE(Run("children = {} for i = 1, 5 do children[i] = obj.Child end")) << _last;
  EXPECT_EQ(TestObject::live, 6);
  ASSERT_TRUE(Run("children = nil collectgarbage() collectgarbage()")) << _last;
  EXPECT_EQ(TestObject::live, 1);
}

TEST_F(KORLuaDispatchTest, OutParametersComeAsExtraResults) {
  // automation.out marks the place of an out-parameter. The return value comes first, then the
  // filled places in argument order.
  ASSERT_TRUE(Run("local n, head, tail = obj:Split('hex nut M8', automation.out, automation.out) "
                  "assert(n == 10 and head == 'hex' and tail == 'nut M8', tostring(head))"))
      << _last;
  // The placeholder counts as an argument, so Echo, which takes one, receives two here and
  // refuses.
  EXPECT_FALSE(Run("obj:Echo(automation.out, 1)"));
}

struct FailureCase {
  const char* script;
  HRESULT code;
  int line;
  const char* says;
};

TEST_F(KORLuaDispatchTest, FailuresCarryTheirStatusMessageAndLine) {
  // The line is that of the call into the object: in the last script it is 2, inside inner, not 4
  // where inner is called. In the f(1) script the object is missing as first argument, because a
  // dot fetched the method, and the bridge answers E_INVALIDARG.
  const FailureCase cases[] = {
      {"local a = 1\nobj:Refuse()", E_ACCESSDENIED, 2, "test:2: Refuse: no rights to do that (0x80070005)"},
      {"\n\nlocal x = obj.Missing", DISP_E_UNKNOWNNAME, 3, "test:3: Missing:"},
      {"obj:Split('a')", DISP_E_BADPARAMCOUNT, 1, "wrong number of arguments"},
      {"local f = obj.Refuse\n f(1)", E_INVALIDARG, 2, "call methods with a colon"},
      {"obj:TypeOf(1)\nobj:Sum('x')", DISP_E_TYPEMISMATCH, 2, "test:2: Sum: not an array"},
      {"local function inner()\n  obj:Refuse()\nend\ninner()", E_ACCESSDENIED, 2, "test:2:"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_FALSE(Run(c.script));
    const KORScriptFailure& f = _engine->LastFailure();
    EXPECT_EQ(f.code, c.code);
    EXPECT_EQ(f.line, c.line);
    EXPECT_EQ(f.file, "test");
    EXPECT_NE(f.message.find(c.says), std::string::npos) << f.message;
  }
}

TEST_F(KORLuaDispatchTest, ScriptsCatchAutomationErrorsAsValues) {
  ASSERT_TRUE(Run("local ok, e = pcall(function() obj:Refuse() end) assert(not ok) "
                  "assert(e.code == 0x80070005, e.code) assert(e.member == 'Refuse') "
                  "assert(tostring(e):find('no rights', 1, true))"))
      << _last;
}

TEST_F(KORLuaDispatchTest, PlainScriptErrorsNameTheirLine) {
  EXPECT_FALSE(Run("local x = 1\nlocal y = nil + x"));
  EXPECT_EQ(_engine->LastFailure().line, 2);
  // A code of 0 tells a failure of the script itself from one an automation call reported.
  EXPECT_EQ(_engine->LastFailure().code, 0);
  EXPECT_FALSE(Run("local x = 1\n\nerror('stop here')"));
  EXPECT_EQ(_engine->LastFailure().line, 3);
  EXPECT_NE(_engine->LastFailure().message.find("test:3: stop here"), std::string::npos);
  // A syntax error gives the line where the parser stopped.
  EXPECT_FALSE(Run("local x = 1\nlocal = 2"));
  EXPECT_EQ(_engine->LastFailure().line, 2);
}

TEST_F(KORLuaDispatchTest, ScriptsCreateRegisteredClassesAndFindRunningObjects) {
  const CLSID clsid = *GuidFromString("{5B0F7C21-3A4D-4E6B-9F10-2C8D7E6A5B41}");
  DWORD cookie = 0;
  // The factory's function makes a new object per call and returns it with one reference held,
  // counted as in SetUp. The cast picks the IDispatch side before converting to IUnknown.
  auto factory = KORMakeClassFactory([] {
    KORComPtr<IUnknown> made;
    made.Attach(static_cast<IDispatch*>(new TestObject));
    made->AddRef();
    return made;
  });
  ASSERT_EQ(KORRegisterClass(clsid, u"Test.Object", factory.Get(), &cookie), S_OK);
  // Creation needs COM initialised, as the host's thread has it.
  EXPECT_FALSE(Run("automation.create('Test.Object')"));
  EXPECT_EQ(_engine->LastFailure().code, CO_E_NOTINITIALIZED);
  {
    // Opened only after the refused creation above, and confined to this block, so that both
    // states of the thread are tested.
    KORComInitialization com;
    ASSERT_TRUE(Run("local o = automation.create('Test.Object') o.Name = 'made' assert(o.Name == 'made' and o ~= obj)"))
        << _last;
    ASSERT_TRUE(Run("assert(automation.create('{5B0F7C21-3A4D-4E6B-9F10-2C8D7E6A5B41}').Name == 'first')")) << _last;
    EXPECT_FALSE(Run("automation.create('No.Such.Class')"));
    // A name nobody registered fails while it is turned into a class id; below, Test.Object is
    // known but has no running instance, which gives MK_E_UNAVAILABLE instead.
    EXPECT_EQ(_engine->LastFailure().code, CO_E_CLASSSTRING);
    EXPECT_FALSE(Run("automation.active('Test.Object')"));
    EXPECT_EQ(_engine->LastFailure().code, MK_E_UNAVAILABLE);
    DWORD running = 0;
    // A strong registration holds a reference to the object, so it must be revoked before TearDown
    // counts the living objects.
    ASSERT_EQ(RegisterActiveObject(_object.Get(), clsid, ACTIVEOBJECT_STRONG, &running), S_OK);
    ASSERT_TRUE(Run("assert(automation.active('Test.Object') == obj)")) << _last;
    RevokeActiveObject(running, nullptr);
    // Releases the created objects the scripts have dropped while COM is still initialised.
    ASSERT_TRUE(Run("collectgarbage() collectgarbage()")) << _last;
  }
  CoRevokeClassObject(cookie);
  KORResetComForTests();
}

TEST_F(KORLuaDispatchTest, PrintWritesToTheEngineOutput) {
  ASSERT_TRUE(Run("print('a', 1, obj.Name)")) << _last;
  EXPECT_EQ(_output.str(), "a\t1\tfirst\n");
}

}  // namespace
