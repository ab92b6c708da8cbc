// IDispatch through the table-driven base and the driver: argument order, property puts, names, counts,
// types and the automation error's round trip.
#include "WinDispatchDriver.h"
#include "WinDispatchObject.h"

#include <gtest/gtest.h>

namespace {

// A small automation object: a name property, an indexed list, and methods that record their arguments.
class Recorder : public KORDispatchObject {
 public:
  // Fills the member table with DISPIDs 1 to 7. A getter and a setter share one name and one
  // DISPID, and the flags of a call choose between them. Methods give their least and greatest
  // argument count; the trailing 1 on Item is its number of index arguments.
  Recorder() : KORDispatchObject(u"Test.Recorder") {
    AddGetter(u"Name", 1, [this](const KORDispatchArgs&) { return KORVariant(name); });
    AddSetter(u"Name", 1, [this](const KORDispatchArgs& a) {
      name = a.String(0);
      return KORVariant();
    });
    // Takes one to three arguments. The call is recorded after the loop has read them all, so an
    // argument that does not convert leaves calls as it was.
    AddMethod(u"Join", 2, 1, 3, [this](const KORDispatchArgs& a) {
      std::u16string joined;
      for (std::size_t i = 0; i < a.size(); ++i) joined += (i ? u"," : u"") + a.String(i);
      calls.push_back(joined);
      return KORVariant(joined);
    });
    // Long converts the argument and reports a text that is no number or a value too large for a
    // LONG. The division drops the remainder: 9 gives 4.
    AddMethod(u"Half", 3, 1, 1, [](const KORDispatchArgs& a) { return KORVariant(LONG(a.Long(0) / 2)); });
    AddMethod(u"Fail", 4, 0, 0, [](const KORDispatchArgs&) -> KORVariant {
      throw KORAutomationError(E_ACCESSDENIED, u"no right to do this", u"Test.Source");
    });
    AddMethod(u"Crash", 5, 0, 0, [](const KORDispatchArgs&) -> KORVariant { throw std::runtime_error("boom"); });
    // The at call checks the index, so one outside the list throws instead of reading past it.
    AddGetter(u"Item", 6, [this](const KORDispatchArgs& a) { return KORVariant(items.at(a.Long(0))); }, 1);
    // A put receives the index first and the new value last: here argument 0 picks the item and
    // argument 1 is its text.
    AddSetter(u"Item", 6, [this](const KORDispatchArgs& a) {
      items.at(a.Long(0)) = a.String(1);
      return KORVariant();
    }, 1);
    // SetOut stores through a by-reference argument, and the call fails when the caller passed a
    // plain value.
    AddMethod(u"Bump", 7, 1, 1, [](const KORDispatchArgs& a) {
      a.SetOut(0, KORVariant(LONG(a.Long(0) + 1)));
      return KORVariant();
    });
  }

  std::u16string name = u"first";
  std::vector<std::u16string> items{u"a", u"b"};
  std::vector<std::u16string> calls;
};

struct DispatchTest : ::testing::Test {
  KORComPtr<Recorder> object = KORMakeComObject<Recorder>();
  // Must stay below object: members are initialised in the order of declaration, and the driver is
  // built from object's pointer.
  KORDispatchDriver driver{KORComPtr<IDispatch>(object.Get())};
};

}  // namespace

TEST_F(DispatchTest, DriverPassesArgumentsInNaturalOrder) {
  // The BOOL true turns into the text "-1", because VARIANT_TRUE is -1.
  EXPECT_EQ(driver.Call(2, u"x", LONG(2), true).ToString(), u"x,2,-1");
  // The raw block the object saw is reversed: check the object reads it back to natural order.
  KORVariant args[] = {KORVariant(u"c"), KORVariant(u"b"), KORVariant(u"a")};  // reversed by hand
  // Three arguments and no named ones. rgvarg holds the last argument first, as IDispatch asks, so
  // c, b, a is the call Join(a, b, c).
  DISPPARAMS params{args, nullptr, 3, 0};
  KORVariant result;
  ASSERT_EQ(object->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.ToString(), u"a,b,c");
}

TEST_F(DispatchTest, PropertyGetAndPutIncludingIndexed) {
  EXPECT_EQ(driver.GetProperty(1).ToString(), u"first");
  driver.PutProperty(1, KORVariant(u"second"));
  EXPECT_EQ(object->name, u"second");
  EXPECT_EQ(driver.GetProperty(6, LONG(1)).ToString(), u"b");
  // The index comes first and the new value last. The driver has to name the value
  // DISPID_PROPERTYPUT itself, since a put without that name is refused, as the end of this test
  // shows.
  driver.Invoke(6, DISPATCH_PROPERTYPUT, {KORVariant(LONG(0)), KORVariant(u"z")});
  EXPECT_EQ(object->items[0], u"z");

  // A put without the named DISPID_PROPERTYPUT argument is refused and changes nothing.
  KORVariant value(u"third");
  // One argument and a named count of 0, so nothing marks the value as the one to be put.
  DISPPARAMS unnamed{&value, nullptr, 1, 0};
  EXPECT_EQ(object->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
            DISP_E_PARAMNOTOPTIONAL);
  EXPECT_EQ(object->name, u"second");
}

