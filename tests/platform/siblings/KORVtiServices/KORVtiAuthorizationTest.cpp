// The PDM user's operation rights as the services library answers them, over a fresh PDM installation
// reached through its automation objects: an administrator, a designer with one right taken away, no client.
#include "KORPdmAutomationFixture.h"

#include "KORVtiAuthorizationManager.h"

namespace {

class KORVtiAuthorizationTest : public KORPdmAutomationTest {
 protected:
  static int Authorized(const char* operation) {
    return KORVtiAuthorizationManager::IsOperationAuthorized(KORUnicodeString(operation), 0);
  }
  // A designer whose right to check out is taken away, made by the administrator in the core.
  static void AddDesignerWithoutCheckOut() {
    KORPdmClient* client = KORPdmRunningClient();
    ASSERT_TRUE(client);
    KORPdmSession& admin = client->Session(client->SessionCount() - 1);
    ASSERT_TRUE(admin.Database().AddUser("designer", "pw2", false, KORPdmHashStrength::Minimum).IsOk());
    ASSERT_TRUE(admin.Database().SetOperationRight("designer", "CHECKOUT", false).IsOk());
  }
};

TEST_F(KORVtiAuthorizationTest, NoClientOrNobodyLoggedInGrantsNothing) {
  EXPECT_EQ(Authorized("SAVE"), 0) << "no PDM client runs";
  Connection c = Connect();
  EXPECT_EQ(Authorized("SAVE"), 0) << "a session without a user";
}

TEST_F(KORVtiAuthorizationTest, AdministratorHoldsEveryRight) {
  Connection c = LoggedIn();
  for (const char* operation : {"SAVE", "CHECKOUT", "CHECKIN", "NEWRELEASE"})
    EXPECT_EQ(KORVtiAuthorizationManager::IsOperationAuthorized(KORUnicodeString(operation), 1), 1) << operation;
  EXPECT_EQ(Authorized(""), 0);
}

TEST_F(KORVtiAuthorizationTest, DesignerRightsAsStoredForTheLatestLoggedInSession) {
  Connection admin = LoggedIn();
  AddDesignerWithoutCheckOut();
  Connection designer = Connect();
  ASSERT_EQ(designer.cad.UserLogin("KORVA", "designer", "pw2"), 0);
  struct Case {
    const char* operation;
    int authorized;
  };
  for (const Case& test : {Case{"CHECKOUT", 0}, Case{"CHECKIN", 1}, Case{"SAVE", 1}, Case{"NO SUCH OPERATION", 0}})
    EXPECT_EQ(Authorized(test.operation), test.authorized) << test.operation;

  Connection notYet = Connect();
  EXPECT_EQ(Authorized("CHECKOUT"), 0) << "a newer session without a user leaves the designer's the answer";
  EXPECT_EQ(Authorized("CHECKIN"), 1) << "the designer's, not no answer at all";
  Connection again = LoggedIn();
  EXPECT_EQ(Authorized("CHECKOUT"), 1) << "the administrator logged in last";
}

}  // namespace
