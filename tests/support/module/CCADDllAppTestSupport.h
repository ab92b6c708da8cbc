// Helpers the subscriber's, the initialisation's and the checks' tests share: the engine found by name and a
// connect through it, questions counted in the journal, the database version catalogued, and PDM records
// stored under a host environment.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "KORIVtiEngineInt.h"
#include "KORIVtiEngineManager.h"
#include "KORPdmInstallation.h"
#include "KORPdmObjectStore.h"
#include "KORPdmSetup.h"
#include "KORSession.h"
#include "KORUIJournal.h"
#include "KORTestPdmInstallation.h"

#include <gtest/gtest.h>

// The session's "ZELEngine"; null without a session or an engine manager.
inline KORIVtiEngineInt_var KORVtiTestEngine() {
  KORIVtiEngineManager_var manager(KORSession::GetPtrSession());
  KORBaseUnknown_var engine;
  if (!manager || FAILED(manager->GetEngine("ZELEngine", engine))) return nullptr;
  return KORIVtiEngineInt_var(engine.get());
}

// The connect command's way in: the engine's connect, the PDM's login answered as the administrator.
inline HRESULT KORVtiTestConnectThroughEngine() {
  KORUIJournal::Instance().QueueAnswer("VantorelLogin", KORUIAnswer::Button(KORUIButtonOK)
                                                            .Type("Login", "admin")
                                                            .Type("Password", KORTestPdmInstallation::kAdminPassword));
  KORIVtiEngineInt_var engine = KORVtiTestEngine();
  return engine ? engine->Connect("", "") : E_FAIL;
}

// How often the window was shown (modal or not).
inline int KORVtiTestShown(const char* window) {
  int shown = 0;
  for (const KORUIEntry& entry : KORUIJournal::Instance().EntriesFor(window))
    shown += entry.event == "show" || entry.event == "modal";
  return shown;
}

// Catalogues the installation's databases with that version; a client started afterwards reads it.
inline void KORVtiTestCatalogueVersion(const std::string& installation, const std::string& version) {
  sqlite3* catalogue = nullptr;
  const std::string file = (std::filesystem::path(installation) / KORPdmInstallation::CatalogueName).string();
  ASSERT_EQ(sqlite3_open(file.c_str(), &catalogue), SQLITE_OK);
  sqlite3_stmt* update = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(catalogue, "UPDATE DATABASES SET VERSION=?", -1, &update, nullptr), SQLITE_OK);
  sqlite3_bind_text(update, 1, version.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
  sqlite3_finalize(update);
  sqlite3_close(catalogue);
}

// Makes an environment object of that name and stores the record under it.
inline void KORVtiTestStoreUnderEnvironment(KORPdmObjectStore& store, KORPdmRecord& record, const char* environment) {
  KORPdmRecord named;
  EXPECT_TRUE(named.SetValue("RQX_NAME", KORPdmValue(environment)).IsOk());
  KORPdmObjectRef ref;
  EXPECT_TRUE(store.CreateObject(KORPdmDefaultClass::Environment, named, ref).IsOk());
  EXPECT_TRUE(record.SetValue("RQX_KOR_ENVIRONMENT", KORPdmValue(int64_t{ref.objectId}), KORPdmType::Reference).IsOk());
}
