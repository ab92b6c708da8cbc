// Display names of PDM documents and the window titles and desk names that show them: the user's tree
// display attributes are read from the PDM configuration once per connection and held in statics 9-11.
#include "display/KORVtiDisplayNameServices.h"

#include "KORDocInterfaces.h"
#include "KORFrame.h"
#include "KORIDBItem.h"
#include "KORIDBItemInPDM.h"
#include "KORMsgCatalog.h"
#include "KORPath.h"
#include "session/KORVantorelServices.h"
#include "items/KORVtiClassAttributeSrv.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtil.h"
#include "session/VTCOMUtilDetail.h"

// Composes the texts a document is shown by, along two routes. One joins the values of the
// configured attributes with a separator; the other strings together number or file name,
// description, revision and state title. The first route rests on KORVtiGetDisplayAttributes,
// which fills the shared list and separator on demand and serves them until
// KORVtiResetDisplayAttributes clears them. KORVtiUpdateVantorelDisplayName then carries the name
// given by the object's PDM interface to an open desk and to the editor's window title.
KORVtiStatic<KORListValKORUnicodeString> KORVtiDisplayAttributesCache;
KORVtiStatic<KORUnicodeString> KORVtiDisplayAttributesSeparator;
KORVtiStatic<KORUnicodeString> KORVtiDefaultDisplayAttributesSeparator;

namespace {

constexpr const char* TreePreferenceScope = "$User";
constexpr const char* TreePreferenceApplication = "TREE PREFERENCE";

// The size every display-name reader asks of an attribute value.
constexpr int16_t ValueSize = 1000;

// Keys of the tree preferences end with the class identifier; the PDM files those of class 0 under 5.
KORUnicodeString TreePreferenceKey(const char* prefix, int16_t classId) {
  return KORUnicodeString::Format("%s%d", prefix, classId == 0 ? 5 : static_cast<int>(classId));
}

// List and separator go back together, because the empty list is the only sign that nothing is
// held; a separator left from an earlier read would otherwise outlive its names.
void ForgetDisplayAttributes() {
  KORVtiDisplayAttributesCache->RemoveAll();
  *KORVtiDisplayAttributesSeparator = *KORVtiDefaultDisplayAttributesSeparator;
}

// The names of a comma-separated list in order, up to the first empty one; blanks are kept.
void AppendTokens(const KORUnicodeString& list, KORListValKORUnicodeString& names) {
  // "A,B,,C" yields A and B: the empty name between the two commas ends the reading. A closing
  // comma, as in "A,", adds nothing.
  const std::u16string& text = list.Std();
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = text.find(u',', from);
    const std::size_t end = comma == std::u16string::npos ? text.size() : comma;
    if (end == from) return;
    names.Append(KORUnicodeString(text.substr(from, end - from)));
    if (comma == std::u16string::npos) return;
    from = comma + 1;
  }
}

// The attributes the PDM shows the class's objects by; nothing when a link of the chain is missing.
void AppendClassDisplayAttributes(int16_t classId, KORListValKORUnicodeString& names) {
  // A KORAutomationError raised along this chain is not caught here; KORVtiGetDisplayAttributes
  // turns it into E_FAIL.
  IVtMetaInfo meta = VTCOMUtilDetail::ConnectedMetaInfo();
  IVtClass vtClass = meta ? meta.GetVtClass(classId) : IVtClass();
  IVtClassAttributes shown = vtClass ? vtClass.GetDefaultDisplayAttributes() : IVtClassAttributes();
  if (!shown) return;
  // PDM collections count from 0, unlike the KOR lists in this code, which are read from 1.
  for (long i = 0, n = shown.GetCount(); i < n; ++i)
    if (IVtClassAttribute attribute = shown.GetItem(i)) names.Append(attribute.GetName());
}

// The last element of the document's storage name, extension included.
KORUnicodeString StorageFileName(const KORDocumentRef& document) {
  if (!document) return KORUnicodeString();
  KORUnicodeString folder, file;
  if (KORSplitPath(KORUnicodeString::FromUTF8(document->GetStorageName()), folder, file) != 0) return KORUnicodeString();
  return file;
}

struct StateTitle {
  int state;
  const char* key;
  const char* text;
};
constexpr StateTitle StateTitles[] = {{-1, "Unknown.Title", "Not In Vantorel"}, {0, "New.Title", "New"},
                                      {1, "CheckedIn.Title", "Checked In"},     {2, "CheckedOut.Title", "Checked Out"},
                                      {3, "Released.Title", "Released"},        {4, "Obsolete.Title", "Obsolete"}};

bool IsDeskOpen() {
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  if (!frame) return false;
  for (const KORFrmWindowRef& window : frame->GetCurrentLayout())
    if (window && window->IsAKindOf("KORDeskWindow")) return true;
  return false;
}

}  // namespace

