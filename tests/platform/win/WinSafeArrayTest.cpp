// SAFEARRAY bounds, element ownership for BSTR, VARIANT, interface and integer elements, locks and copies.
#include "WinSafeArray.h"
#include "WinTestObjects.h"

#include <gtest/gtest.h>

// Checks the SAFEARRAY calls on arrays of numbers, texts, variants and interface pointers. Arrays
// are created with their bounds, filled and read by index, copied and destroyed. KORSafeArray
// holds an array and frees it at the end of its scope, while raw pointers are used where the
// destruction itself is under test. Elements belong to the array: a put stores its own copy or
// reference, and a get gives the caller another.
TEST(WinSafeArray, BoundsAndDimensions) {
  // A bound is the element count followed by the lower bound. {3, 1} covers 1 to 3 and {2, -1}
  // covers -1 to 0.
  const SAFEARRAYBOUND bounds[] = {{3, 1}, {2, -1}};
  KORSafeArray a(SafeArrayCreate(VT_I4, 2, bounds));
  ASSERT_TRUE(a);
  EXPECT_EQ(SafeArrayGetDim(a.Get()), 2u);
  EXPECT_EQ(SafeArrayGetElemsize(a.Get()), 4u);
  LONG lo = 0, hi = 0;
  ASSERT_EQ(SafeArrayGetLBound(a.Get(), 1, &lo), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(a.Get(), 1, &hi), S_OK);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 3);
  ASSERT_EQ(SafeArrayGetLBound(a.Get(), 2, &lo), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(a.Get(), 2, &hi), S_OK);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 0);
  // Dimensions are counted from 1, so 0 is as far outside as 3 is for an array of two.
  EXPECT_EQ(SafeArrayGetLBound(a.Get(), 0, &lo), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(a.Get(), 3, &hi), DISP_E_BADINDEX);

  KORSafeArray empty(SafeArrayCreateVector(VT_BSTR, 0, 0));
  ASSERT_TRUE(empty);
  ASSERT_EQ(SafeArrayGetUBound(empty.Get(), 1, &hi), S_OK);
  EXPECT_EQ(hi, -1) << "an empty vector from 0 ends below its start";

  // VT_NULL is no element type, and an array needs at least one dimension; both give a null
  // pointer.
  EXPECT_EQ(SafeArrayCreate(VT_NULL, 1, bounds), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, bounds), nullptr);
}

TEST(WinSafeArray, ElementsOutsideTheBoundsAreRefused) {
  const SAFEARRAYBOUND bounds[] = {{3, 1}, {2, -1}};
  KORSafeArray a(SafeArrayCreate(VT_I4, 2, bounds));
  struct Case {
    LONG i, j;
    HRESULT status;
  };
  // The first two cases are opposite corners of the array. The others step just outside one bound
  // at a time, except {0, 0}, which is below the first dimension's start of 1.
  const Case cases[] = {{1, -1, S_OK}, {3, 0, S_OK}, {0, 0, DISP_E_BADINDEX}, {4, 0, DISP_E_BADINDEX},
                        {1, 1, DISP_E_BADINDEX}, {1, -2, DISP_E_BADINDEX}};
  LONG value = 5;
  for (const auto& c : cases) {
    const LONG index[] = {c.i, c.j};
    EXPECT_EQ(SafeArrayPutElement(a.Get(), index, &value), c.status) << c.i << "," << c.j;
    LONG out = 0;
    EXPECT_EQ(SafeArrayGetElement(a.Get(), index, &out), c.status);
  }
  // Each index reaches its own element: the first dimension varies fastest.
  for (LONG j = -1; j <= 0; ++j)
    for (LONG i = 1; i <= 3; ++i) {
      const LONG index[] = {i, j};
      LONG v = i * 10 + j;
      ASSERT_EQ(SafeArrayPutElement(a.Get(), index, &v), S_OK);
    }
  KORSafeArrayData data(a.Get());
  ASSERT_EQ(data.Status(), S_OK);
  // Offset 0 is element (1, -1), holding 1 * 10 - 1 = 9, and offset 1 is (2, -1) with 19. Offset 3
  // starts the second row at (1, 0) with 10.
  EXPECT_EQ(data.As<LONG>()[0], 9);
  EXPECT_EQ(data.As<LONG>()[1], 19);
  EXPECT_EQ(data.As<LONG>()[3], 10);
}

