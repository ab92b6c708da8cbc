// What each PDM operation does to one file of its tasks list, read from a tasks record list of a PDM client
// connected to a fresh installation, and the follow-up it raises.
#include <gtest/gtest.h>

#include "KORTestLabel.h"
#include "KORVtiOperationAndOptionsManager.h"
#include "KORVtiPdmFixture.h"
#include "engine/CCADDllApp.h"
#include "engine/KORVtiPostProcessManager.h"
#include "engine/KORVtiVtEventsServices.h"
#include "session/VTCOMUtil.h"

namespace {

// One row of the table: a label, the operation and the four task columns given as input, then the
// expected outcome from result onwards. The rows are filled by position, so a member added or
// moved here shifts the values of every row below.
struct AttributesCase {
  const char* label;
  const char* operation;
  long status;
  long overwrite;
  long keepCheckedOut;
  long keepLocalCopy;
  // With a failing code the attribute values that follow are not compared; reroute and keepCO
  // still are.
  HRESULT result;
  int store, reload, mapping, reset;
  const char* folderColumn;
  bool fromObjects;
  bool reroute;
  int keepCO;
};

class KORVtiVtEventsServicesTest : public KORVtiPdmTest, public ::testing::WithParamInterface<AttributesCase> {
 protected:
  // The three resets go through static calls, so what one case leaves there could reach the next
  // in the same process. They run after the base setup and are repeated before the base teardown.
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORVtiVtEventsServices::ResetOperationIDList();
    KORVtiPostProcessManager::ResetAll();
    KORVtiOperationAndOptionsManager::Reset();
  }
  void TearDown() override {
    KORVtiVtEventsServices::ResetOperationIDList();
    KORVtiPostProcessManager::ResetAll();
    KORVtiOperationAndOptionsManager::Reset();
    KORVtiPdmTest::TearDown();
  }
};

// Runs once per table row. The operation is given by name and turned into its number only after
// Connect, because the numbers belong to the connected PDM.
TEST_P(KORVtiVtEventsServicesTest, EachOperationGivesItsFileAttributes) {
  const AttributesCase& c = GetParam();
  Register();
  Connect();
  IVtRecordList tasks;
  ASSERT_EQ(AttachVtRecordList(tasks), 0);
  for (const char* column :
       {"OPERATION_ID", "NM_FILE_OPER_STATUS", "FIlE_OVERWRITE", "RQX_KEEP_CHECKEDOUT", "RQX_KEEP_LOCAL_COPY"})
    RecListAddHeader(tasks, column, 4, 3);
  // A row before the one read, so that the row is not taken as the first.
  ASSERT_EQ(tasks.SetValueAsInteger("OPERATION_ID", 0, S_GetOperIdByName("VIEW")), 0);
  // Row 1 holds the case. If row 0 were read instead, its VIEW would give folder column DIRECTORY
  // and no reload, which the CHECKIN or EDIT rows would expose.
  ASSERT_EQ(tasks.SetValueAsInteger("OPERATION_ID", 1, S_GetOperIdByName(c.operation)), 0);
  ASSERT_EQ(tasks.SetValueAsInteger("NM_FILE_OPER_STATUS", 1, c.status), 0);
  ASSERT_EQ(tasks.SetValueAsInteger("FIlE_OVERWRITE", 1, c.overwrite), 0);
  ASSERT_EQ(tasks.SetValueAsInteger("RQX_KEEP_CHECKEDOUT", 1, c.keepCheckedOut), 0);
  ASSERT_EQ(tasks.SetValueAsInteger("RQX_KEEP_LOCAL_COPY", 1, c.keepLocalCopy), 0);

  KORVtiVtEventsServices::FileAttributes attributes;
  ASSERT_EQ(KORVtiVtEventsServices::GetOperationsAttributes(tasks, 1, attributes), c.result);
  // The follow-up and the keep-checked-out flag are compared before the early return, so a refused
  // operation is also shown to have raised neither.
  EXPECT_EQ(KORVtiPostProcessManager::Pending().reroute, c.reroute);
  EXPECT_EQ(KORVtiOperationAndOptionsManager::GetKeepCO(), c.keepCO);
  if (FAILED(c.result)) return;
  EXPECT_EQ(attributes.storeAndUnload, c.store);
  EXPECT_EQ(attributes.reload, c.reload);
  EXPECT_EQ(attributes.mapping, c.mapping);
  EXPECT_EQ(attributes.reset, c.reset);
  // Compares the text of the column name, not the pointer.
  EXPECT_STREQ(attributes.folderColumn, c.folderColumn);
  EXPECT_EQ(attributes.folderFromObjects, c.fromObjects);
}

