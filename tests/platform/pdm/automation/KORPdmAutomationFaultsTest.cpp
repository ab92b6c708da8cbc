// Failures inside the client reach the caller as the one automation exception; unbound wrappers do nothing.
#include "KORPdmAutomationFixture.h"

TEST_F(KORPdmAutomationTest, AnInjectedErrorReachesTheCallerAsTheAutomationException) {
  Connection c = LoggedIn();
  KORPdmClient* client = KORPdmRunningClient();
  ASSERT_NE(client, nullptr);
  // The failure is keyed by the operation's name and stays armed until it is cleared; its text has
  // to turn up again inside the exception's description below.
  client->Faults().FailWithError("FindObject", "lost the vault server");
  IVtRecordList list = c.application.NewRecordList();
  ASSERT_EQ(list.AddHeader("FILE_NAME", 257, 1), 0);
  ASSERT_EQ(list.SetValueAsString("FILE_NAME", 0, "a.KORPart"), 0);
  try {
    c.cad.FindObject(list);
    // Reached only when FindObject returns normally, so a missing exception fails the test instead
    // of passing unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const KORAutomationError& e) {
    EXPECT_NE(KORUnicodeString(e.Description()).ConvertToChar(), std::string());
    EXPECT_NE(std::string(KORUnicodeString(e.Description()).ConvertToChar()).find("lost the vault server"), std::string::npos);
  }
  client->Faults().Clear("FindObject");
  // The same list is asked again: the client outlives an injected error, and 10 is an ordinary
  // answer, not an exception.
  EXPECT_EQ(c.cad.FindObject(list), 10);
}

TEST_F(KORPdmAutomationTest, AnInjectedStatusIsTheAnswerOfAStatusOperationAndAnExceptionElsewhere) {
  Connection c = LoggedIn();
  KORPdmClient* client = KORPdmRunningClient();
  client->Faults().FailWithStatus("Initialize", 6);
  // Initialize returns a status, so the injected 6 comes back as its result. GetUsid returns an id
  // and has no place for a status, so there the same kind of fault has to be thrown.
  EXPECT_EQ(c.cad.Initialize("KORVA"), 6);
  client->Faults().FailWithStatus("Usid", 1);
  EXPECT_THROW(c.session.GetUsid(), KORAutomationError);
  client->Faults().ClearAll();
  EXPECT_EQ(c.cad.Initialize("KORVA"), 0);
}

TEST_F(KORPdmAutomationTest, ADeadClientThrowsOnEveryLaterCall) {
  Connection c = LoggedIn();
  // Both objects are fetched while the client still lives, so the throws below cover wrappers
  // already held as well as new requests.
  IVtMetaInfo meta = c.session.GetMetaInfo();
  IVtRecordList list = c.application.NewRecordList();
  KORPdmRunningClient()->Faults().Die();
  EXPECT_THROW(c.session.GetUsid(), KORAutomationError);
  EXPECT_THROW(c.cad.Initialize("KORVA"), KORAutomationError);
  EXPECT_THROW(meta.GetVersion(), KORAutomationError);
  EXPECT_THROW(list.GetRecordCount(), KORAutomationError);
  EXPECT_THROW(c.application.GetEngine(), KORAutomationError);
}

TEST_F(KORPdmAutomationTest, AnUnboundWrapperAnswersEmptyAndNeverSuccess) {
  IVtSession session;
  IVtCADInterface cad;
  IVtRecordList list;
  // The empty answer follows the return type: 0 for an id, an empty object or string, 1 for a
  // status, -1 for a header index.
  EXPECT_EQ(session.GetUsid(), 0);
  EXPECT_FALSE(session.GetMetaInfo());
  EXPECT_TRUE(session.GetSessionName().IsEmpty());
  EXPECT_EQ(session.OpenDatabaseConnection("VANTOREL", "dbsecret"), 1);
  EXPECT_EQ(cad.UserLogin("KORVA", "admin", "secret"), 1);
  EXPECT_EQ(cad.FindObject(list), 1);
  EXPECT_EQ(list.GetHeaderIndex("FILE_NAME"), -1);
  // Filled beforehand, so that an out parameter left alone can be told from one overwritten with
  // an empty string.
  KORUnicodeString out("kept");
  EXPECT_EQ(list.GetValueAsString("FILE_NAME", 0, out), 1);
  EXPECT_EQ(Utf8(out), "kept");
}

TEST_F(KORPdmAutomationTest, AnArgumentOfTheWrongKindIsRefused) {
  Connection c = LoggedIn();
  // A session where a record list belongs, and an application where a session belongs.
  KORDispatchDriver cad(c.cad.Object());
  EXPECT_THROW(cad.Call(KORVtDispId::CADInterface::FindObject, c.session.Get()), KORAutomationError);
  KORDispatchDriver application(c.application.Object());
  EXPECT_THROW(application.Call(KORVtDispId::Application::InterfaceService, c.application.Get()), KORAutomationError);
}
