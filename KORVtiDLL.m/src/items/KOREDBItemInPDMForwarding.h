// What the files of KOREDBItemInPDM share: the forwarding of a component or sheet that is no item of its own
// to its document's item, and the test of an object's host type.
#pragma once

#include "KORBaseUnknown.h"

namespace KOREDBItemInPDMForwarding {

// A kind of the host type: by the object's late type, or along its class chain by class name or by the late
// type an implementation class declares.
bool IsKindOfType(const KORBaseUnknown* object, const char* type);
bool IsSheet(const KORBaseUnknown* object);

}  // namespace KOREDBItemInPDMForwarding

// Answers for a component or sheet that is no item of its own through its document's item.
#define KOR_FORWARD_TO_DOCUMENT(Name, Call, Failed)              \
  {                                                              \
    bool forwarded = false;                                      \
    KORIDBItemInPDM_var target = ForwardTarget(Name, forwarded); \
    if (forwarded) return target ? target->Call : Failed;        \
  }
