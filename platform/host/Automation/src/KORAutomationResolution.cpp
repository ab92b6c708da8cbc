// Resolutions of the macro recorder: the expression that names how a script reaches an object.
#include "KORAutomationResolution.h"

#include "KORAutomationApplication.h"

KORImplementClass(KORAutomationResolution, KORImplementation, KORBaseObject, KORNullLateType, "KORAutomation")

namespace {
constexpr DISPID kExpressionId = 1;
constexpr DISPID kResolvedId = 2;

// A text argument as the script language writes it.
KORUnicodeString Quoted(const KORUnicodeString& text) {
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
  AddGetter(u"Resolved", kResolvedId, [this](const KORDispatchArgs&) { return KORDispatchValue(resolved_.get()); });
}

HRESULT KORAutomationResolution::SetParent(KORVABase* parent) {
  from_ = parent;
  return S_OK;
}

HRESULT KORAutomationResolution::SetMethodName(const KORUnicodeString& method) {
  if (method.Std().empty()) return E_INVALIDARG;
  method_ = method;
  return S_OK;
}

HRESULT KORAutomationResolution::AddStringArgument(const KORUnicodeString& text, int, int) {
  arguments_.push_back(Quoted(text));
  return S_OK;
}

HRESULT KORAutomationResolution::AddNumberArgument(long long value) {
  arguments_.push_back(KORUnicodeString::BuildFromNum(value));
  return S_OK;
}

HRESULT KORAutomationResolution::SetResolvedObject(KORVABase* object, int flag1, int flag2) {
  if (!object) return E_INVALIDARG;
  resolved_ = object;
  resolvedFlags_[0] = flag1;
  resolvedFlags_[1] = flag2;
  return S_OK;
}

KORUnicodeString KORAutomationResolution::GetExpression() const {
  std::u16string expression;
  KORVABase_var from = from_;
  if (!from || from == KORVABase_var(KORAutomationApplication::Get())) {
    expression = u"app";
  } else if (auto* resolution = dynamic_cast<KORAutomationResolution*>(from->GetImpl())) {
    expression = resolution->GetExpression().Std();
  } else {
    KORBstr name;
    if (SUCCEEDED(from->get_Name(name.Out()))) expression = name.View();
  }
  if (method_.Std().empty()) return KORUnicodeString(expression);
  expression += u":" + method_.Std() + u"(";
  for (std::size_t i = 0; i < arguments_.size(); ++i) expression += (i ? u", " : u"") + arguments_[i].Std();
  expression += u")";
  return KORUnicodeString(expression);
}
