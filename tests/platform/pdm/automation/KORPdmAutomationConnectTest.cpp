// The connection as the module walks it through the raw wrappers, the login dialog, the running-object rule
// and the published installation information.
#include <algorithm>

#include "KORPdmAutomationFixture.h"
#include "KORPdmTrace.h"
#include "KORTestEnv.h"

// Drives the PDM's automation objects from outside: application, engine, session, database
// connection, interface service, login and integration. UserLogin answers 0 on success and 6 when
// its dialog is cancelled, and GetUserMetaInfo throws KORAutomationError after a refused login or
// a close. Dialog answers are queued before the call that opens the dialog and inspected
// afterwards through the KORUIJournal singleton. The client's registration outlives the single
// call, so tests that need another one revoke it first and then register again.
TEST_F(KORPdmAutomationTest, AConnectionWalksFromApplicationToAnInitializedIntegration) {
  IVtApplication application = Application();
  ASSERT_TRUE(application);
  IVtEngine engine = application.GetEngine();
  ASSERT_EQ(engine.GetDatabasesCount(), 1);
  IVtDatabase database = engine.GetDatabases(0);
  EXPECT_EQ(Utf8(database.GetAlias()), "VANTOREL");
  // The replica identifier finds the same catalogue entry; an unknown one finds nothing.
  EXPECT_EQ(Utf8(engine.FindDatabaseByReplicaIdentifier(database.GetReplicaIdentifier()).GetAlias()), "VANTOREL");
  EXPECT_FALSE(engine.FindDatabaseByReplicaIdentifier("no such replica"));
  // The database never hands out its connection password.
  EXPECT_NE(Utf8(database.GetPassword()), "dbsecret");
  // What comes back instead is a token: OpenDatabaseConnection below takes it in place of the
  // password, so a client can connect without ever holding the real one.
  EXPECT_FALSE(database.GetPassword().IsEmpty());

  IVtSession session = engine.CreateSession("KORVA", "VNTREL32.INI");
  IVtSession second = engine.CreateSession("KORVA", "VNTREL32.INI");
  // Both calls passed the same arguments, so CreateSession makes a new session each time instead
  // of handing back the first.
  EXPECT_EQ(engine.GetSessionsCount(), 2);
  EXPECT_NE(session.GetUsid(), second.GetUsid());
  EXPECT_EQ(session.OpenDatabaseConnection(database.GetAlias(), database.GetPassword(), 1), 0);
  EXPECT_EQ(Utf8(session.GetDatabase().GetAlias()), "VANTOREL");
  EXPECT_TRUE(application.GetGUIService(session));
  IVtCADInterface cad = application.GetInterfaceService(session);
  ASSERT_TRUE(cad);

  IVtVariantList globals = session.GetGlobalData();
  // Taken before anything is added, because it is also the index of the next entry: with n entries
  // the indices run from 0 to n-1, so naming index n appends one and the count becomes n + 1.
  const long count = globals.GetCount();
  globals.SetValueName(count, "SessionID");
  globals.SetValue("SessionID", KORVariant(u"VtiConnection"));
  // Another reading of the session's global data sees the entry.
  IVtVariantList again = cad.GetSession().GetGlobalData();
  EXPECT_EQ(again.GetCount(), count + 1);
  EXPECT_EQ(again.GetValue("SessionID").ToString(), u"VtiConnection");
  EXPECT_EQ(Utf8(again.GetName(count)), "SessionID");

  EXPECT_EQ(cad.UserLogin("KORVA", "admin", "secret"), 0);
  IVtUserMetaInfo user = session.GetUserMetaInfo();
  EXPECT_EQ(Utf8(user.GetUserLogin()), "admin");
  EXPECT_TRUE(user.IsAdministrator());

  IVtIntegrationStore store = cad.GetIntegrationStore();
  // IntegrationRegistered answers a truth value, non-zero for a known name, while Initialize below
  // answers a status, zero for success. That is why the two pairs of expectations point opposite
  // ways.
  EXPECT_NE(store.IntegrationRegistered("KORVA"), 0);
  EXPECT_EQ(store.IntegrationRegistered("NOT-AN-INTEGRATION"), 0);
  EXPECT_EQ(cad.Initialize("KORVA"), 0);
  EXPECT_NE(cad.Initialize("NOT-AN-INTEGRATION"), 0);
  EXPECT_FALSE(cad.GetDefaultWorkFolder().IsEmpty());
  EXPECT_FALSE(cad.GetTemporaryFolder().IsEmpty());
  // No expectation is attached: a null handle only has to be accepted without an exception, which
  // would fail the test.
  cad.SetMainWindowHandle(nullptr, true);

  IVtSpecificIntegrationStore specific = store.GetSpecificIntegrationStore("KORVA");
  ASSERT_TRUE(specific);
  IVtCadFileTypes types = specific.GetCadFileTypes();
  ASSERT_GT(types.GetCount(), 0);
  // One match is enough. The test does not ask that each file type's managed class is among those
  // returned for its integration behaviour.
  bool anyManaged = false;
  for (long i = 0; i < types.GetCount(); ++i) {
    IVtCadFileType type = types.GetItem(i);
    auto managed = specific.GetManagedClasses(type.GetIntegrationBehavior());
    // The result is held in a local so that begin and end belong to the same container, and once a
    // match is found the search is skipped for the remaining types.
    anyManaged = anyManaged || std::find(managed.begin(), managed.end(), type.GetManagedClassId()) != managed.end();
  }
  EXPECT_TRUE(anyManaged);
  EXPECT_GT(specific.GetPropertyGroupTypes().GetCount(), 0);
  EXPECT_FALSE(store.GetSpecificIntegrationStore("NOT-AN-INTEGRATION"));

  IVtMetaInfo meta = session.GetMetaInfo();
  EXPECT_EQ(Utf8(meta.GetVersion()), Utf8(meta.GetDatabase().GetVersion()));
  EXPECT_EQ(Utf8(meta.GetOriginalVersion()), Utf8(database.GetOriginalVersion()));

  // The integration is ended while its session is still open; Close has to come last, since calls
  // through a closed session throw.
  EXPECT_EQ(cad.Terminate(), 0);
  session.Close();
  // A closed session has no database: reading its meta information is the PDM's exception.
  EXPECT_THROW(session.GetMetaInfo(), KORAutomationError);
}

