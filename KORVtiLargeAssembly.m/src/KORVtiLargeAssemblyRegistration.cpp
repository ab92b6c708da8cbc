// KORVtiLargeAssembly's load-time pass: its pairs and static objects in the order of the module's table,
// run by the library's one static registrar. Each class written later adds its rows at its place in that order.
#include "KORVtiLargeAssemblyStatics.h"
#include "KORVtiRegistrationPass.h"

namespace {

void RegisterKORVtiLargeAssembly(KORVtiRegistrationPass& pass) {
  // Here come, once written: the pairs of KORVtiLargeAssemblyInterop and KORVtiLargeAssemblyInteropExt.

  pass.Static(KORVtiWIPNamePrefix, 53, "KORVtiWIPNamePrefix", "...");
  pass.Static(KORVtiWIPInstanceDelete, 54, "KORVtiWIPInstanceDelete", "Instance_Delete");
  pass.Static(KORVtiWIPInstanceUpdate, 55, "KORVtiWIPInstanceUpdate", "Instance_Update");
  pass.Static(KORVtiWIPInstanceAdd, 56, "KORVtiWIPInstanceAdd", "Instance_Add");
}

const KORVtiRegistrar registrar("KORVtiLargeAssembly", &RegisterKORVtiLargeAssembly);

}  // namespace
