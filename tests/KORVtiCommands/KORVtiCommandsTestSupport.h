// What the commands' tests do as the framework and a user do: run a command until it ends, and connect
// through the connect command with its login dialog answered.
#pragma once

#include <gtest/gtest.h>

#include "KORApplication.h"
#include "KORCmdHeader.h"
#include "KORCommand.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"

namespace KORVtiCommandsTest {

inline void Settle() { KORApplication::MainApplication()->Settle(); }

// A command started by the caller, settled until it has ended; a command still alive afterwards fails the test.
inline void RunToItsEnd(KORCommand* command) {
  ASSERT_NE(command, nullptr);
  KORCommandRef<KORCommand> alive(command);
  Settle();
  EXPECT_FALSE(alive);
}

// The connect command run to its end with the login dialog answered as the installation's administrator.
inline void ConnectAsAdministrator() {
  KORUIJournal::Instance().QueueAnswer(
      "VantorelLogin", KORUIAnswer::Button(KORUIButtonOK).Type("Login", "admin").Type("Password", "secret"));
  RunToItsEnd(KORCmdCreation::Start("KORVtiConnect"));
  ASSERT_EQ(KORVtiIsConnected(), 1);
}

}  // namespace KORVtiCommandsTest
