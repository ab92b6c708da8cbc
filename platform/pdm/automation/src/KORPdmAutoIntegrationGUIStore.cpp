// The integration GUI store of a session: the PDM's screens of an integration's own set-up (its classes, its
// default links, its property groups), shown to the session's user. Each screen is a member of the store.
#include "KORPdmAutoObject.h"
#include "KORPdmAutoViews.h"
#include "KORVtDispIds.h"

namespace {

// The PDM's screens of an integration's property groups.
class PropertiesGroupsGUIService final : public KORPdmAutoObject {
 public:
  PropertiesGroupsGUIService(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtPropertiesGroupsGUIService", std::move(state)), _usid(usid) {
    Register(this, {{kCall, u"OpenGroupTypesTree", KORVtDispId::PropertiesGroupsGUIService::OpenGroupTypesTree, 1, 2,
                     &PropertiesGroupsGUIService::OpenGroupTypesTree}});
  }

 private:
  // (application name, mode): the tree of the integration's property group types.
  KORPdmStatus OpenGroupTypesTree(const KORDispatchArgs& args) {
    return KORPdmAutoPropertyGroupTypes(State(), _usid, KORPdmAutoArgText(args, 0));
  }
  int32_t _usid;
};

class IntegrationGUIStore final : public KORPdmAutoObject {
 public:
  IntegrationGUIStore(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtIntegrationGUIStore", std::move(state)), _usid(usid) {
    Register(this, {
        {kCall, u"OpenClassManagementScreen", KORVtDispId::IntegrationGUIStore::OpenClassManagementScreen, 1, 1,
         &IntegrationGUIStore::OpenClassManagementScreen},
        {kCall, u"LinkSettings", KORVtDispId::IntegrationGUIStore::LinkSettings, 1, 1, &IntegrationGUIStore::LinkSettings},
        {kGet, u"PropertiesGroupsGUIService", KORVtDispId::IntegrationGUIStore::PropertiesGroupsGUIService, 0, 0,
         &IntegrationGUIStore::GetPropertiesGroupsGUIService},
    });
  }

 private:
  KORVariant GetPropertiesGroupsGUIService(const KORDispatchArgs&) {
    (void)State()->Session(_usid).User();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<PropertiesGroupsGUIService>(State(), _usid));
  }
  // (application name) each.
  KORPdmStatus OpenClassManagementScreen(const KORDispatchArgs& args) {
    return KORPdmAutoClassManagement(State(), _usid, KORPdmAutoArgText(args, 0));
  }
  KORPdmStatus LinkSettings(const KORDispatchArgs& args) {
    return KORPdmAutoLinkSettings(State(), _usid, KORPdmAutoArgText(args, 0));
  }
  int32_t _usid;
};

}  // namespace

KORComPtr<IDispatch> KORPdmMakeIntegrationGUIStore(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<IntegrationGUIStore>(state, usid);
}