TEST_F(KORPdmAutomationTest, AWrongAliasOrPasswordIsRefusedAndAWrongLoginIsNeverLogged) {
  IVtApplication application = Application();
  IVtEngine engine = application.GetEngine();
  IVtSession session = engine.CreateSession("KORVA", "VNTREL32.INI");
  // Both refusals happen on the session that later connects, so a failed attempt must leave it
  // able to try again.
  EXPECT_NE(session.OpenDatabaseConnection("NOPE", "dbsecret", 1), 0);
  EXPECT_NE(session.OpenDatabaseConnection("VANTOREL", "wrong", 1), 0);
  // The real connection password works as well as the token.
  EXPECT_EQ(session.OpenDatabaseConnection("VANTOREL", "dbsecret", 1), 0);

  std::string trace;
  {
    // The capture writes into a string declared outside this block, so the text is complete and
    // still alive when it is searched below.
    KORPdmTraceCapture capture([&trace](std::string_view line) { trace += std::string(line) + "\n"; });
    IVtCADInterface cad = application.GetInterfaceService(session);
    const short status = cad.UserLogin("KORVA", "admin", "guessed-Pa55");
    EXPECT_NE(status, 0);
    // 6 is the status of a cancelled dialog; a wrong password has to be a different failure, so
    // that a caller can tell the two apart.
    EXPECT_NE(status, 6);
    EXPECT_THROW(session.GetUserMetaInfo(), KORAutomationError);
  }
  EXPECT_EQ(trace.find("guessed-Pa55"), std::string::npos) << trace;
  EXPECT_EQ(KORUIJournal::Instance().Print().find("guessed-Pa55"), std::string::npos);
}

