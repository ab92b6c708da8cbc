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
    ASSERT_FALSE(_folder.empty());
    KORAutomationApplication::Reset();
    KORApplication::Reset();
    KORUIJournal::Instance().Reset();
    KORSession::Create();
    _engine = std::make_unique<KORScriptEngine>(_output);
    KORLuaOpenHost(_engine->State());
  }
  void TearDown() override {
    _engine.reset();
    KORAutomationApplication::Reset();
    KORSession::End();
    KORApplication::Reset();
  }

  // Runs a script with `folder` set to the test's folder; on failure the message is in _last.
  bool Run(const std::string& code) {
    const bool ok = _engine->RunString("local folder = '" + _folder.string() + "'\n" + code, "script");
    if (!ok) _last = _engine->LastFailure().message;
    return ok;
  }
  const KORScriptFailure& Failure() const { return _engine->LastFailure(); }

  KORTestFolder _folderOwner{"korautomation"};
  const std::filesystem::path _folder{_folderOwner.Path()};
  std::ostringstream _output;
  std::unique_ptr<KORScriptEngine> _engine;
  std::string _last;
};
