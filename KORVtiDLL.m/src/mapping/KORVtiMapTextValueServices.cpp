// The PDM look-ups and the mapping write of the drawing text mapping dialog.
#include "mapping/KORVtiMapTextValueServices.h"

#include "IVt.h"
#include "KORVtiDBConnection.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "WinAutomationError.h"
#include "mapping/KORVtiMappingMngr.h"
#include "session/VTCOMUtil.h"

namespace {

// Looks up and writes the PDM's mapping definition, which is nested: a property group type named
// after the class, its groups, their properties, and the class mapping that ties a property to an
// attribute. Reading walks down this chain and fails at the first missing link; writing walks the
// same chain, creates what is missing from the group downwards and saves once at the end. PDM
// errors raised as exceptions are caught in the functions that read or write the definition and
// become result codes. The mapping manager's cache is shared state: after a write, successful or
// refused, the affected definitions are dropped so that later use reads them anew.
void Trace(const KORUnicodeString& text) { GetTraceVtiMMngr().Write(1, text); }

KORUnicodeString TextOf(const KORAutomationError& error) {
  // An error without a description still yields a sentence, so the reason shown to the user is not
  // blank.
  return error.Description().empty() ? KORUnicodeString("the PDM raised an error") : KORUnicodeString(error.Description());
}

IVtPropertyGroupType GroupTypeNamed(const KORUnicodeString& name) {
  // The global store is read only after it has been attached. A failed attachment looks the same
  // to callers as an unknown name: both give a null group type.
  if (AttachVtSpecificIntegrationStore() != 0) return IVtPropertyGroupType();
  IVtPropertyGroupTypes types = KORVtiGlobalSpecificIntegrationStore->GetPropertyGroupTypes();
  return types ? types.ItemByName(name) : IVtPropertyGroupType();
}

// The class is read from the PDM at its next use; when it cannot be dropped alone (a cached class derives
// from it), every cached definition is.
void ForgetCachedClass(const KORUnicodeString& className) {
  // A removal can fail although the class is not cached at all; the second test separates that
  // harmless case from a cached class that could not be dropped, and only the latter costs the
  // whole cache.
  if (FAILED(KORVtiMappingMngr::RemoveTerminalClass(className)) && KORVtiMappingMngr::_MappingClassNames->Locate(className))
    KORVtiMappingMngr::ResetAll();
}

// The common way out of a failed update: the reason goes to the caller and to the trace, and the
// whole cache is dropped, not just one class, so no definition touched by the attempt is reused.
HRESULT Refuse(KORUnicodeString& reason, const KORUnicodeString& why) {
  reason = why;
  Trace(KORUnicodeString("KORVtiUpdateGroupPropertyMapping. ERROR: ") + why);
  KORVtiMappingMngr::ResetAll();
  return E_FAIL;
}

// The chosen attribute by its PDM name; null when the class has none of that name or it is a service attribute.
IVtClassAttribute ChosenAttribute(const KORUnicodeString& className, const KORUnicodeString& attributeName) {
  // Service attributes are refused here as well as left out of the dialog's list, so a request
  // from another caller cannot map one either.
  IVtClassAttributes attributes;
  if (GetAllClassAttributes(className, attributes) != 0 || !attributes) return IVtClassAttribute();
  IVtClassAttribute attribute = attributes.ItemByName(attributeName);
  if (!attribute || attribute.GetService()) return IVtClassAttribute();
  return attribute;
}

// Store, group type and attribute are all resolved before anything is created, so a request naming
// an unknown one fails without a new group or property. PDM exceptions are left to the caller,
// which turns them into a refusal.
HRESULT Update(const KORVtiGroupPropertyMappingRequest& request, KORUnicodeString& reason) {
  IVtIntegrationStore store;
  if (AttachVtInteg(store) != 0) return Refuse(reason, "no integration store");
  IVtPropertyGroupType groupType = GroupTypeNamed(request.groupTypeName);
  if (!groupType) return Refuse(reason, KORUnicodeString("no property group type ") + request.groupTypeName);
  IVtClassAttribute attribute = ChosenAttribute(request.className, request.attributeName);
  if (!attribute)
    return Refuse(reason, KORUnicodeString("the class ") + request.className + KORUnicodeString(" has no attribute ") +
                              request.attributeName);

  IVtPropertyGroups groups = groupType.GetGroups();
  // The count is tested before the search by name, so an empty collection goes straight to
  // creating the group.
  IVtPropertyGroup group = groups && groups.GetCount() > 0 ? groups.ItemByName(request.groupName) : IVtPropertyGroup();
  if (!group) {
    group = store.NewPropertyGroup(groupType);
    group.SetName(request.groupName);
  }
  IVtGroupProperties properties = group.GetProperties();
  IVtGroupProperty property = properties ? properties.ItemByName(request.propertyName) : IVtGroupProperty();
  IVtClassMapping mapping;
  if (property) {
    IVtClassesMappings mappings = property.GetMappings();
    // Only the first class mapping of the property is considered, the same one
    // KORVtiGetGroupPropertyMapping reports to the dialog.
    if (mappings && mappings.GetCount() > 0) mapping = mappings.GetItem(0);
    IVtClassAttribute mapped = mapping ? mapping.GetAttribute() : IVtClassAttribute();
    // This flag belongs to the property and not to the mapping, so it is set before the branch and
    // applies whichever attribute the property is mapped to.
    property.SetUpdatable(request.pdmToHost);
    // Properties are named after external names, which need not be unique, so one property may
    // already serve another attribute. If it is mapped to attribute A and the request names B,
    // only the PDM-to-host flag is saved, the property stays on A and the result is S_OK.
    if (mapped && mapped.GetName() != request.attributeName) {
      // Mapped to another attribute: that mapping and its host-to-PDM flag stay as they are.
      if (property.Save() != 0) return Refuse(reason, KORUnicodeString("the group property was not saved"));
      return S_OK;
    }
  } else {
    property = store.NewGroupProperty(group);
    property.SetName(request.propertyName);
    property.SetUpdatable(request.pdmToHost);
  }
  if (!mapping) {
    // A new class mapping, or one for a group property that an earlier write left without any.
    IVtClass vtClass;
    // A class that cannot be attached is refused before the mapping is created. Group and property
    // may be new by then, but neither has been saved.
    if (AttachVtClassByName(vtClass, request.className) != 0)
      return Refuse(reason, KORUnicodeString("no class ") + request.className);
    mapping = store.NewGroupPropertyMapping(property);
    mapping.SetVtClass(vtClass);
    mapping.SetAttribute(attribute);
  }
  // Reached for a new mapping and for one that already leads to the requested attribute; in the
  // second case only the two direction flags can change.
  mapping.SetUpdatable(request.hostToPdm);
  // One save: the new group and group property go with the mapping, or nothing is written.
  if (mapping.Save() != 0) return Refuse(reason, KORUnicodeString("the mapping definition was not saved"));
  return S_OK;
}

}  // namespace