// A state without a row, such as the -2 that callers start from, gives an empty text, whereas -1
// has a title of its own.
KORUnicodeString KORVtiPdmStateTitle(int state) {
  for (const StateTitle& title : StateTitles)
    if (title.state == state) return KORMsgCatalog::BuildMessage(KORVtiMainCatalog, title.key, title.text);
  return KORUnicodeString();
}

// A filled cache is served without asking for the connection. Otherwise the names come from the
// configured list, then from the class's default display attributes, or for class 0 from three
// built-in names. Both outputs are written only on success, so a caller's values survive a
// failure.
HRESULT KORVtiGetDisplayAttributes(KORListValKORUnicodeString& attributes, KORUnicodeString& separator,
                                   int16_t classId) {
  KORVtiPerfoInstance probe("Mapping", "GetDisplayAttributes");
  KORListValKORUnicodeString& cache = *KORVtiDisplayAttributesCache;
  if (cache.IsEmpty()) {
    // Clears the separator too, so that this read starts from the default.
    ForgetDisplayAttributes();
    if (!KORVtiIsConnected()) return E_FAIL;
    KORUnicodeString configured;
    const HRESULT read = VR_GetPrivateProfileString(TreePreferenceScope, TreePreferenceApplication,
                                                    TreePreferenceKey("VIEW_ATTRIB-", classId), "", configured);
    if (SUCCEEDED(read) && !configured.IsEmpty()) {
      AppendTokens(configured, cache);
    } else if (classId != 0) {
      try {
        AppendClassDisplayAttributes(classId, cache);
      } catch (const KORAutomationError&) {
        // A PDM that fails here must not take the caller's operation down: no name, nothing held.
        ForgetDisplayAttributes();
        return E_FAIL;
      }
    } else {
      for (const char* builtIn : {"RQX_ID", "REVISION", "RQX_DESCRIPTION"}) cache.Append(builtIn);
    }
    const HRESULT separatorRead = VR_GetPrivateProfileString(
        TreePreferenceScope, TreePreferenceApplication, TreePreferenceKey("ATTRIB_SEPERATOR-", classId),
        *KORVtiDefaultDisplayAttributesSeparator, *KORVtiDisplayAttributesSeparator);
    if (FAILED(separatorRead)) {
      // Nothing half-read is held: the next request reads the configuration again.
      ForgetDisplayAttributes();
      return separatorRead;
    }
  }
  attributes = cache;
  separator = *KORVtiDisplayAttributesSeparator;
  return S_OK;
}

void KORVtiResetDisplayAttributes() { ForgetDisplayAttributes(); }

// The name is written only when some text came out. An empty attribute list, or values that are
// all empty, ends in E_FAIL with the caller's name untouched.
HRESULT KORVtiGetDisplayNameFromDisplayAttributes(KORIDBItemInt_var item, KORUnicodeString& name, int16_t classId) {
  if (!item) return E_FAIL;
  KORListValKORUnicodeString attributes;
  KORUnicodeString separator;
  if (FAILED(KORVtiGetDisplayAttributes(attributes, separator, classId))) return E_FAIL;
  KORUnicodeString built;
  if (!attributes.IsEmpty()) {
    try {
      KORIDBItemInPDM_var inPdm(item.get());
      int16_t objectClassId = 0;
      int32_t objectId = 0;
      if (!inPdm || FAILED(inPdm->GetClassID(objectClassId)) || FAILED(inPdm->GetObjectID(objectId))) return E_FAIL;
      IVtObject object;
      // The object is attached by class first and then pointed at its identifier; the attribute
      // request below needs both.
      if (AttachVtObject(object, objectClassId) != 0) return E_FAIL;
      object.SetObjectId(objectId);
      // All the values come from the PDM in one request.
      std::u16string joined;
      // The built-in names become "RQX_ID;REVISION;RQX_DESCRIPTION".
      for (int i = 1; i <= attributes.Size(); ++i) {
        if (i > 1) joined += u';';
        joined += attributes[i].Std();
      }
      // The names have to be added before the retrieval, and the retrieval has to precede the
      // reading of values in the loop below.
      object.AddAttributes(KORUnicodeString(joined));
      object.RetrieveAttributes();
      std::u16string text;
      for (int i = 1; i <= attributes.Size(); ++i) {
        KORUnicodeString value;
        // One unreadable attribute counts as empty and does not cost the whole name.
        if (FAILED(KORVtiClassAttributeSrv::GetObjectAttributeValue(object, attributes[i], value, ValueSize)))
          value = KORUnicodeString();
        text += value.Std();
        // An empty value brings no separator of its own: "A1", "" and "Bolt" with the separator
        // "-" give "A1-Bolt".
        if (i < attributes.Size() && !value.IsEmpty()) text += separator.Std();
      }
      built = KORUnicodeString(std::move(text));
    } catch (const KORAutomationError&) {
      KORVtiReportFatalException("KORVtiPathServices::RetrieveCustomizedDisplayName");
      return E_FAIL;
    }
  }
  if (built.IsEmpty()) return E_FAIL;
  name = std::move(built);
  return S_OK;
}

