// The integration GUI store of a session: the PDM's screens of an integration's own set-up (its classes, its
// default links, its property groups), shown to the session's user. Each screen is a member of the store.
#include "KORPdmAutoObject.h"
#include "KORPdmAutoViews.h"
#include "KORVtDispIds.h"

namespace {

class IntegrationGUIStore final : public KORPdmAutoObject {
 public:
  IntegrationGUIStore(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtIntegrationGUIStore", std::move(state)), _usid(usid) {
    Register(this, {
        {kCall, u"OpenClassManagementScreen", KORVtDispId::IntegrationGUIStore::OpenClassManagementScreen, 1, 1,
         &IntegrationGUIStore::OpenClassManagementScreen},
        {kCall, u"LinkSettings", KORVtDispId::IntegrationGUIStore::LinkSettings, 1, 1, &IntegrationGUIStore::LinkSettings},
    });
  }

 private:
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
