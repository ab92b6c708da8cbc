// Documents as a PDM save leaves them, for the module's tests against a fresh PDM installation: their
// integration behaviour and PDM class by type, and their PDM object made (new, with the file's time stamp as
// its CAD dirty flag), then taken on through the life cycle.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KORDocument.h"
#include "KORDocumentServices.h"
#include "KORProduct.h"
#include "KORFile.h"
#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORPdmSession.h"
#include "KORPdmSetup.h"
#include "KORVtiDocServices.h"
#include "KORPdmTestInstallation.h"

// The behaviour the integration saves that type under; a part's for a type it does not hold.
inline std::string KORVtiTestBehaviorOf(const std::string& type) {
  const std::string behavior = KORVtiIntegrationBehaviorOfType(type);
  return behavior.empty() ? "RQX_KORVA_PART" : behavior;
}

inline int16_t KORVtiTestClassOf(const std::string& type) {
  if (type == "KORProduct") return KORPdmDefaultClass::Product;
  if (type == "KORDrawing") return KORPdmDefaultClass::Drawing;
  if (type == "cgr" || type == "model") return KORPdmDefaultClass::Exchange;
  return KORPdmDefaultClass::Part;
}

// Takes a new object through the life cycle, as that session's user: to 0 new, 1 checked in, 2 checked out
// again, 3 released.
inline void KORVtiTestToState(KORPdmSession& session, KORPdmObjectRef ref, int state) {
  KORPdmLifeCycle life = session.LifeCycle();
  if (state >= 1) {
    EXPECT_TRUE(life.CheckIn(ref).IsOk());
  }
  if (state == 2) {
    EXPECT_TRUE(life.CheckOut(ref).IsOk());
  }
  if (state == 3) {
    EXPECT_TRUE(life.Approve(ref).IsOk());
  }
}

// A new document of the type with its components, saved at `path` with the integration behaviour a PDM save
// leaves on it.
inline KORDocumentRef KORVtiTestSaved(const std::string& type, const std::string& path,
                                      const std::vector<KORDocumentRef>& components = {}) {
  KORDocumentRef document;
  EXPECT_EQ(KORFileMenuMethods::New(type, document), S_OK);
  for (const KORDocumentRef& component : components) {
    KORProductInstanceRef instance;
    EXPECT_EQ(document->GetRootProduct()->AddProduct(component, instance), S_OK);
  }
  document->SetDocProperty("INTEGRATION_BEHAVIOR", KORVtiTestBehaviorOf(type));
  EXPECT_EQ(KORDocumentServices::SaveAs(document, path), S_OK) << KORDocumentServices::GetLastError();
  return document;
}

// The PDM object of a saved document, made by that session's user and taken to `state` (KORVtiTestToState).
inline KORPdmObjectRef KORVtiTestInPdm(KORPdmSession& session, const KORDocumentRef& document, int state = 0) {
  KORPdmRecord record = KORPdmDocumentRecord(document->GetPhysicalPath(), {}, KORVtiTestBehaviorOf(document->GetType()),
                                             document->GetType());
  KORFileStatus file;
  EXPECT_EQ(KORFileStat(KORUnicodeString::FromUTF8(document->GetPhysicalPath()), file), 0);
  EXPECT_TRUE(record.SetValue("RQX_CAD_DIRTYFLAG", KORPdmValue(int64_t{file.modificationTime}), KORPdmType::Integer)
                  .IsOk());
  KORPdmObjectRef ref;
  const KORPdmStatus made = session.ObjectStore().CreateObject(KORVtiTestClassOf(document->GetType()), record, ref);
  EXPECT_TRUE(made.IsOk()) << made.Message();
  KORVtiTestToState(session, ref, state);
  return ref;
}