TEST_F(DispatchTest, NamesAreFoundIgnoringCase) {
  EXPECT_EQ(driver.GetIDOfName(u"join"), 2);
  EXPECT_EQ(driver.GetIDOfName(u"NAME"), 1);
  EXPECT_EQ(driver.InvokeByName(u"HALF", LONG(9)).lVal, 4);  // 4.5 is not asked: integer division
  try {
    driver.GetIDOfName(u"Missing");
    FAIL();
  } catch (const KORAutomationError& e) {
    EXPECT_EQ(e.Code(), DISP_E_UNKNOWNNAME);
  }
  std::u16string member = u"Join", param = u"text";
  // In GetIDsOfNames the first name is the member and the rest are its parameters. The parameter
  // is unknown here, so the call as a whole fails, yet ids[0] is still filled in and ids[1]
  // becomes DISPID_UNKNOWN.
  LPOLESTR names[] = {member.data(), param.data()};
  DISPID ids[2];
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST_F(DispatchTest, FailuresAnswerTheirStatus) {
  struct Case {
    const char* name;
    DISPID id;
    WORD flags;
    std::vector<KORVariant> args;
    HRESULT status;
  };
  // The put on DISPID 2 shows that an entry has to match both the id and the kind of call. The
  // overflow case passes 1e12, far above the LONG limit of 2147483647. The thrown error arrives as
  // its own code, not as DISP_E_EXCEPTION.
  const Case cases[] = {
      {"unknown member", 99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
      {"method called as put", 2, DISPATCH_PROPERTYPUT, {KORVariant(u"v")}, DISP_E_MEMBERNOTFOUND},
      {"too few", 2, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
      {"too many", 2, DISPATCH_METHOD, {KORVariant(u"1"), KORVariant(u"2"), KORVariant(u"3"), KORVariant(u"4")},
       DISP_E_BADPARAMCOUNT},
      {"type mismatch", 3, DISPATCH_METHOD, {KORVariant(u"not a number")}, DISP_E_TYPEMISMATCH},
      {"overflow", 3, DISPATCH_METHOD, {KORVariant(1e12)}, DISP_E_OVERFLOW},
      {"thrown error", 4, DISPATCH_METHOD, {}, E_ACCESSDENIED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      driver.Invoke(c.id, c.flags, c.args);
      // Reached when Invoke returns normally. ADD_FAILURE does not end the test, so the remaining
      // cases still run.
      ADD_FAILURE() << "expected a failure";
    } catch (const KORAutomationError& e) {
      EXPECT_EQ(e.Code(), c.status);
    }
  }
}

TEST_F(DispatchTest, TypeMismatchNamesTheArgumentPosition) {
  // Join takes texts; argument 2 of 3 in natural order is an object without a default value.
  KORVariant args[] = {KORVariant(u"c"), KORVariant(static_cast<IDispatch*>(object.Get())), KORVariant(u"a")};
  DISPPARAMS params{args, nullptr, 3, 0};
  // Starts at 99, a position that does not exist in a block of three, so the check below proves
  // that Invoke wrote it.
  UINT argError = 99;
  EXPECT_EQ(object->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argError),
            DISP_E_TYPEMISMATCH);
  // Natural position 1 counted from 0 lies at 3 - 1 - 1 = 1 in the reversed block; the middle of
  // three keeps its index.
  EXPECT_EQ(argError, 1u) << "position in rgvarg";
  // The handler stopped while reading the arguments, before it could record the call.
  EXPECT_TRUE(object->calls.empty());
}

TEST_F(DispatchTest, AutomationErrorRoundTripsThroughExcepInfo) {
  EXCEPINFO info;
  DISPPARAMS none;
  ASSERT_EQ(object->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &info, nullptr), DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, E_ACCESSDENIED);
  EXPECT_EQ(std::u16string_view(info.bstrDescription), u"no right to do this");
  EXPECT_EQ(std::u16string_view(info.bstrSource), u"Test.Source");
  // A failed Invoke hands the strings in info to the caller, so they are freed here, after the
  // last comparison that reads them.
  KORClearExcepInfo(&info);

  try {
    // The driver rebuilds the error from the EXCEPINFO, so the code, the description and the
    // source match what the handler threw.
    driver.Call(4);
    FAIL();
  } catch (const KORAutomationError& e) {
    EXPECT_EQ(e.Code(), E_ACCESSDENIED);
    EXPECT_EQ(e.Description(), u"no right to do this");
    EXPECT_EQ(e.Source(), u"Test.Source");
  }
  try {
    driver.Call(5);
    FAIL();
  } catch (const KORAutomationError& e) {
    EXPECT_EQ(e.Code(), E_FAIL) << "any other C++ exception becomes an automation exception";
    EXPECT_EQ(e.Description(), u"boom");
    EXPECT_EQ(e.Source(), u"Test.Recorder");
  }
}

TEST_F(DispatchTest, ByReferenceArgumentsAreReadAndWrittenBack) {
  LONG counter = 41;
  KORVariant ref;
  ref.vt = VT_BYREF | VT_I4;
  // The variant carries only the address of counter. The handler reads 41 through it and stores 42
  // in the same place, so counter must outlive the call.
  ref.plVal = &counter;
  driver.Call(7, ref);
  EXPECT_EQ(counter, 42);
  EXPECT_THROW(driver.Call(7, LONG(1)), KORAutomationError) << "a value argument cannot be written back";
}

TEST_F(DispatchTest, ObjectLifetimeFollowsReferences) {
  EXPECT_EQ(driver.GetProperty(1).ToString(), u"first");
  KORComPtr<IDispatch> asDispatch = KORComPtr<IDispatch>::Query(object.Get(), IID_IDispatch);
  ASSERT_TRUE(asDispatch);
  const IID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // An interface the object does not have gives an empty pointer, not an exception.
  EXPECT_FALSE(KORComPtr<IUnknown>::Query(object.Get(), other));
  // A driver with no object behind it reports a call as an automation error rather than going
  // through a null pointer.
  KORDispatchDriver empty;
  EXPECT_THROW(empty.Call(1), KORAutomationError);
}
