// The mapping definition through the automation objects: read with its flags and class attributes, and
// changed only by an administrator, a new group, property and class mapping saved together or not at all.
#include <gtest/gtest.h>

#include "IVt.h"
#include "KORPdmAutomationFixture.h"
#include "KORPdmSession.h"

namespace {

// Both helpers are static and take the connection they work on, so the same steps run once as the
// drafter and once as the administrator. The first test only reads the default definition through
// them. The second saves a mapping as each user in turn and then reads the tree back from the
// "KORVA Drawing" type.
class KORPdmAutomationMappingTest : public KORPdmAutomationTest {
 protected:
  static IVtPropertyGroupType Drawing(const Connection& c) {
    return c.cad.GetIntegrationStore().GetSpecificIntegrationStore("KORVA").GetPropertyGroupTypes().ItemByName(
        "KORVA Drawing");
  }
  // A new group "User Attributes" with one property mapped onto the drawing's RQX_SCALE; the mapping saved.
  static short SaveNewMapping(const Connection& c) {
    IVtIntegrationStore store = c.cad.GetIntegrationStore();
    // Each object is made from the one before it: the group from the drawing type, the property
    // from the group, the mapping from the property.
    IVtPropertyGroup group = store.NewPropertyGroup(Drawing(c));
    group.SetName("User Attributes");
    IVtGroupProperty property = store.NewGroupProperty(group);
    property.SetName("`Drawing scale`");
    property.SetUpdatable(true);
    IVtClassMapping mapping = store.NewGroupPropertyMapping(property);
    IVtClass drawing = c.session.GetMetaInfo().GetVtClassByName("KORVA Drawing");
    mapping.SetVtClass(drawing);
    mapping.SetAttribute(drawing.GetAttributes().ItemByName("RQX_SCALE"));
    // The property is updatable and its mapping is not, so reading both back shows that the two
    // flags are stored apart.
    mapping.SetUpdatable(false);
    // This is the one save of the three new objects, and its answer is the helper's: 0 when kept,
    // 1 when the drafter is refused.
    return mapping.Save();
  }
};

}  // namespace

TEST_F(KORPdmAutomationMappingTest, TheDefaultDefinitionReadsWithItsFlagsLengthsAndAttributes) {
  Connection c = LoggedIn();
  IVtPropertyGroup block = Drawing(c).GetGroups().ItemByName("Title Block");
  ASSERT_TRUE(block);
  IVtGroupProperty title = block.GetProperties().ItemByName("TB_TITLE");
  IVtClassMapping mapping = title.GetMappings().GetItem(0);
  EXPECT_TRUE(title.GetUpdatable());
  EXPECT_TRUE(mapping.GetUpdatable());
  EXPECT_EQ(mapping.GetMaxLength(), 60);
  EXPECT_EQ(Utf8(mapping.GetAttribute().GetName()), "RQX_DESCRIPTION");
  EXPECT_EQ(Utf8(mapping.GetVtClass().GetName()), "KORVA Drawing");
  IVtClassMapping revision = block.GetProperties().ItemByName("TB_REVISION").GetMappings().GetItem(0);
  EXPECT_FALSE(revision.GetUpdatable()) << "the host never writes the PDM's revision";
}

TEST_F(KORPdmAutomationMappingTest, OnlyAnAdministratorChangesTheSharedDefinitionAndNothingIsHalfWritten) {
  {
    Connection admin = LoggedIn();
    KORPdmClient* client = KORPdmRunningClient();
    ASSERT_NE(client, nullptr);
    // The newest session has the index SessionCount() - 1, so with one session open this is
    // Session(0).
    ASSERT_TRUE(client->Session(client->SessionCount() - 1).Database().AddUser("drafter", "pw", false,
                                                                              KORPdmHashStrength::Minimum).IsOk());
  }
  Connection drafter = Connect();
  ASSERT_EQ(drafter.cad.UserLogin("KORVA", "drafter", "pw"), 0);
  EXPECT_EQ(SaveNewMapping(drafter), 1);
  EXPECT_FALSE(Drawing(drafter).GetGroups().ItemByName("User Attributes")) << "not even the group was made";

  Connection admin = LoggedIn();
  // The drafter's refused attempt used the same names, so this save also shows that nothing of it
  // stands in the way.
  ASSERT_EQ(SaveNewMapping(admin), 0);
  IVtGroupProperty saved = Drawing(admin).GetGroups().ItemByName("User Attributes").GetProperties().ItemByName(
      "`Drawing scale`");
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved.GetUpdatable());
  EXPECT_FALSE(saved.GetMappings().GetItem(0).GetUpdatable());
  EXPECT_EQ(Utf8(saved.GetMappings().GetItem(0).GetAttribute().GetName()), "RQX_SCALE");
}