// Each part is followed by a blank. A part numbered "P-100", described as "Bolt", in revision "A"
// and state 1 gives "P-100 Bolt A [ Checked In ] " with the default title text, closing blank
// included. Parts that cannot be read are left out and the result is still S_OK; E_FAIL comes only
// when the object is null or lacks one of the two interfaces.
HRESULT KORVtiGetVantorelDisplayName(KORBaseUnknown* object, KORUnicodeString& name) {
  if (!object) return E_FAIL;
  KORIDBItemInt_var item(object);
  KORIDBItem_var properties(object);
  if (!item || !properties) return E_FAIL;
  std::u16string built;
  auto add = [&built](const KORUnicodeString& part) {
    built += part.Std();
    built += u' ';
  };
  KORDocumentRef document;
  // Without a document the object counts as not numbered, and its file name is empty.
  if (FAILED(item->GetDocument(document))) document.reset();
  // The document's late type tells a part or product, whose number names it, from any other document.
  const bool numbered = document && (document->IsAKindOf("KORPart") || document->IsAKindOf("KORProduct"));
  if (!numbered) {
    add(StorageFileName(document));
  } else {
    KORListValKORUnicodeString asked{"CN_PART_NUMBER"}, values;
    if (SUCCEEDED(properties->GetProperties(asked, values, 1)) && !values.IsEmpty() && !values[1].IsEmpty())
      add(values[1]);
  }
  KORUnicodeString description;
  if (SUCCEEDED(KORVtiClassAttributeSrv::GetDBItemAttributeValue(item, "CN_DESCRIPTION", description, ValueSize)))
    add(description);
  KORUnicodeString revision;
  if (SUCCEEDED(KORVtiClassAttributeSrv::GetDBItemAttributeValue(item, "REVISION", revision, ValueSize)) &&
      !revision.IsEmpty())
    add(revision);
  // Stands in for a part or product that has contributed nothing so far.
  if (built.empty()) add(StorageFileName(document));
  // Stays -2 when the object has no PDM interface, and the bracketed title is then omitted.
  int state = -2;
  if (KORIDBItemInPDM_var inPdm(object); inPdm) inPdm->GetState(state);
  const KORUnicodeString title = KORVtiPdmStateTitle(state);
  if (!title.IsEmpty()) built += u"[ " + title.Std() + u" ] ";
  name = KORUnicodeString(std::move(built));
  return S_OK;
}

// Does nothing and reports S_OK for a negative state, which covers both the unset -2 and the -1 of
// a document not in the PDM. E_FAIL means that the PDM interface, the editor query or the display
// name failed.
HRESULT KORVtiUpdateVantorelDisplayName(const KORDocumentRef& document) {
  KORVtiPerfoInstance probe("Misc", "KORVtiUpdateVantorelDisplayName");
  KORBaseUnknown* object = document ? document->GetObject() : nullptr;
  KORIDBItemInPDM_var inPdm(object);
  if (!inPdm) return E_FAIL;
  int state = -2;
  if (FAILED(inPdm->GetState(state)) || state < 0) return S_OK;
  const bool deskOpen = IsDeskOpen();
  KORFrmEditorRef editor;
  if (FAILED(KORAfrGetEditorFromDocument(document, editor))) return E_FAIL;
  // With neither desk nor editor nothing would show the name, so it is not asked for.
  if (!deskOpen && !editor) return S_OK;
  KORUnicodeString displayName;
  if (FAILED(inPdm->GetDisplayName(displayName))) return E_FAIL;
  const std::string shown = displayName.ToUTF8();
  // Only objects that offer the modification-events interface are notified.
  if (deskOpen && KORIDocModificationEvents_var(object)) {
    // Told as a display-name change, so that those who follow renames of files do not take it for one.
    KORSendNotification<KORVtiDisplayNameChangedNotification>(object, [&](KORVtiDisplayNameChangedNotification& n) {
      n.SetDocument(document);
      // The document's current display name goes first as the old name, the PDM's name second as
      // the new one.
      n.SetNames(document->GetDisplayName(), shown);
    });
  }
  if (editor) {
    std::string title = shown;
    // Only the window title is altered, "A/B" becoming "A_B"; the notification above carries the
    // name unchanged. Going byte by byte is sound in UTF-8, where neither slash occurs inside a
    // multi-byte character.
    for (char& c : title)
      if (c == '/' || c == '\\') c = '_';
    editor->SetWindowTitle(KORFrmWindowTitle(title, document->IsReadOnly()));
  }
  return S_OK;
}
