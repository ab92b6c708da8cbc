// The options controller over the host setting repository: values, defaults, locks, commit and roll back.
#include "KORVtiToolsOptions.h"

#include <KORDictionary.h>
#include <KORSettingRepository.h>

// A named namespace: the registration macros define members that must be reachable from the dictionary.
namespace korvti_options {

// Defaults when neither the user nor the administrator gave a value.
int DefaultOf(const char* name) {
  // Copied into a std::string so that == compares the text and not the pointers. The two options
  // named here start at 1, any other name at 0.
  const std::string option(name);
  return option == "UIShow" || option == "LoadContext" ? 1 : 0;
}

// Holds no option values of its own: each call goes to the repository. It does not derive from the
// two option interfaces; the TIE classes below implement them and forward here.
class KORVtiVantorelSettingCtrl : public KORBaseUnknown {
  KORDeclareClass
 public:
// #Name makes the option's name its repository key, so AutoConnect yields GetAutoConnect reading
// "AutoConnect". Renaming an entry of the list therefore also changes the key under which its
// value is looked up.
#define KORVTI_IMPLEMENT_OPTION(Name)                                       \
  HRESULT Get##Name(int& value) { return Read(#Name, value); }              \
  HRESULT Set##Name(int value) { return Write(#Name, value); }              \
  HRESULT Get##Name##Info(KORVtiSettingInfo& info) { return Info(#Name, info); }
  KORVTI_TOOLS_OPTIONS(KORVTI_IMPLEMENT_OPTION)
#undef KORVTI_IMPLEMENT_OPTION

  HRESULT Commit() { return Repository()->Commit() == 0 ? S_OK : E_FAIL; }
  HRESULT ResetToAdminValues() {
    // No administrator values leaves the user's values as they are, which is no failure of the page.
    Repository()->ResetToAdminValues();
    return S_OK;
  }
  // The repository answers 0 for success, which is translated to an HRESULT here, as in Commit and
  // SaveRepository.
  HRESULT Rollback() { return Repository()->Rollback() == 0 ? S_OK : E_FAIL; }
  HRESULT SaveRepository() { return Repository()->SaveRepository() == 0 ? S_OK : E_FAIL; }

 private:
  static KORSettingRepositoryHandle Repository() {
    return KORSettingRepository::GetRepository(KORVtiToolsOptionsRepository);
  }
  // `on` starts from the default, which is the answer when there is no repository. The method
  // returns S_OK in either case, so callers cannot tell a default from a stored value.
  static HRESULT Read(const char* name, int& value) {
    bool on = DefaultOf(name) != 0;
    if (KORSettingRepositoryHandle repository = Repository()) repository->ReadSetting(name, on);
    value = on ? 1 : 0;
    return S_OK;
  }
  // The lock is tested before writing, so a locked option is left untouched. Any nonzero value is
  // stored as true: setting 5 writes the same as setting 1.
  static HRESULT Write(const char* name, int value) {
    KORSettingRepositoryHandle repository = Repository();
    if (!repository || repository->GetLock(name)) return E_FAIL;
    return repository->WriteSetting(name, value != 0) == 0 ? S_OK : E_FAIL;
  }
  // Without a repository the option is shown as unlocked, although Write would then return E_FAIL.
  static HRESULT Info(const char* name, KORVtiSettingInfo& info) {
    info.settingName = KORString(name);
    KORSettingRepositoryHandle repository = Repository();
    info.locked = repository ? repository->GetLock(name) : 0;
    return S_OK;
  }
};

}  // namespace korvti_options

using korvti_options::KORVtiVantorelSettingCtrl;

// Implements the option interface by passing each virtual call to the same-named method of the
// controller. KORImplementTIE below pairs it with the controller class.
template <class Impl>
class TIEKORIVtiVantorelSettingAtt : public KORTieBase<KORIVtiVantorelSettingAtt, Impl> {
 public:
  using KORTieBase<KORIVtiVantorelSettingAtt, Impl>::KORTieBase;
// `this->` is required because the base class depends on Impl; without it the compiler would not
// look for Target() there. `override` turns a mismatch with the interface's signatures into a
// compile error.
#define KORVTI_FORWARD_OPTION(Name)                                                                         \
  HRESULT Get##Name(int& value) override { return this->Target()->Get##Name(value); }                      \
  HRESULT Set##Name(int value) override { return this->Target()->Set##Name(value); }                       \
  HRESULT Get##Name##Info(KORVtiSettingInfo& info) override { return this->Target()->Get##Name##Info(info); }
  KORVTI_TOOLS_OPTIONS(KORVTI_FORWARD_OPTION)
#undef KORVTI_FORWARD_OPTION
};

// The setting-management counterpart: its calls reach the same controller class, so commit and
// roll back work on the repository that the option setters write to.
template <class Impl>
class TIEKORIIniSettingManagment : public KORTieBase<KORIIniSettingManagment, Impl> {
 public:
  using KORTieBase<KORIIniSettingManagment, Impl>::KORTieBase;
  HRESULT Commit() override { return this->Target()->Commit(); }
  HRESULT ResetToAdminValues() override { return this->Target()->ResetToAdminValues(); }
  HRESULT Rollback() override { return this->Target()->Rollback(); }
  HRESULT SaveRepository() override { return this->Target()->SaveRepository(); }
};