TEST_F(KORPdmAutomationTest, AnEmptyLoginAsksThePdmsDialog) {
  // One way the login dialog can end. Without `queue` no answer is scripted and `button` and
  // `password` are not typed in. A `status` of 0 or 6 is compared exactly, while 1 stands for any
  // failure other than 6.
  struct Case {
    const char* name;
    bool queue;
    KORUIButton button;
    const char* password;
    short status;
  };
  const Case cases[] = {
      {"no answer: the dialog's default cancels", false, KORUIButtonCancel, "", 6},
      {"cancelled", true, KORUIButtonCancel, "secret", 6},
      {"answered with the right password", true, KORUIButtonOK, "secret", 0},
      {"answered with a wrong password", true, KORUIButtonOK, "S3cr3t-wrong", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous round's entries; otherwise the count of two below would grow with each
    // case.
    KORUIJournal::Instance().Reset();
    Connection connection = Connect();
    if (c.queue)
      KORUIJournal::Instance().QueueAnswer(
          "VantorelLogin", KORUIAnswer::Button(c.button).Type("Login", "admin").Type("Password", c.password));
    // The dialog runs inside this call, so its answer has to be queued already.
    const short status = connection.cad.UserLogin("KORVA", "", "");
    if (c.status == 1) {
      EXPECT_NE(status, 0);
      EXPECT_NE(status, 6);
    } else {
      EXPECT_EQ(status, c.status);
    }
    auto entries = KORUIJournal::Instance().EntriesFor("VantorelLogin");
    // Fatal on purpose, because both entries are indexed next: the first is the dialog being
    // shown, the second its answer, marked as scripted only if one was queued.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].event, "show");
    EXPECT_EQ(entries[1].scripted, c.queue);
    // An empty password has to be skipped: std::string::find reports an empty text at position 0,
    // never npos, so the expectation could not hold.
    if (*c.password) {
      EXPECT_EQ(KORUIJournal::Instance().Print().find(c.password), std::string::npos);
    }
    if (c.status == 0)
      EXPECT_EQ(Utf8(connection.session.GetUserMetaInfo().GetUserLogin()), "admin");
    else
      EXPECT_THROW(connection.session.GetUserMetaInfo(), KORAutomationError);
    connection.session.Close();  // the next case finds no logged-in session to join
  }
}

TEST_F(KORPdmAutomationTest, AnEmptyLoginJoinsTheSessionTheUserOpenedWithoutAnyDialog) {
  Connection first = LoggedIn();
  const long usid = first.session.GetUsid();
  // As a script connects after the user did: a new session on the same database, an empty login.
  Connection script = Connect();
  // The two sessions must differ before the login, or their equal identifiers after it would prove
  // nothing.
  ASSERT_NE(script.session.GetUsid(), usid);
  EXPECT_EQ(script.cad.UserLogin("KORVA", "", ""), 0);
  EXPECT_TRUE(KORUIJournal::Instance().EntriesFor("VantorelLogin").empty());
  // The same wrapper now answers for the user's session: joining redirects it, and the caller does
  // not need to fetch another.
  EXPECT_EQ(script.session.GetUsid(), usid);
  EXPECT_EQ(Utf8(script.session.GetUserMetaInfo().GetUserLogin()), "admin");
  // Global data is the joined session's.
  first.session.GetGlobalData().SetValue("SessionID", KORVariant(u"VtiConnection"));
  EXPECT_EQ(script.session.GetGlobalData().GetValue("SessionID").ToString(), u"VtiConnection");
  // The script closing its session leaves the user's open.
  script.session.Close();
  EXPECT_EQ(Utf8(first.session.GetUserMetaInfo().GetUserLogin()), "admin");
  EXPECT_THROW(script.session.GetUserMetaInfo(), KORAutomationError);
}

TEST_F(KORPdmAutomationTest, TheRunningApplicationIsFoundBeforeANewOneIsMade) {
  IVtApplication first = Application();
  // The returned wrapper is dropped at once, yet the engine still counts the session below, so its
  // lifetime does not hang on the wrapper.
  first.GetEngine().CreateSession("KORVA", "VNTREL32.INI");
  IVtApplication second = Application();
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(second.GetEngine().GetSessionsCount(), 1);
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(KORPdmProgId::Application, &clsid), S_OK);
  KORComPtr<IUnknown> running;
  ASSERT_EQ(GetActiveObject(clsid, nullptr, running.Out()), S_OK);
  // GetActiveObject hands out an IUnknown. It is asked for IDispatch before comparing, since
  // pointers to different interfaces of one object may differ.
  EXPECT_EQ(KORComPtr<IDispatch>::Query(running.Get(), IID_IDispatch), first.Object());

  // Once it has been revoked, the next creation starts a new client: no sessions, registered as running.
  KORPdmAutomationOptions options;
  options.installationFolder = Folder();
  KORPdmUnregisterAutomation();
  ASSERT_EQ(KORPdmRegisterAutomation(options), S_OK);
  IVtApplication third = Application();
  // `first` is still held here, so its address cannot have been reused and unequal pointers do
  // mean two objects.
  EXPECT_NE(third.Get(), first.Get());
  EXPECT_EQ(third.GetEngine().GetSessionsCount(), 0);
  EXPECT_EQ(Application().Get(), third.Get());
  // The old application's objects stay usable while held.
  EXPECT_EQ(first.GetEngine().GetSessionsCount(), 1);
}

