// Fixture of the automation tests: a fresh host session and script engine per case, in a temporary folder.
#pragma once

#include "KORApplication.h"
#include "KORAutomationApplication.h"
#include "KORHostLuaLibrary.h"
#include "KORScriptEngine.h"
#include "KORSession.h"
#include "KORUIJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

// A new folder under the temporary folder, removed with what it holds.
class KORAutomationTestFolder {
 public:
  KORAutomationTestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korautomation-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~KORAutomationTestFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  KORAutomationTestFolder(const KORAutomationTestFolder&) = delete;
  KORAutomationTestFolder& operator=(const KORAutomationTestFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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

  KORAutomationTestFolder folderOwner_;
  const std::filesystem::path& folder_ = folderOwner_.Path();
  std::ostringstream output_;
  std::unique_ptr<KORScriptEngine> engine_;
  std::string last_;
};