// The two interface identifiers differ only in their last digit and must stay distinct, since
// GetKORVtiVantorelSettingCtrl selects the interface by identifier.
KORImplementInterface(KORIVtiVantorelSettingAtt, "{8A3D51C2-6E0B-4F7A-9C41-2B7E5D90A611}", KORBaseUnknown,
                      "KORVtiToolsOptions")
KORImplementInterface(KORIIniSettingManagment, "{8A3D51C2-6E0B-4F7A-9C41-2B7E5D90A612}", KORBaseUnknown,
                      "KORVtiToolsOptions")
KORImplementClass(KORVtiVantorelSettingCtrl, KORImplementation, KORBaseUnknown, KORNullLateType, "KORVtiToolsOptions")
KORImplementTIE(KORIVtiVantorelSettingAtt, KORVtiVantorelSettingCtrl)
KORImplementTIE(KORIIniSettingManagment, KORVtiVantorelSettingCtrl)

namespace {

// Enters one pair of class and interface per TIE, each with the function that creates the TIE. A
// further interface on the controller needs its own TIE and its own entry here.
void RegisterToolsOptions() {
  KORDictionaryOwnerScope owner("KORVtiToolsOptions", "KORVtiToolsOptions");
  KORFillDictionary(KORVtiVantorelSettingCtrl::MetaObject(), KORIVtiVantorelSettingAtt::MetaObject(),
                    &CreateTIEKORIVtiVantorelSettingAttKORVtiVantorelSettingCtrl);
  KORFillDictionary(KORVtiVantorelSettingCtrl::MetaObject(), KORIIniSettingManagment::MetaObject(),
                    &CreateTIEKORIIniSettingManagmentKORVtiVantorelSettingCtrl);
}

// Ties the dictionary entries to the lifetime of a static object: constructing it registers them
// and destroying it removes them. The removal uses the same name that RegisterToolsOptions gives
// to its owner scope.
struct KORVtiToolsOptionsRegistrar {
  KORVtiToolsOptionsRegistrar() { RegisterToolsOptions(); }
  ~KORVtiToolsOptionsRegistrar() { KORRemoveDictionaryEntries("KORVtiToolsOptions"); }
};
const KORVtiToolsOptionsRegistrar registrar;

// Gives null when the controller cannot be had, which Value turns into 0.
KORIVtiVantorelSettingAtt_var Options() {
  KORBaseUnknown_var controller;
  if (FAILED(GetKORVtiVantorelSettingCtrl(KORIVtiVantorelSettingAtt::ClassId(), controller))) return nullptr;
  return KORIVtiVantorelSettingAtt_var(controller.get());
}

// Takes a pointer to one of the interface's getters and calls it through the TIE, ending in Read.
// A failure gives 0 whatever the option's default, so UIShow would then read 0 although DefaultOf
// gives 1.
template <class Getter>
int Value(Getter getter) {
  KORIVtiVantorelSettingAtt_var options = Options();
  int value = 0;
  if (!options || FAILED(((*options).*getter)(value))) return 0;
  return value;
}

}  // namespace

// Hands out the one controller as the requested interface. `controller` is cleared first, so it is
// null after any failure.
HRESULT GetKORVtiVantorelSettingCtrl(const IID& iid, KORBaseUnknown_var& controller) {
  controller = nullptr;
  // The initializer runs once, even with several threads arriving together. If it yields null,
  // later calls do not try again and also return E_OUTOFMEMORY.
  static KORBaseUnknown_var instance = [] {
    KORBaseUnknown_var made;
    made.Attach(KORObjectAllocator::New<KORVtiVantorelSettingCtrl>());
    return made;
  }();
  if (!instance) return E_OUTOFMEMORY;
  void* answered = nullptr;
  if (FAILED(instance->QueryInterface(iid, &answered)) || !answered) return E_NOINTERFACE;
  // Attach takes over the reference that QueryInterface has already counted for its caller.
  controller.Attach(static_cast<KORBaseUnknown*>(answered));
  return S_OK;
}

// Like its siblings below, keeps no copy: each call goes through Value to the repository, so
// callers that need one steady answer during an operation should read it once.
int KORVtiToolsOptionsValues::AllowCheckOutOfNonLatestRevision() {
  return Value(&KORIVtiVantorelSettingAtt::GetCheckOutNonLatest);
}
int KORVtiToolsOptionsValues::QuantityIsActiveOnly() { return Value(&KORIVtiVantorelSettingAtt::GetQuantityBasedOnActivity); }
// Answers from the ChooseProject option, which is 0 by default.
int KORVtiToolsOptionsValues::UseForceDisplayDlgBoxOnNewDocument() {
  return Value(&KORIVtiVantorelSettingAtt::GetChooseProject);
}
// Answers from the LoadContext option, one of the two that default to 1.
int KORVtiToolsOptionsValues::ZELLinksLoadContext() { return Value(&KORIVtiVantorelSettingAtt::GetLoadContext); }
int KORVtiToolsOptionsValues::AutoCheckOut() { return Value(&KORIVtiVantorelSettingAtt::GetAutoCheckOut); }
int KORVtiToolsOptionsValues::AutoConnect() { return Value(&KORIVtiVantorelSettingAtt::GetAutoConnect); }
int KORVtiToolsOptionsValues::UIShow() { return Value(&KORIVtiVantorelSettingAtt::GetUIShow); }
