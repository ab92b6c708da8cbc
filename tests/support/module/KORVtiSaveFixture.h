// Saves into a fresh PDM installation of real documents in a work folder: a session without user
// interface, the link-behaviour table of the products and drawings, instance data on, and the helpers that
// make, place and name the documents and their PDM objects.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORDocumentServices.h"
#include "KOREDBItemIntAdapter.h"
#include "KORIDBItemInPDM.h"
#include "KORProduct.h"
#include "KORSession.h"
#include "KORSysGlobalDictionary.h"
#include "KORTestEnv.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmFixture.h"
#include "KORVtjDiscSaveManager.h"
#include "items/KOREDBItemInPDM.h"
#include "save/KORVtiInstanceInfoManager.h"
#include "session/KORVtiBehaviorTables.h"
#include "session/KORVtiFeatureSwitches.h"

// Gives each test a connected PDM session and a work folder in which documents are saved and then
// looked up as PDM objects. SetUp runs in a fixed order: the base makes the installation, the link
// table is written and its folder published in the environment, and only then does the module
// connect. TearDown disconnects and resets the process-wide state before the base removes its own.
// Tests make documents with Part, arrange them with Place, and check the outcome through ObjectOf
// and Exists.
class KORVtiSaveTestBase : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("save test");
    KORVtiSetUI(0);
    KORSysGlobalDictionary::Get().Reset();
    KOREDBItemInPDM::ResetStatics();
    KORVtiResetLinkBehaviors();
    KORVtiInstanceInfoManager::ResetSupport();
    KOREDBItemIntAdapter::SetExposeModeComponent(0);
    KOREDBItemIntAdapter::SetExposeModeSheet(1);
    const std::filesystem::path reffiles = std::filesystem::path(Folder()).parent_path() / "reffiles";
    std::filesystem::create_directories(reffiles / "Vantorel");
    // The temporary stream closes at the end of this statement, so the table is complete on disk
    // before the connect.
    std::ofstream(reffiles / "Vantorel" / "LinkBehaviors.txt")
        << "RQX_KORVA_PRODUCT;RQX_KORVA_COMPOSEDOF\nRQX_KORVA_DRAWING;RQX_KOR_DESIGN_LNK\n";
    _reffilesPath.emplace("KORReffilesPath", reffiles.string().c_str());
    ConnectModule();
    VR_WritePrivateProfileString(KORVtiSettings::SaveInstanceData, "true");
    // Comes after the setting is written, so that no switch value held since the connect hides it.
    KORVtiResetFeatureSwitches();
    std::filesystem::create_directories(Work(""));
  }
  void TearDown() override {
    // Cleared first, so a failure that a test injected cannot outlast it.
    KORVtjDiscSaveManager::ClearInjectedFailures();
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KORSysGlobalDictionary::Get().Reset();
    _reffilesPath.reset();
    KORVtiResetLinkBehaviors();
    KORVtiInstanceInfoManager::ResetSupport();
    KOREDBItemInPDM::ResetStatics();
    // SetUp turned this off; other fixtures in the same process expect 1.
    KOREDBItemIntAdapter::SetExposeModeComponent(1);
    KOREDBItemIntAdapter::SetExposeModeSheet(1);
    KORVtiSetUI(1);
    KORVtiPdmTest::TearDown();
  }

  // An empty name gives the work folder itself, which is how SetUp creates it.
  std::string Work(const std::string& name) const { return (std::filesystem::path(Folder()) / "work" / name).string(); }
  static KORIDBItemInt_var ItemOf(const KORDocumentRef& document) { return KORIDBItemInt_var(document->GetObject()); }
  static KORPdmObjectRef ObjectOf(const KORDocumentRef& document) {
    KORIDBItemInPDM_var inPdm(document->GetObject());
    int32_t objectId = 0;
    int16_t classId = 0;
    // The && chain stops at a null interface before it is used; the test then fails and the
    // reference returned is {0, 0}.
    EXPECT_TRUE(inPdm && SUCCEEDED(inPdm->GetObjectID(objectId)) && SUCCEEDED(inPdm->GetClassID(classId)));
    return {classId, objectId};
  }
  static bool Exists(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    // Any failed retrieval counts as false, not just a missing object.
    return CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk();
  }
  KORDocumentRef Part(const std::string& name) {
    _documents.push_back(KORVtiTestSaved("KORPart", Work(name)));
    return _documents.back();
  }
  static void Place(const KORDocumentRef& product, const KORDocumentRef& part, const std::string& name, double x) {
    KORProductInstanceRef instance;
    KORPrdPosition at = KORPrdIdentity;
    // Only element 9 differs from the identity, so parts placed at 0 and 100 differ in that one
    // value.
    at[9] = x;
    ASSERT_EQ(product->GetRootProduct()->AddProduct(part, instance, name, at), S_OK);
  }
  static KORProductInstanceRef Instance(const KORDocumentRef& product, const std::string& name) {
    return product->GetRootProduct()->FindInstance(name);
  }
  // Optional, so the variable can be set in the middle of SetUp and dropped at a chosen point in
  // TearDown.
  std::optional<KORTestEnv> _reffilesPath;
  std::vector<KORDocumentRef> _documents;
};
