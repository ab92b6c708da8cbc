// The settings controller of the integration's Tools/Options page: seven yes-or-no options with their
// administrator locks, kept in the host setting repository "VantorelToolsOptions", reached through
// GetKORVtiVantorelSettingCtrl as its option interface or its setting-management interface; and the
// option values the life-cycle code reads.
#pragma once

#include <KORString.h>
#include <KORTie.h>

// What the page shows of an option's lock.
struct KORVtiSettingInfo {
  KORString settingName;
  int locked = 0;
};

// The options in page order; for each a getter, a setter (E_FAIL, nothing changed, when locked) and the
// lock information.
#define KORVTI_TOOLS_OPTIONS(X) \
  X(UIShow)                     \
  X(AutoConnect)                \
  X(AutoCheckOut)               \
  X(CheckOutNonLatest)          \
  X(ChooseProject)              \
  X(LoadContext)                \
  X(QuantityBasedOnActivity)

class KORIVtiVantorelSettingAtt : public KORBaseUnknown {
  KORDeclareInterface
 public:
#define KORVTI_DECLARE_OPTION(Name)                       \
  virtual HRESULT Get##Name(int& value) = 0;              \
  virtual HRESULT Set##Name(int value) = 0;               \
  virtual HRESULT Get##Name##Info(KORVtiSettingInfo& info) = 0;
  KORVTI_TOOLS_OPTIONS(KORVTI_DECLARE_OPTION)
#undef KORVTI_DECLARE_OPTION
};
KORDeclareHandle(KORIVtiVantorelSettingAtt);

class KORIIniSettingManagment : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // The current values become those a roll back returns to.
  virtual HRESULT Commit() = 0;
  virtual HRESULT ResetToAdminValues() = 0;
  virtual HRESULT Rollback() = 0;
  // Writes the values to the repository's file.
  virtual HRESULT SaveRepository() = 0;
};
KORDeclareHandle(KORIIniSettingManagment);

// The controller as the interface `iid` (KORIVtiVantorelSettingAtt or KORIIniSettingManagment), made on
// first use; E_NOINTERFACE for any other.
HRESULT GetKORVtiVantorelSettingCtrl(const IID& iid, KORBaseUnknown_var& controller);

// The option values as the life-cycle code asks them, read from the controller at each call.
class KORVtiToolsOptionsValues {
 public:
  static int AllowCheckOutOfNonLatestRevision();
  static int QuantityIsActiveOnly();
  static int UseForceDisplayDlgBoxOnNewDocument();
  static int ZELLinksLoadContext();
  static int AutoCheckOut();
  static int AutoConnect();
  static int UIShow();
};

// The repository's name, for tests and the administrator.
inline constexpr const char* KORVtiToolsOptionsRepository = "VantorelToolsOptions";