HRESULT KORVtiGetClassNameOfDBItem(const KORIDBItemInt_var& item, KORUnicodeString& className) {
  // Turns the session function's convention, 0 for success, into the HRESULT the dialog tests with
  // FAILED.
  return S_GetClassNameFromDBItem(item, className) == 0 ? S_OK : E_FAIL;
}

HRESULT KORVtiCheckPropertyGroupType(const KORUnicodeString& name) {
  try {
    // A PDM error counts as a missing group type, so the dialog gives the same message for both.
    return GroupTypeNamed(name) ? S_OK : E_FAIL;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

void KORVtiGetClassAttributeNames(const KORUnicodeString& className, KORListValKORUnicodeString& externalNames,
                                  KORListValKORUnicodeString& names) {
  IVtClassAttributes attributes;
  // Both lists stay as the caller passed them when the attributes cannot be read, which the dialog
  // sees as a class with nothing to offer.
  if (GetAllClassAttributes(className, attributes) != 0 || !attributes) return;
  try {
    GetNonServiceAttributeNames(attributes, externalNames, names);
  } catch (const KORAutomationError&) {
    // The attributes read before the error stay listed.
  }
}

HRESULT KORVtiGetGroupPropertyMapping(const KORUnicodeString& className, const KORUnicodeString& groupName,
                                      const KORUnicodeString& propertyName, KORUnicodeString& attributeExternalName,
                                      KORUnicodeString& attributeName, int& classMappingUpdatable,
                                      int& groupPropertyUpdatable) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "KORVtiGetGroupPropertyMapping");
  try {
    // Each line yields null when the one before it did, so a single test of the attribute at the
    // end covers every missing link. E_FAIL therefore means not mapped just as much as not
    // readable.
    IVtPropertyGroupType groupType = GroupTypeNamed(className);
    IVtPropertyGroups groups = groupType ? groupType.GetGroups() : IVtPropertyGroups();
    IVtPropertyGroup group = groups ? groups.ItemByName(groupName) : IVtPropertyGroup();
    IVtGroupProperties properties = group ? group.GetProperties() : IVtGroupProperties();
    IVtGroupProperty property = properties ? properties.ItemByName(propertyName) : IVtGroupProperty();
    IVtClassesMappings mappings = property ? property.GetMappings() : IVtClassesMappings();
    IVtClassMapping mapping = mappings && mappings.GetCount() > 0 ? mappings.GetItem(0) : IVtClassMapping();
    IVtClassAttribute attribute = mapping ? mapping.GetAttribute() : IVtClassAttribute();
    if (!attribute) return E_FAIL;
    attributeExternalName = attribute.GetExternalName();
    attributeName = attribute.GetName();
    // The two directions are stored in different places: the mapping's flag is host to PDM, the
    // property's flag is PDM to host. Update writes them the same way round, so the two must be
    // changed together.
    classMappingUpdatable = mapping.GetUpdatable() ? 1 : 0;
    groupPropertyUpdatable = property.GetUpdatable() ? 1 : 0;
    return S_OK;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

int KORVtiMayChangeMappingDefinition() {
  KORIDBConnection_var connection = KORVtiGetDBConnection(0);
  try {
    // No connection and a PDM error both answer 0, so doubt about the user's rights counts as no
    // right.
    return connection && connection->IsUserAdmin() ? 1 : 0;
  } catch (const KORAutomationError&) {
    return 0;
  }
}

HRESULT KORVtiUpdateGroupPropertyMapping(const KORVtiGroupPropertyMappingRequest& request, KORUnicodeString& reason) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "KORVtiUpdateGroupPropertyMapping");
  reason = KORUnicodeString();
  // The right is tested again although the dialog has already asked, so the rule holds for every
  // caller. This refusal bypasses Refuse and leaves the cache alone, because nothing has been
  // attempted yet.
  if (!KORVtiMayChangeMappingDefinition()) {
    reason = "only a PDM administrator may change the mapping definition";
    Trace(KORUnicodeString("KORVtiUpdateGroupPropertyMapping. ERROR: ") + reason);
    return E_ACCESSDENIED;
  }
  HRESULT result = E_FAIL;
  try {
    result = Update(request, reason);
  } catch (const KORAutomationError& error) {
    // An exception from any step of Update ends as an ordinary refusal, with the PDM's own text as
    // the reason where it gave one.
    result = Refuse(reason, TextOf(error));
  }
  // After a success it is enough to drop the one class; failed updates have already emptied the
  // cache in Refuse.
  if (SUCCEEDED(result)) ForgetCachedClass(request.className);
  return result;
}