TEST_F(KORPdmAutomationTest, RegistrationPublishesTheInstallationAndEveryEntryObject) {
  std::u16string path, version;
  DWORD servicePack = 0;
  // The registry helpers answer 0 on success; the fatal check keeps an unfilled output from being
  // compared.
  ASSERT_EQ(KORRegGetString(HKEY_LOCAL_MACHINE, KORPdmInstallationKey, u"InstallPath", &path), 0);
  EXPECT_EQ(KORUnicodeString(path).ConvertToChar(), Folder());
  ASSERT_EQ(KORRegGetString(HKEY_LOCAL_MACHINE, KORPdmInstallationKey, u"Version", &version), 0);
  EXPECT_EQ(version, u"5.24");
  ASSERT_EQ(KORRegGetDword(HKEY_LOCAL_MACHINE, KORPdmInstallationKey, u"ServicePack", &servicePack), 0);
  EXPECT_EQ(servicePack, 2u);

  // Entry objects that serve a session need one open in the running client.
  Connection connection = LoggedIn();
  for (const char16_t* progId : {KORPdmProgId::Config, KORPdmProgId::SessionUtil, KORPdmProgId::IntegrationStore,
                                 KORPdmProgId::ClientContextService, KORPdmProgId::Vaults, KORPdmProgId::CommonGUI}) {
    SCOPED_TRACE(KORUnicodeString(progId).ConvertToChar());
    // A fresh driver for each ProgID, so that a success cannot be left over from the one before.
    KORDispatchDriver driver;
    EXPECT_EQ(driver.CreateDispatch(progId), S_OK);
  }
  KORDispatchDriver store;
  ASSERT_EQ(store.CreateDispatch(KORPdmProgId::IntegrationStore), S_OK);
  // Creating the object is not enough, it must also answer a call. The driver gives its pointer up
  // to the typed wrapper, so `store` is not used after this.
  EXPECT_NE(IVtIntegrationStore(store.DetachDispatch()).IntegrationRegistered("KORVA"), 0);
}

TEST_F(KORPdmAutomationTest, RegistrationFromTheEnvironmentNeedsTheInstallationFolder) {
  // The fixture's registration has to go first, or the tests below would find that client instead
  // of one made from the environment.
  KORPdmUnregisterAutomation();
  {
    KORTestEnv unset("VANTOREL_INSTALL", nullptr);
    EXPECT_EQ(KORPdmRegisterAutomationFromEnvironment(), E_INVALIDARG);
  }
  {
    // Both variables are set for the registration only. LoggedIn runs after this block, so
    // registration must have taken what it needs by then.
    KORTestEnv install("VANTOREL_INSTALL", Folder().c_str());
    KORTestEnv password("VANTOREL_DB_PASSWORD", "dbsecret");
    ASSERT_EQ(KORPdmRegisterAutomationFromEnvironment(), S_OK);
  }
  // The connection walk works with the database's token as its password.
  Connection c = LoggedIn();
  EXPECT_EQ(Utf8(c.session.GetUserMetaInfo().GetUserLogin()), "admin");
}

