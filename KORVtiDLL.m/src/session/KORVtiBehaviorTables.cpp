// The link-behaviour table: read once from the host's reference files, then answered from memory.
#include "session/KORVtiBehaviorTables.h"

#include "KORFile.h"
#include "KORPath.h"
#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtil.h"
#include "WinAutomationError.h"

#include <string>
#include <string_view>

namespace {

struct LinkBehaviorTable {
  KORListValKORUnicodeString linkNames;
  KORListValKORUnicodeString behaviors;
  bool loadNeeded = true;
};
LinkBehaviorTable& Table() {
  static LinkBehaviorTable table;
  return table;
}

std::string_view Strip(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

HRESULT KORVtiLoadLinkBehaviors() {
  LinkBehaviorTable& table = Table();
  if (!table.loadNeeded) return S_OK;
  // A load that failed before is read again from the start, so no line is listed twice.
  table.linkNames.RemoveAll();
  table.behaviors.RemoveAll();
  KORUnicodeString relative, path;
  if (KORMakePath("Vantorel", "LinkBehaviors.txt", relative) != 0) return E_FAIL;
  if (KORGetFilePathFromOfficialVariable("KORReffilesPath", relative, path) != 0) return E_FAIL;
  KORFile file;
  if (KORFOpen(path, "r", file) != 0) return E_FAIL;
  while (KORFEof(file) == 1) {
    KORString line;
    if (KORFGets(file, line) != 0) return E_FAIL;
    const std::string& text = line.Std();
    const auto separator = text.find(';');
    if (separator == std::string::npos) return E_FAIL;
    const std::string_view name = Strip(std::string_view(text).substr(0, separator));
    const std::string_view behavior = Strip(std::string_view(text).substr(separator + 1));
    if (name.empty() || behavior.empty()) return E_FAIL;
    table.linkNames.Append(KORUnicodeString::FromUTF8(name));
    table.behaviors.Append(KORUnicodeString::FromUTF8(behavior));
  }
  if (table.linkNames.Size() != table.behaviors.Size() || file.Close() != 0) return E_FAIL;
  table.loadNeeded = false;
  return S_OK;
}

HRESULT KORVtiGetLinkBehaviors(const KORUnicodeString& linkName, KORListValKORUnicodeString& behaviors) {
  KORVtiPerfoInstance probe("Misc", "KORVtiGetLinkBehaviors");
  // A table that failed to load still answers from the lines read before the failure.
  (void)KORVtiLoadLinkBehaviors();
  behaviors.RemoveAll();
  const LinkBehaviorTable& table = Table();
  for (int i = 1; i <= table.linkNames.Size(); ++i)
    if (table.linkNames[i] == linkName) behaviors.Append(table.behaviors[i]);
  return behaviors.IsEmpty() ? E_FAIL : S_OK;
}

void KORVtiResetLinkBehaviors() { Table() = LinkBehaviorTable(); }

short KORVtiGetPropertyGroupAttribute(const KORUnicodeString& property, KORUnicodeString& attribute, short& size,
                                      short& type, const KORUnicodeString& propertyGroupType) {
  attribute = KORUnicodeString();
  try {
    if (AttachVtSpecificIntegrationStore() != 0) return 3;
    IVtPropertyGroupTypes types = KORVtiGlobalSpecificIntegrationStore->GetPropertyGroupTypes();
    IVtPropertyGroupType groupType = types ? types.ItemByName(propertyGroupType) : IVtPropertyGroupType();
    IVtPropertyGroups groups = groupType ? groupType.GetGroups() : IVtPropertyGroups();
    if (!groups) return 3;
    const long count = groups.GetCount();
    for (long index = 0; index < count && attribute.IsEmpty(); ++index) {
      IVtPropertyGroup group = groups.GetItem(index);
      IVtGroupProperties properties = group ? group.GetProperties() : IVtGroupProperties();
      IVtGroupProperty found = properties ? properties.ItemByName(property) : IVtGroupProperty();
      IVtClassesMappings mappings = found ? found.GetMappings() : IVtClassesMappings();
      if (!mappings || mappings.GetCount() < 1) continue;
      IVtClassMapping mapping = mappings.GetItem(0);
      IVtClassAttribute definition = mapping ? mapping.GetAttribute() : IVtClassAttribute();
      if (!definition) continue;
      attribute = definition.GetName();
      size = definition.GetSize();
      type = definition.GetType();
    }
    return attribute.IsEmpty() ? 3 : 0;
  } catch (const KORAutomationError&) {
    attribute = KORUnicodeString();
    return 1;
  }
}
