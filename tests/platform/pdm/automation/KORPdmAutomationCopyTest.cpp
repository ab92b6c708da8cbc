// The GUI store's MultipleGet through the automation layer: the files of objects in the vault brought into
// the session's work folder all at once, the folder written back into the request, and requests that do not
// name one copy per object refused without copying anything.
#include <filesystem>

#include "KORPdmAutomationFixture.h"
#include "KORTestFiles.h"

namespace {

namespace C = KORPdmDefaultClass;
namespace fs = std::filesystem;

class KORPdmAutomationCopyTest : public KORPdmAutomationTest {
 protected:
  // A part made and checked in by another client of the same database, its file in a folder of its own.
  KORPdmObjectRef CheckedInPart(const std::string& name) {
    const fs::path folder = fs::path(Folder()) / "author";
    fs::create_directories(folder);
    KORTestWriteFile((folder / name).string(), name);
    KORPdmRecord record;
    EXPECT_TRUE(record.SetValue("FILE_NAME", KORPdmValue((folder / name).string())).IsOk());
    KORPdmSession& core = KORPdmRunningClient()->Session(0);
    KORPdmObjectRef ref;
    EXPECT_TRUE(core.ObjectStore().CreateObject(C::Part, record, ref).IsOk());
    EXPECT_TRUE(core.LifeCycle().CheckIn(ref).IsOk());
    return ref;
  }
  // A request of one row per object; `operation` its OPERATION_ID.
  static IVtRecordList Request(const Connection& c, int rows, short operation) {
    IVtRecordList request = c.application.NewRecordList();
    EXPECT_EQ(request.AddHeader("CheckOutForLastPublicOnly", 2, 2), 0);
    EXPECT_EQ(request.AddHeader("OPERATION_ID", 2, 2), 0);
    for (int row = 0; row < rows; ++row) {
      EXPECT_EQ(request.SetValueAsSmallInt("CheckOutForLastPublicOnly", row, 1), 0);
      EXPECT_EQ(request.SetValueAsSmallInt("OPERATION_ID", row, operation), 0);
    }
    return request;
  }
  static IVtObjects Objects(const Connection& c, std::initializer_list<KORPdmObjectRef> refs) {
    IVtObjects objects = c.session.GetObjectStore().NewObjects();
    for (const KORPdmObjectRef& ref : refs) objects.Add(c.session.GetObjectStore().RetrieveObject(ref.classId, ref.objectId));
    return objects;
  }
  std::string WorkFolder() const { return KORPdmRunningClient()->Session(0).DefaultWorkFolder(); }
};

}  // namespace

TEST_F(KORPdmAutomationCopyTest, MultipleGetBringsEveryFileIntoTheWorkFolderAndSaysWhere) {
  Connection c = LoggedIn();
  const KORPdmObjectRef a = CheckedInPart("a.KORPart"), b = CheckedInPart("b.KORPart");
  const short copy = c.session.GetMetaInfo().GetVtOperationByName("CopyFile").GetId();
  IVtGUIStore store = c.application.GetGUIService(c.session).GetGUIStore();
  IVtRecordList request = Request(c, 2, copy), answer = c.application.NewRecordList();
  ASSERT_EQ(store.MultipleGet(Objects(c, {a, b}), request, answer, false), 1);
  for (long row = 0; row < 2; ++row) {
    KORUnicodeString folder;
    ASSERT_EQ(request.GetValueAsString("DIRECTORY", row, folder), 0);
    EXPECT_EQ(fs::path(Utf8(folder)), fs::path(WorkFolder()));
  }
  EXPECT_EQ(answer.GetRecordCount(), 2);
  EXPECT_EQ(KORTestReadFile((fs::path(WorkFolder()) / "b.KORPart").string()), "b.KORPart");
}

TEST_F(KORPdmAutomationCopyTest, MultipleGetRefusesARequestThatIsNotOneCopyPerObject) {
  Connection c = LoggedIn();
  const KORPdmObjectRef a = CheckedInPart("a.KORPart"), b = CheckedInPart("b.KORPart");
  const short copy = c.session.GetMetaInfo().GetVtOperationByName("CopyFile").GetId();
  const short checkOut = c.session.GetMetaInfo().GetVtOperationByName("CHECKOUT").GetId();
  IVtGUIStore store = c.application.GetGUIService(c.session).GetGUIStore();
  IVtRecordList answer = c.application.NewRecordList();
  EXPECT_EQ(store.MultipleGet(Objects(c, {a, b}), Request(c, 1, copy), answer, false), 0) << "a row short";
  EXPECT_EQ(store.MultipleGet(Objects(c, {a}), Request(c, 1, checkOut), answer, false), 0) << "no copy";
  EXPECT_EQ(answer.GetRecordCount(), 0);
  EXPECT_FALSE(fs::exists(fs::path(WorkFolder()) / "a.KORPart"));
}