TEST(WinSafeArray, BstrElementsAreCopiedInAndOut) {
  KORSafeArray a(SafeArrayCreateVector(VT_BSTR, 0, 2));
  KORBstr text(u"key");
  const LONG i0[] = {0}, i1[] = {1};
  ASSERT_EQ(SafeArrayPutElement(a.Get(), i0, text.Get()), S_OK);
  ASSERT_EQ(SafeArrayPutElement(a.Get(), i0, text.Get()), S_OK) << "replacing frees the old copy";
  KORBstr out;
  ASSERT_EQ(SafeArrayGetElement(a.Get(), i0, out.Out()), S_OK);
  EXPECT_EQ(out.View(), u"key");
  // The text is equal but the pointer is not, so the caller and the array can each free their own.
  EXPECT_NE(out.Get(), text.Get());
  // Starts with a text so that the null expected below is known to come from the call.
  KORBstr unset(u"x");
  ASSERT_EQ(SafeArrayGetElement(a.Get(), i1, unset.Out()), S_OK);
  EXPECT_TRUE(unset.IsNull()) << "an element never put is a null BSTR";
}

TEST(WinSafeArray, VariantAndInterfaceElementsHoldReferences) {
  CountingUnknown object;
  {
    KORSafeArray variants(SafeArrayCreateVector(VT_VARIANT, 0, 1));
    KORSafeArray objects(SafeArrayCreateVector(VT_UNKNOWN, 0, 1));
    const LONG i0[] = {0};
    KORVariant v(static_cast<IUnknown*>(&object));
    ASSERT_EQ(SafeArrayPutElement(variants.Get(), i0, &v), S_OK);
    ASSERT_EQ(SafeArrayPutElement(objects.Get(), i0, static_cast<IUnknown*>(&object)), S_OK);
    // One reference each for v, the element in variants and the element in objects. got and the
    // copied array then add one each, making 5.
    EXPECT_EQ(object.refs, 3u);
    KORVariant got;
    ASSERT_EQ(SafeArrayGetElement(variants.Get(), i0, &got), S_OK);
    EXPECT_EQ(object.refs, 4u);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(objects.Get(), &copy), S_OK);
    EXPECT_EQ(object.refs, 5u);
    ASSERT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(object.refs, 4u);
  }
  // The arrays and variants are gone at the end of the block, and each has released what it held.
  EXPECT_EQ(object.refs, 0u);
}

TEST(WinSafeArray, LockedArraysAreNotDestroyed) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_I2, 0, 4);
  void* data = nullptr;
  // Access locks the array. While data could still be in use, destruction is refused and the array
  // stays valid for the unlock and the second attempt.
  ASSERT_EQ(SafeArrayAccessData(a, &data), S_OK);
  EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnaccessData(a), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(a), E_UNEXPECTED) << "unbalanced unaccess";
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}

TEST(WinSafeArray, CopyIsDeepForTexts) {
  KORSafeArray a(SafeArrayCreateVector(VT_BSTR, 5, 1));
  const LONG i[] = {5};
  KORBstr text(u"abc");
  ASSERT_EQ(SafeArrayPutElement(a.Get(), i, text.Get()), S_OK);
  SAFEARRAY* raw = nullptr;
  ASSERT_EQ(SafeArrayCopy(a.Get(), &raw), S_OK);
  KORSafeArray copy(raw);
  // Assigning an empty holder frees the first array now, while the copy is still to be read.
  a = KORSafeArray();  // the original goes; the copy keeps its own text
  KORBstr out;
  ASSERT_EQ(SafeArrayGetElement(copy.Get(), i, out.Out()), S_OK);
  EXPECT_EQ(out.View(), u"abc");
  LONG lo = 0;
  ASSERT_EQ(SafeArrayGetLBound(copy.Get(), 1, &lo), S_OK);
  EXPECT_EQ(lo, 5);
}

TEST(WinSafeArray, FaultHookFailsOneCreationOrPutOnce) {
  // The first number is for creations and the second for puts; each tells how many calls succeed
  // before one fails, and -1 turns that side off. With 1 the first creation passes and the second
  // fails.
  KORSetSafeArrayFaults(1, -1);
  KORSafeArray first(SafeArrayCreateVector(VT_BSTR, 0, 1));
  EXPECT_TRUE(first);
  EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr) << "the second creation fails";
  KORSafeArray third(SafeArrayCreateVector(VT_BSTR, 0, 1));
  EXPECT_TRUE(third) << "once only";

  // With 0 for puts the very next one fails, and the one after it works again.
  KORSetSafeArrayFaults(-1, 0);
  const LONG i0[] = {0};
  KORBstr text(u"kept");
  EXPECT_EQ(SafeArrayPutElement(first.Get(), i0, text.Get()), E_OUTOFMEMORY);
  EXPECT_EQ(SafeArrayPutElement(first.Get(), i0, text.Get()), S_OK);
  // The setting is shared by the whole process, so it is switched off before the test ends.
  KORSetSafeArrayFaults(-1, -1);
}
