// The integration GUI store of a session: the PDM's screens of an integration's own set-up (its classes, its
// default links, its property groups), shown to the session's user. Each screen is a member of the store.
#include "KORPdmAutoObject.h"

namespace {

class IntegrationGUIStore final : public KORPdmAutoObject {
 public:
  IntegrationGUIStore(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtIntegrationGUIStore", std::move(state)), _usid(usid) {}

 private:
  // The session whose user the screens are shown to.
  [[maybe_unused]] KORPdmSession& Core() const { return State()->Session(_usid); }
  int32_t _usid;
};

}  // namespace

KORComPtr<IDispatch> KORPdmMakeIntegrationGUIStore(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<IntegrationGUIStore>(state, usid);
}
