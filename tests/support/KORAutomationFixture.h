// Fixture of the automation tests: a fresh host session and script engine per case, in a temporary folder.
#pragma once

#include "KORApplication.h"
#include "KORAutomationApplication.h"
#include "KORHostLuaLibrary.h"
#include "KORScriptEngine.h"
#include "KORSession.h"
#include "KORUIJournal.h"
#include "KORTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

class KORAutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.empty());
    KORAutomationApplication::Reset();
    KORApplication::Reset();
    KORUIJournal::Instance().Reset();
    KORSession::Create();
    engine_ = std::make_unique<KORScriptEngine>(output_);
    KORLuaOpenHost(engine_->State());
  }
  void TearDown() override {
    engine_.reset();
    KORAutomationApplication::Reset();
    KORSession::End();
    KORApplication::Reset();
  }

  // Runs a script with `folder` set to the test's folder; on failure the message is in last_.
  bool Run(const std::string& code) {
    const bool ok = engine_->RunString("local folder = '" + folder_.string() + "'\n" + code, "script");
    if (!ok) last_ = engine_->LastFailure().message;
    return ok;
  }
  const KORScriptFailure& Failure() const { return engine_->LastFailure(); }

  KORTestFolder folderOwner_{"korautomation"};
  const std::filesystem::path folder_{folderOwner_.Path()};
  std::ostringstream output_;
  std::unique_ptr<KORScriptEngine> engine_;
  std::string last_;
};