// The label becomes part of the test name, so it must be unique and hold only letters and digits.
// Neighbouring rows differ in few inputs to isolate one rule: CopyFile with status 3 and overwrite
// 1 expects store 1, reset 1 and a reroute, while overwrite 7 expects 0, 0 and none. Likewise
// CHECKIN expects store 3, but 0 once the local copy is kept, with reload, mapping and reset
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Operations, KORVtiVtEventsServicesTest,
    ::testing::Values(
        AttributesCase{"CopyReplacingTheFile", "CopyFile", 2, 0, 0, 0, S_OK, 1, 0, 0, 1, "DIRECTORY", false, true, 0},
        AttributesCase{"CopyOverwritingTheFile", "CopyFile", 3, 1, 0, 0, S_OK, 1, 0, 0, 1, "DIRECTORY", false, true, 0},
        AttributesCase{"CopyKeepingTheLocalFile", "CopyFile", 3, 7, 0, 0, S_OK, 0, 0, 0, 0, "DIRECTORY", false, false, 0},
        AttributesCase{"CopyOfNothing", "CopyFile", 0, 0, 0, 0, S_OK, 0, 0, 0, 0, "DIRECTORY", false, false, 0},
        AttributesCase{"UndoCheckOut", "UndoCheckOut", 0, 0, 0, 0, S_OK, 1, 0, 0, 1, "DIRECTORY", false, false, 0},
        AttributesCase{"NoOperation", "NoOperation", 2, 0, 0, 0, S_OK, 0, 0, 0, 0, "CAD_REF_DIRECTORY", false, false, 0},
        AttributesCase{"EditInPlace", "EDIT", 0, 0, 0, 0, S_OK, 0, 2, 1, 4, "DIRECTORY", false, false, 0},
        AttributesCase{"EditReplacingTheFile", "EDIT", 3, 0, 0, 0, S_OK, 1, 2, 1, 4, "DIRECTORY", false, true, 0},
        AttributesCase{"ViewReplacingTheFile", "VIEW", 3, 0, 0, 0, S_OK, 1, 0, 0, 1, "DIRECTORY", false, true, 0},
        AttributesCase{"ViewInPlace", "VIEW", 1, 0, 0, 0, S_OK, 0, 0, 0, 0, "DIRECTORY", false, false, 0},
        AttributesCase{"CheckIn", "CHECKIN", 0, 0, 0, 0, S_OK, 3, 1, 2, 3, "DIRECTORY", true, false, 0},
        AttributesCase{"CheckInKeepingTheLocalCopy", "CHECKIN", 0, 0, 0, 1, S_OK, 0, 1, 2, 3, "DIRECTORY", true, false, 0},
        AttributesCase{"ReleaseKeepingItCheckedOut", "APPROVE", 0, 0, 1, 0, S_OK, 0, 0, 2, 4, "DIRECTORY", true, false, 1},
        AttributesCase{"CheckOutReplacingTheFile", "CHECKOUT", 2, 0, 0, 0, S_OK, 1, 2, 1, 4, "DIRECTORY", false, true, 0},
        AttributesCase{"NewReleaseInPlace", "NEWRELEASE", 0, 0, 0, 0, S_OK, 0, 2, 1, 4, "DIRECTORY", false, false, 0},
        AttributesCase{"AnOperationTheHandlersDoNotKnow", "DELETE", 2, 0, 0, 0, E_FAIL, 0, 0, 0, 0, "", false, false, 0}),
    [](const ::testing::TestParamInfo<AttributesCase>& info) { return std::string(info.param.label); });

// A plain test on the parameterised fixture: it has no table row, so GetParam must not be called
// here.
TEST_F(KORVtiVtEventsServicesTest, TheIdentifiersAreTheConnectedPdmsAndLookedUpAgainUntilKnown) {
  KORVtiVtEventsServices::BuildOperationIDList();
  EXPECT_EQ(KORVtiVtEventsServices::GetOperationIDs().checkIn, -1) << "no PDM connected yet";
  Register();
  Connect();
  // The earlier build left -1, so this second one must look the numbers up again instead of
  // keeping the failed result.
  KORVtiVtEventsServices::BuildOperationIDList();
  EXPECT_EQ(KORVtiVtEventsServices::GetOperationIDs().checkIn, S_GetOperIdByName("CHECKIN"));
  EXPECT_EQ(KORVtiVtEventsServices::GetOperationIDs().copyFile, S_GetOperIdByName("CopyFile"));
  // Without this check the equalities above would also pass if both sides were -1.
  EXPECT_NE(KORVtiVtEventsServices::GetOperationIDs().checkIn, -1);

  // Forgotten at the disconnection: the next PDM may number them otherwise.
  KORVtiCADDllApp->ResetOnDisconnect();
  // No build comes between the reset and these reads, so they show the list as the disconnection
  // left it.
  EXPECT_EQ(KORVtiVtEventsServices::GetOperationIDs().checkIn, -1);
  EXPECT_EQ(KORVtiVtEventsServices::GetOperationIDs().copyFile, -1);
}

}  // namespace
