// The host-environment check: when the PDM configuration asks for it, a user who opens or saves a document
// under another host environment than the one the PDM stored for it is warned and may stop.
#pragma once

#include "IVt.h"
#include "KORIDBItemInt.h"
#include "KORUnicodeString.h"

// The configuration values CheckKORVAEnvironmentOnOpen and CheckKORVAEnvironmentOnSave ("true" in any case
// switches on), read from the PDM once and then kept; a value that could not be read is asked again.
bool KORVtiIsEnvironmentCheckOnOpenConfigured();
bool KORVtiIsEnvironmentCheckOnSaveConfigured();
// The PDM database records host environments from version 19 on (the third and fourth characters of its
// version text); asked at every call.
bool KORVtiIsEnvironmentCheckSupported();

// The environment the PDM stored for the object, or for the item's object; empty when none or unreadable.
void KORVtiGetStoredKORVAEnvironment(const IVtObject& object, KORUnicodeString& name);
void KORVtiGetStoredKORVAEnvironment(const KORIDBItemInt_var& item, KORUnicodeString& name);

// 1 to go on, 0 when the user stopped at the question (open of a document, open of a PDM object, save).
int KORVtiCheckKORVAEnvironmentOnOpen(const KORIDBItemInt_var& item);
int KORVtiCheckKORVAEnvironmentOnOpenOfObject(const IVtObject& object);
int KORVtiCheckKORVAEnvironmentOnSave(const KORIDBItemInt_var& item);

// Plain flags, not counters: a caller that sets one clears it when its stretch of work ends (or holds a
// suppression below for the stretch).
void KORVtiSuppressEnvironmentCheckOnOpen(unsigned char suppress);
void KORVtiSuppressEnvironmentCheckOnSave(unsigned char suppress);
unsigned char KORVtiIsEnvironmentCheckOnOpenSuppressed();

// Holds the open (or save) check suppressed for a scope and puts back the flag found, on every way out.
class KORVtiEnvironmentCheckSuppression {
 public:
  enum Check { Open, Save };
  explicit KORVtiEnvironmentCheckSuppression(Check check);
  ~KORVtiEnvironmentCheckSuppression();
  KORVtiEnvironmentCheckSuppression(const KORVtiEnvironmentCheckSuppression&) = delete;
  KORVtiEnvironmentCheckSuppression& operator=(const KORVtiEnvironmentCheckSuppression&) = delete;

 private:
  Check _check;
  unsigned char _before;
};

// Forgets the configuration read and clears both flags, as a new process starts.
void KORVtiResetEnvironmentCheck();
