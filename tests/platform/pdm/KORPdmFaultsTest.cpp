// Fault injection: a named operation answers a status or throws, and a dead client throws on every call.
#include <gtest/gtest.h>

#include "KORPdmTestInstallation.h"

namespace C = KORPdmDefaultClass;

// The snapshot is taken after the fault is armed and compared right after the refused check in, so
// a file copy or state change made before the status is answered would show up as a difference.
// Clearing the fault by operation name lets the same call succeed on the same object.
TEST(KORPdmFaults, AnInjectedStatusIsAnsweredAndChangesNothingUntilCleared) {
  KORPdmTestInstallation pdm;
  KORPdmSession& session = pdm.Login("designer", "pw2");
  KORPdmObjectRef ref;
  ASSERT_TRUE(session.ObjectStore().CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile("a.KORPart", "a")), ref).IsOk());
  pdm.Client().Faults().FailWithStatus("CheckIn", KORPdmStatusCode::Cancelled);
  std::string before = pdm.Snapshot();
  EXPECT_EQ(session.LifeCycle().CheckIn(ref).Code(), KORPdmStatusCode::Cancelled);
  EXPECT_EQ(pdm.Snapshot(), before);
  pdm.Client().Faults().Clear("CheckIn");
  EXPECT_TRUE(session.LifeCycle().CheckIn(ref).IsOk());
}

TEST(KORPdmFaults, AnInjectedErrorThrowsOnlyForItsOperation) {
  KORPdmTestInstallation pdm;
  KORPdmSession& session = pdm.Login("designer", "pw2");
  pdm.Client().Faults().FailWithError("FindObject", "lost connection");
  KORPdmRecordList list;
  ASSERT_TRUE(list.AddHeader("FILE_NAME", 257, KORPdmType::Text).IsOk());
  ASSERT_TRUE(list.SetValueAsString(0, "FILE_NAME", "a.KORPart").IsOk());
  KORPdmObjectRef ref;
  // The exception is caught by hand because its text matters as well as its type; ADD_FAILURE
  // covers the case in which the call returns normally.
  try {
    (void)session.ObjectStore().FindObject(list, ref);
    ADD_FAILURE() << "no exception";
  } catch (const KORPdmError& e) {
    EXPECT_NE(std::string(e.what()).find("lost connection"), std::string::npos);
  }
  // The fault on FindObject is still armed here. The create succeeds because faults are matched by
  // operation name, so one broken operation leaves the others usable.
  EXPECT_EQ(session.ObjectStore().CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile("a.KORPart", "a")), ref).Code(), 0);
}

// The login comes before Die, so the exceptions come from the dead client and not from a session
// that was never logged in. The object {Part, 1} need not exist: a missing object would give a
// status, while a dead client must throw.
TEST(KORPdmFaults, ADeadClientThrowsOnEveryLaterCall) {
  KORPdmTestInstallation pdm;
  KORPdmSession& session = pdm.Login("designer", "pw2");
  pdm.Client().Faults().Die();
  KORPdmObjectRef ref;
  KORPdmObjectInfo info;
  KORPdmRecordList result;
  EXPECT_THROW((void)session.ObjectStore().CreateObject(C::Part, KORPdmDocumentRecord("a.KORPart"), ref), KORPdmError);
  EXPECT_THROW((void)session.ObjectStore().RetrieveObject({C::Part, 1}, info), KORPdmError);
  EXPECT_THROW((void)session.LifeCycle().CheckIn({C::Part, 1}), KORPdmError);
  EXPECT_THROW((void)session.Query().RunSelect("SELECT 1", nullptr, -1, result), KORPdmError);
  EXPECT_THROW((void)session.UserLogin("designer", "pw2"), KORPdmError);
  EXPECT_THROW((void)pdm.Client().CreateSession(), KORPdmError);
}

// A client no test watches keeps nothing per call; once a test resets the record or arms a fault, the calls are
// counted and listed in order.
TEST(KORPdmFaults, CallsAreRecordedOnlyOnceATestWatches) {
  KORPdmFaults faults;
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(faults.Enter("FindObject").IsOk());
  EXPECT_FALSE(faults.IsRecording());
  EXPECT_EQ(faults.Calls("FindObject"), 0);
  EXPECT_TRUE(faults.Entered().empty());

  // ResetCalls also switches recording on. The thousand calls before it stay uncounted, and the
  // three after it give 2 for FindObject and 1 for CheckIn.
  faults.ResetCalls();
  ASSERT_TRUE(faults.Enter("FindObject").IsOk());
  ASSERT_TRUE(faults.Enter("CheckIn").IsOk());
  ASSERT_TRUE(faults.Enter("FindObject").IsOk());
  EXPECT_EQ(faults.Calls("FindObject"), 2);
  EXPECT_EQ(faults.Calls("CheckIn"), 1);
  EXPECT_EQ(faults.Entered(), (std::vector<std::string>{"FindObject", "CheckIn", "FindObject"}));

  // Arming a fault starts the recording without a reset, and the call that is answered with the
  // injected status is recorded too, hence the count of 1 for CheckIn.
  KORPdmFaults armed;
  armed.FailWithStatus("CheckIn", KORPdmStatusCode::Cancelled);
  EXPECT_EQ(armed.Enter("CheckIn").Code(), KORPdmStatusCode::Cancelled);
  EXPECT_TRUE(armed.Enter("FindObject").IsOk());
  EXPECT_EQ(armed.Calls("CheckIn"), 1);
  EXPECT_EQ(armed.Entered(), (std::vector<std::string>{"CheckIn", "FindObject"}));
}
