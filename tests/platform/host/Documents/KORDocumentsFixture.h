// A fresh session and a temporary folder per test, and helpers that lay out documents on disk.
#pragma once

#include "KORDocEnvironment.h"
#include "KORDocumentServices.h"
#include "KORMRUManager.h"
#include "KORSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

class KORDocumentsFixture : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kordocs-XXXXXX").string();
    _folder = ::mkdtemp(pattern.data());
    KORSession::Create();
    KORBindParameters::ResetDefault();
    KORDocLocatorManager::Get().ResetDefault();
    KORMRUManager::GetMRUManager().Clear();
  }
  void TearDown() override {
    KORSession::End();
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
  }

  std::string Path(const std::string& name) const { return (_folder / name).string(); }
  static KORSession& Session() { return *KORSession::GetPtrSession(); }
  // Ends the session and starts another, as a user quitting and starting again.
  static void FreshSession() {
    KORSession::End();
    KORSession::Create();
  }

  static KORDocumentRef New(const std::string& type) {
    KORDocumentRef document;
    EXPECT_EQ(KORFileMenuMethods::New(type, document), S_OK);
    return document;
  }
  // A part saved at `name` with that part number.
  KORDocumentRef SavedPart(const std::string& name, const std::string& partNumber) {
    KORDocumentRef part = New("KORPart");
    EXPECT_EQ(part->GetRootProduct()->SetPartNumber(partNumber), S_OK);
    EXPECT_EQ(KORDocumentServices::SaveAs(part, Path(name)), S_OK) << KORDocumentServices::GetLastError();
    return part;
  }
  // A product saved at `name` with one instance of each document given, in order.
  KORDocumentRef SavedAssembly(const std::string& name, const std::vector<KORDocumentRef>& references) {
    KORDocumentRef assembly = New("KORProduct");
    for (const auto& reference : references) {
      KORProductInstanceRef instance;
      EXPECT_EQ(assembly->GetRootProduct()->AddProduct(reference, instance), S_OK);
    }
    EXPECT_EQ(KORDocumentServices::SaveAs(assembly, Path(name)), S_OK) << KORDocumentServices::GetLastError();
    return assembly;
  }
  // "Asm.KORProduct" of "A.KORPart" and "B.KORPart" on disk, and a fresh session.
  void SaveAssemblyOfTwoParts() {
    SavedAssembly("Asm.KORProduct", {SavedPart("A.KORPart", "A"), SavedPart("B.KORPart", "B")});
    FreshSession();
  }
  static KORDocumentRef Open(const std::string& path) {
    KORDocumentRef document;
    EXPECT_EQ(KORDocumentServices::Open(path, document), S_OK) << KORDocumentServices::GetLastError();
    return document;
  }
  std::string WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
    return Path(name);
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path _folder;
};
