// A fresh session and a temporary folder per test, and helpers that lay out documents on disk.
#pragma once

#include "KORDocEnvironment.h"
#include "KORDocNotifications.h"
#include "KORDocumentServices.h"
#include "KORMRUManager.h"
#include "KORSession.h"
#include "KORTestFiles.h"
#include "KORTestFolder.h"

#include <KOREventSubscriber.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Subscribes as a module does (a KOREventSubscriber's member callbacks) and writes one line per
// notification: its class, the document's display name, listed documents in brackets, old and new names.
class KORNotificationRecorder : public KOREventSubscriber {
 public:
  void Listen(KORBaseUnknown* publisher, const char* notificationClass) {
    AddCallback(publisher, notificationClass, &KORNotificationRecorder::OnNotification, nullptr);
  }
  void ListenToSession(KORBaseUnknown* session) {
    for (const char* name : {"KORCreateDocumentNotification", "KOREndOpenTransactionNotification",
                             "KORCloseDocTransactionNotification", "KORReplaceUUIDsNotification"})
      Listen(session, name);
  }
  void ListenToDocument(const KORDocumentRef& document) {
    for (const char* name : {"KORFirstModificationNotification", "KORNameModificationNotification",
                             "KORDBPropertyModificationNotification", "KORRedrawNotification"})
      Listen(document->GetObject(), name);
  }
  std::vector<std::string> lines;

 private:
  static std::string Name(const KORDocumentRef& document) { return document ? document->GetDisplayName() : "?"; }
  static std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }
  void OnNotification(KORBaseUnknown*, KORNotification* notification, void*) {
    std::string line = notification->GetNotificationName();
    if (auto* n = dynamic_cast<KORDocNotification*>(notification)) line += " " + Name(n->GetDocument());
    if (auto* n = dynamic_cast<KORDocListNotification*>(notification))
      for (const auto& document : n->GetListOfDocuments()) line += " [" + Name(document) + "]";
    if (auto* n = dynamic_cast<KORNameModificationNotification*>(notification))
      line += " " + FileName(n->GetOldName()) + "->" + FileName(n->GetNewName());
    if (dynamic_cast<KORCreateDocumentNotification*>(notification)) line += " open=" + std::to_string(KORIsOpenStarted());
    lines.push_back(line);
  }
};
using KORNotificationRecorder_var = KORVar<KORNotificationRecorder>;

inline KORNotificationRecorder_var NewRecorder() {
  KORNotificationRecorder_var recorder;
  recorder.Attach(new KORNotificationRecorder());
  return recorder;
}

class KORDocumentsFixture : public testing::Test {
 protected:
  void SetUp() override {
    KORSession::Create();
    KORBindParameters::ResetDefault();
    KORDocLocatorManager::Get().ResetDefault();
    KORMRUManager::GetMRUManager().Clear();
  }
  void TearDown() override {
    KORSession::End();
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
    KORTestWriteFile(Path(name), content);
    return Path(name);
  }
  static std::string ReadFile(const std::string& path) { return KORTestReadFile(path); }

  KORTestFolder _folderOwner{"kordocs"};
  std::filesystem::path _folder{_folderOwner.Path()};
};
