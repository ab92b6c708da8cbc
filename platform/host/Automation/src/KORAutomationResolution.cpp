// Resolutions of the macro recorder: the expression that names how a script reaches an object.
#include "KORAutomationResolution.h"

#include "KORAutomationApplication.h"

// Builds the script text of a call from recorded pieces: the starting object, a method name and
// arguments already written in script form. The setters only store these pieces; GetExpression
// joins them each time it is asked, following _from through earlier resolutions back to the
// application or a named object. Scripts read the text as Expression and the recorded result as
// Resolved.
KORImplementClass(KORAutomationResolution, KORImplementation, KORBaseObject, KORNullLateType, "KORAutomation")

namespace {
constexpr DISPID kExpressionId = 1;
constexpr DISPID kResolvedId = 2;

// A text argument as the script language writes it.
KORUnicodeString Quoted(const KORUnicodeString& text) {
  // A quote or backslash gets a backslash before it: a"b becomes "a\"b".
  std::u16string quoted = u"\"";
  for (char16_t c : text.Std()) {
    if (c == u'"' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted += u'"';
  return KORUnicodeString(quoted);
}
}  // namespace

KORAutomationResolution::KORAutomationResolution() : KORBaseObject("Resolution") {
  AddGetter(u"Expression", kExpressionId, [this](const KORDispatchArgs&) { return KORVariant(GetExpression().Std()); });
  AddGetter(u"Resolved", kResolvedId, [this](const KORDispatchArgs&) { return KORDispatchValue(_resolved.get()); });
}

HRESULT KORAutomationResolution::SetParent(KORVABase* parent) {
  _from = parent;
  return S_OK;
}

HRESULT KORAutomationResolution::SetMethodName(const KORUnicodeString& method) {
  // GetExpression takes an empty method name to mean that there is no call to write.
  if (method.Std().empty()) return E_INVALIDARG;
  _method = method;
  return S_OK;
}

HRESULT KORAutomationResolution::AddStringArgument(const KORUnicodeString& text, int, int) {
  // Stored quoted, in call order; the two numbers are not used.
  _arguments.push_back(Quoted(text));
  return S_OK;
}

HRESULT KORAutomationResolution::AddNumberArgument(long long value) {
  _arguments.push_back(KORUnicodeString::BuildFromNum(value));
  return S_OK;
}

HRESULT KORAutomationResolution::SetResolvedObject(KORVABase* object, int flag1, int flag2) {
  if (!object) return E_INVALIDARG;
  _resolved = object;
  _resolvedFlags[0] = flag1;
  _resolvedFlags[1] = flag2;
  return S_OK;
}

KORUnicodeString KORAutomationResolution::GetExpression() const {
  std::u16string expression;
  KORVABase_var from = _from;
  if (!from || from == KORVABase_var(KORAutomationApplication::Get())) {
    expression = u"app";
  } else if (auto* resolution = dynamic_cast<KORAutomationResolution*>(from->GetImpl())) {
    // An earlier resolution supplies its whole chain as the prefix.
    expression = resolution->GetExpression().Std();
  } else {
    KORBstr name;
    if (SUCCEEDED(from->get_Name(name.Out()))) expression = name.View();
  }
  if (_method.Std().empty()) return KORUnicodeString(expression);
  // With app, GetItem and the arguments Part1 and 2 this gives app:GetItem("Part1", 2).
  expression += u":" + _method.Std() + u"(";
  for (std::size_t i = 0; i < _arguments.size(); ++i) expression += (i ? u", " : u"") + _arguments[i].Std();
  expression += u")";
  return KORUnicodeString(expression);
}