TEST_F(KORPdmAutomationTest, AClientThatCannotStartIsTheServersFailureWithItsReasonTraced) {
  KORPdmUnregisterAutomation();
  KORPdmAutomationOptions options;
  options.installationFolder = Folder() + "/no-such-installation";
  // Registering succeeds although the folder does not exist; the failure appears only when a
  // client is to be created.
  ASSERT_EQ(KORPdmRegisterAutomation(options), S_OK);
  std::string trace;
  KORPdmTraceCapture capture([&trace](std::string_view line) { trace += std::string(line) + "\n"; });
  KORDispatchDriver driver;
  const HRESULT hr = driver.CreateDispatch(KORPdmProgId::Application);
  EXPECT_TRUE(FAILED(hr));
  // The failure must not be passed off as a lack of memory, which would hide the real reason from
  // the caller.
  EXPECT_NE(hr, E_OUTOFMEMORY);
  EXPECT_FALSE(driver);
  EXPECT_NE(trace.find("cannot make"), std::string::npos) << trace;
  // Entry objects that serve a session need one.
  KORDispatchDriver util;
  EXPECT_TRUE(FAILED(util.CreateDispatch(KORPdmProgId::SessionUtil)));
}

// A user given without a password: the PDM asks for the password, the user already filled in.
TEST_F(KORPdmAutomationTest, AUserWithoutPasswordIsAskedForItWithTheUserFilledIn) {
  Connection connection = Connect();
  // Only the password is typed. Logging in as admin therefore depends on the dialog having taken
  // over the user from the call.
  KORUIJournal::Instance().QueueAnswer("VantorelLogin", KORUIAnswer::Button(KORUIButtonOK).Type("Password", "secret"));
  EXPECT_EQ(connection.cad.UserLogin("KORVA", "admin", ""), 0);
  auto entries = KORUIJournal::Instance().EntriesFor("VantorelLogin");
  ASSERT_EQ(entries.size(), 2u);
  // The first entry describes the dialog as it opened, before the scripted answer, so a name found
  // here was filled in by the PDM.
  EXPECT_NE(entries[0].content.find("Login: \"admin\""), std::string::npos) << entries[0].content;
  EXPECT_EQ(Utf8(connection.session.GetUserMetaInfo().GetUserLogin()), "admin");
  EXPECT_EQ(KORUIJournal::Instance().Print().find("secret"), std::string::npos);
}

// A closed session is gone from the client: the engine counts only the sessions still open, whichever of
// them closed, and a call through a closed one fails instead of reaching another.
TEST_F(KORPdmAutomationTest, AClosedSessionIsNoLongerCountedNorReachable) {
  IVtEngine engine = Application().GetEngine();
  IVtSession first = engine.CreateSession("KORVA", "VNTREL32.INI");
  IVtSession second = engine.CreateSession("KORVA", "VNTREL32.INI");
  // Read while both are open, to recognise the remaining session by identifier once its index has
  // changed.
  const long secondUsid = second.GetUsid();
  ASSERT_EQ(engine.GetSessionsCount(), 2);
  first.Close();
  EXPECT_EQ(engine.GetSessionsCount(), 1);
  // Closing the first moves the second from index 1 to index 0, so an index does not identify a
  // session, but its usid does.
  EXPECT_EQ(engine.GetSessions(0).GetUsid(), secondUsid);
  EXPECT_THROW(first.GetGlobalData(), KORAutomationError);
  // Each round adds one session and removes it again beside the one still open: 1 + 30 - 30 leaves
  // 1, so closed sessions must not pile up.
  for (int round = 0; round < 30; ++round) engine.CreateSession("KORVA", "VNTREL32.INI").Close();
  EXPECT_EQ(engine.GetSessionsCount(), 1);
  second.Close();
  EXPECT_EQ(engine.GetSessionsCount(), 0);
}
