// KORVtiConnectedState: the process-wide state of the PDM connection that the whole module reads: the
// connected flag, batch mode, the default work folder, the application name, the PDM's CAD file types with
// the classes they manage and their integration behaviours, and the excluded classes. The connection fills
// it when a connect succeeds and clears it at a disconnect, and tells the folders above what happened
// through two notices.
#pragma once

#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "KORVtiStatic.h"
#include "WinHResult.h"
#include "session/KORVtiHook.h"
#include "session/KORVtiSupportedComponentType.h"

#include <memory>
#include <vector>

class KORVtiConnectedState {
 public:
  KORVtiConnectedState();
  ~KORVtiConnectedState();
  KORVtiConnectedState(const KORVtiConnectedState&) = delete;
  KORVtiConnectedState& operator=(const KORVtiConnectedState&) = delete;

  int IsConnected() const { return _connected; }
  unsigned char GetBatchMode() const { return _batchMode; }
  void SetBatchModeFlag(unsigned char on) { _batchMode = on; }
  const KORUnicodeString& GetDefaultWorkFolder() const { return _defaultWorkFolder; }
  void SetDefaultWorkFolder(KORUnicodeString folder) { _defaultWorkFolder = std::move(folder); }
  const KORUnicodeString& GetApplicationName() const { return _applicationName; }

  // After a successful connect: connected flag on, the PDM profile settings, the CAD file types and the
  // excluded classes; then the notice KORVtiConnectedNotice.
  void InitAtConnection();
  // Connected flag off, the notice KORVtiDisconnectedNotice, then the CAD file types forgotten. The excluded
  // classes stay: they are read only while none are known.
  void ResetOnDisconnect();

  HRESULT AddSupportedComponentTypes();
  // Appends the component-type names of every file type managing the class.
  void GetComponentTypesOfClass(const KORUnicodeString& className, KORListValKORUnicodeString& types) const;
  void GetClassesOfBehavior(const KORUnicodeString& behavior, KORListValKORUnicodeString& classes) const;
  HRESULT GetClassesOfComponentType(const KORUnicodeString& typeName, KORListValKORUnicodeString& classes) const;
  HRESULT IsSupportedBehavior(const KORUnicodeString& behavior) const;

  // The classes of section "EXCLUDECLASSES" of the INI file the skip-save-of-non-loaded-documents switch
  // names; read while none are known.
  void ReadExcludedClasses();
  // Copies them when there are any; `classes` is left as it is otherwise.
  void GetExcludedClasses(KORListValKORUnicodeString& classes) const;

 private:
  unsigned char _batchMode = 0;
  KORUnicodeString _defaultWorkFolder;
  KORUnicodeString _applicationName;
  std::vector<std::unique_ptr<KORVtiSupportedComponentType>> _componentTypes;
  KORListValKORUnicodeString _excludedClasses;
  int _connected = 0;
  KORListValKORUnicodeString _behaviors;
};

// The state lives as long as the host-event subscriber (static object 2 of the table), which builds it
// first and destroys it last, so that the table of static objects stays the module's.
extern KORVtiStatic<KORVtiConnectedState> KORVtiState;

// Sent once the state of a new connection is read (the subscriber then subscribes to the session's
// document events), and once the connected flag is off at a disconnect (it unsubscribes).
inline constinit KORVtiNotice KORVtiConnectedNotice;
inline constinit KORVtiNotice KORVtiDisconnectedNotice;
