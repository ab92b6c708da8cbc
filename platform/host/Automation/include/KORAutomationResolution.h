// KORAutomationResolution: one expression of the macro recorder, "parent:Method(arguments)", naming how a
// script reaches an automation object; scripts read it as `Expression`.
#pragma once

#include "KORBaseObject.h"

#include <vector>

class KORAutomationResolution : public KORBaseObject {
  KORDeclareClass
 public:
  KORAutomationResolution();

  // The object the expression starts from (a reference is kept); the application when none is set.
  HRESULT SetParent(KORVABase* parent);
  HRESULT SetMethodName(const KORUnicodeString& method);
  // A text argument; the two flags are kept as the recorder was given them.
  HRESULT AddStringArgument(const KORUnicodeString& text, int flag1, int flag2);
  HRESULT AddNumberArgument(long long value);
  // The object the expression resolves to (a reference is kept) and the recorder's two flags.
  HRESULT SetResolvedObject(KORVABase* object, int flag1, int flag2);

  KORVABase* GetResolvedObject() const { return _resolved.get(); }
  // "app:GetItem(\"KORVtiVB\")" in the script language: the parent's own expression, the application
  // standing as `app`.
  KORUnicodeString GetExpression() const;

 private:
  KORVABase_var _from;
  KORUnicodeString _method;
  std::vector<KORUnicodeString> _arguments;  // as written in the expression
  KORVABase_var _resolved;
  int _resolvedFlags[2] = {0, 0};
};
