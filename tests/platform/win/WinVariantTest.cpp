// VARIANT clear and copy ownership, by-reference values, and the coercions of VariantChangeType.
#include "WinAutomationError.h"
#include "WinSafeArray.h"
#include "WinTestObjects.h"

#include <gtest/gtest.h>

// Exercises VARIANT ownership and coercion through the KORVariant wrapper and the raw Variant
// calls, which accept the wrapper's address as a VARIANT pointer. Ownership is observed from
// outside: the refs count of CountingUnknown shows references taken and given back, and pointer
// comparisons tell a deep copy from a shared one. The coercion tests hand VariantChangeType a
// source, flags and a target type, then look at the status and the destination together.
TEST(WinVariant, CopyAndClearBalanceInterfaceReferences) {
  CountingUnknown object;
  {
    KORVariant a(static_cast<IUnknown*>(&object));
    EXPECT_EQ(object.refs, 1u);
    KORVariant b = a;
    EXPECT_EQ(object.refs, 2u);
    KORVariant c = std::move(b);
    EXPECT_EQ(object.refs, 2u) << "a move takes the reference over";
    // The new value is a plain LONG, so the only change to the count is the reference c gives up:
    // 2 falls to 1, the one held by a.
    c = KORVariant(LONG(3));
    EXPECT_EQ(object.refs, 1u) << "overwriting releases";
    VARIANT raw;
    VariantInit(&raw);
    ASSERT_EQ(VariantCopy(&raw, &a), S_OK);
    EXPECT_EQ(object.refs, 2u);
    // raw already holds the object, so the reference gained and the one given back cancel out. A
    // count of 3 here would mean the old one leaked.
    ASSERT_EQ(VariantCopy(&raw, &a), S_OK);
    EXPECT_EQ(object.refs, 2u) << "copying over a held value releases it first";
    // raw is a bare VARIANT with no destructor, so it must be cleared by hand or the count could
    // not reach 0 after the block.
    ASSERT_EQ(VariantClear(&raw), S_OK);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_EQ(object.refs, 1u);
  }
  EXPECT_EQ(object.refs, 0u);
}

TEST(WinVariant, CopyDuplicatesTextAndArraysButNotReferences) {
  KORVariant text(u"abc");
  KORVariant copy = text;
  // Each variant frees its own BSTR, so a shared pointer would be freed twice.
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(copy.ToString(), u"abc");

  KORVariant nullText{KORBstr()};
  EXPECT_EQ(nullText.vt, VT_BSTR);
  EXPECT_EQ(KORVariant(nullText).bstrVal, nullptr) << "a null BSTR stays null through a copy";

  KORVariant array = KORVariant::Array(SafeArrayCreateVector(VT_BSTR, 0, 2), VT_BSTR);
  KORVariant arrayCopy = array;
  EXPECT_NE(arrayCopy.parray, array.parray);

  LONG value = 7;
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_I4;
  ref.plVal = &value;
  // A plain copy of a by-reference value copies the pointer. VariantCopyInd below follows it
  // instead, so VT_BYREF | VT_I4 becomes a VT_I4 holding 7.
  KORVariant shallow(ref);
  EXPECT_EQ(shallow.plVal, &value);
  KORVariant deep;
  ASSERT_EQ(VariantCopyInd(&deep, &ref), S_OK);
  EXPECT_EQ(deep.vt, VT_I4);
  EXPECT_EQ(deep.lVal, 7);
  shallow.Clear();  // owns nothing: must not free the pointed-at value
  EXPECT_EQ(value, 7);
}

TEST(WinVariant, ClearRefusesTypesItCannotHold) {
  VARIANT bad;
  VariantInit(&bad);
  bad.vt = VT_VARIANT;  // only valid by reference or as an array element type
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  bad.vt = 0x7F;
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  // The bad source has to be noticed before the destination is released, or its text would be
  // lost.
  KORVariant dest(u"kept");
  EXPECT_EQ(VariantCopy(&dest, &bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(dest.ToString(), u"kept");
}

struct Coercion {
  const char* name;
  KORVariant from;
  VARTYPE to;
  USHORT flags;
  HRESULT status;
  KORVariant expected;  // compared through its text form
};

TEST(WinVariant, ChangeTypeCoercesCommonPairs) {
  // Failing rows leave expected empty, as the loop does not read it for them. True is stored as
  // -1, hence the text -1 and SHORT(-1). Dates count days from 1899-12-30 with the fraction as
  // time of day, so 36526.5 is noon on 2000-01-01. Before the epoch the fraction still runs
  // forward: -1.25 is one day back, then 06:00.
  const Coercion cases[] = {
      {"short to long", KORVariant(SHORT(-5)), VT_I4, 0, S_OK, KORVariant(LONG(-5))},
      {"long to short overflow", KORVariant(LONG(40000)), VT_I2, 0, DISP_E_OVERFLOW, {}},
      {"double rounds half to even", KORVariant(2.5), VT_I4, 0, S_OK, KORVariant(LONG(2))},
      {"double rounds 3.5 up", KORVariant(3.5), VT_I4, 0, S_OK, KORVariant(LONG(4))},
      {"text to long", KORVariant(u" 42 "), VT_I4, 0, S_OK, KORVariant(LONG(42))},
      {"bad text to long", KORVariant(u"4x2"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
      {"text to double", KORVariant(u"1.25"), VT_R8, 0, S_OK, KORVariant(1.25)},
      {"long to text", KORVariant(LONG(-12)), VT_BSTR, 0, S_OK, KORVariant(u"-12")},
      {"double to text", KORVariant(0.1), VT_BSTR, 0, S_OK, KORVariant(u"0.1")},
      {"true to text", KORVariant(true), VT_BSTR, 0, S_OK, KORVariant(u"-1")},
      {"true to alpha text", KORVariant(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, KORVariant(u"True")},
      {"text to bool", KORVariant(u"FALSE"), VT_BOOL, 0, S_OK, KORVariant(false)},
      {"number text to bool", KORVariant(u"3"), VT_BOOL, 0, S_OK, KORVariant(true)},
      {"bool to short", KORVariant(true), VT_I2, 0, S_OK, KORVariant(SHORT(-1))},
      {"empty to long", KORVariant(), VT_I4, 0, S_OK, KORVariant(LONG(0))},
      {"empty to text", KORVariant(), VT_BSTR, 0, S_OK, KORVariant(u"")},
      {"null to long", KORVariant::Null(), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
      {"date to text", KORVariant::Date(36526.5), VT_BSTR, 0, S_OK, KORVariant(u"2000-01-01 12:00:00")},
      {"date before epoch", KORVariant::Date(-1.25), VT_BSTR, 0, S_OK, KORVariant(u"1899-12-29 06:00:00")},
      {"text to date", KORVariant(u"2000-01-01"), VT_DATE, 0, S_OK, KORVariant::Date(36526)},
      {"bad date", KORVariant(u"2001-02-29"), VT_DATE, 0, DISP_E_TYPEMISMATCH, {}},
      {"error to text", KORVariant::Missing(), VT_BSTR, 0, DISP_E_TYPEMISMATCH, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KORVariant out(u"untouched");
    EXPECT_EQ(VariantChangeType(&out, &c.from, c.flags, c.to), c.status);
    if (c.status == S_OK) {
      EXPECT_EQ(out.vt, c.to);
      // The type is checked separately above because text alone cannot tell them apart: LONG 42
      // and the string 42 read the same.
      EXPECT_EQ(out.ToString(), c.expected.ToString());
    } else {
      EXPECT_EQ(out.ToString(), u"untouched") << "a failed coercion leaves the destination";
    }
  }
}

TEST(WinVariant, ChangeTypeInPlaceAndThroughReferences) {
  KORVariant v(u"17");
  // Source and destination are the same variant here, so the number must be worked out before the
  // text is released.
  ASSERT_EQ(v.ChangeType(VT_I2), S_OK);
  EXPECT_EQ(v.vt, VT_I2);
  EXPECT_EQ(v.iVal, 17);

  BSTR text = SysAllocString(u"9");
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_BSTR;
  // The variant only points at the local BSTR and does not own it, which is why the test frees the
  // string itself at the end.
  ref.pbstrVal = &text;
  KORVariant out;
  ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_I4), S_OK);
  EXPECT_EQ(out.lVal, 9);
  SysFreeString(text);
}

TEST(WinVariant, CoercedReadsThrowTheCoercionStatus) {
  EXPECT_EQ(KORVariant(u"12").ToLong(), 12);
  EXPECT_TRUE(KORVariant(LONG(1)).ToBool());
  // 70000 is above the SHORT maximum of 32767. The exception is caught by hand because
  // EXPECT_THROW would check its type but not its code.
  try {
    (void)KORVariant(LONG(70000)).ToShort();
    FAIL() << "expected an overflow";
  } catch (const KORAutomationError& e) {
    EXPECT_EQ(e.Code(), DISP_E_OVERFLOW);
  }
  EXPECT_THROW((void)KORVariant::Null().ToString(), KORAutomationError);
  EXPECT_FALSE(KORVariant().ToDispatch());
}

TEST(WinVariant, InterfacesConvertByQueryInterface) {
  CountingUnknown object;
  {
    KORVariant v(static_cast<IUnknown*>(&object));
    KORVariant out;
    EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_DISPATCH), E_NOINTERFACE) << "it has no IDispatch";
    EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_I4), DISP_E_TYPEMISMATCH) << "no default property to read";
    // The two refused conversions left no reference behind, so the count of 2 is v's own plus the
    // one now in out.
    ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(object.refs, 2u);
  }
  EXPECT_EQ(object.refs, 0u);
}

TEST(WinVariant, ArraysMustHoldTheTypeTheVariantNames) {
  // Texts tagged as an array of variants: a receiver would read each BSTR as a VARIANT.
  SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 2);
  EXPECT_THROW(KORVariant::Array(texts, VT_VARIANT), KORAutomationError);
  VARIANT mislabelled;
  VariantInit(&mislabelled);
  mislabelled.vt = VT_ARRAY | VT_VARIANT;
  // The array records BSTR as its own element type while vt claims VARIANT. The copy is refused
  // over that mismatch.
  mislabelled.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
  KORVariant copy;
  EXPECT_EQ(VariantCopy(&copy, &mislabelled), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantClear(&mislabelled), S_OK) << "clearing still frees it by its own element type";
  KORVariant right = KORVariant::Array(SafeArrayCreateVector(VT_BSTR, 0, 2), VT_BSTR);
  EXPECT_EQ(KORVariant(right).vt, VT_ARRAY | VT_BSTR);
}
