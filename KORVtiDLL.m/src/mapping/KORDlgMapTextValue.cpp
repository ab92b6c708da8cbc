// The drawing text mapping dialog: the attributes of the drawing's PDM class to choose from, the two
// directions, and on OK the text linked to its parameter and the PDM's definition written whole.
#include "mapping/KORDlgMapTextValue.h"
#include "session/KORVtiConnectedState.h"

#include <vector>

#include "KORBusyCursor.h"
#include "KORDlgMainWindow.h"
#include "KORDocument.h"
#include "KORMsgCatalog.h"
#include "KORObjectAllocator.h"
#include "KORParmInterfaces.h"
#include "KORVtiDlgService.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "KORVtiMapTextValueEntries.h"
#include "KORVtiTraces.h"
#include "items/KORVtiPropertyReaders.h"
#include "mapping/KORVtiMapTextValueServices.h"
#include "mapping/KORVtiMappingMngr.h"
#include "session/KORVtiPanelStyles.h"

// Drives the dialog that ties a drawing text to a PDM attribute through a parameter of the
// drawing. The constructor finds the current document's item and class and either builds the
// controls or arranges its own destruction. Build preselects the text's present mapping, and each
// selection change re-evaluates the first check box. On OK the rights are checked first, then the
// text is linked to the parameter, then the PDM definition is written. A refusal by the PDM puts
// the text back from the copies taken before the link. List lines count from 0 while the name
// lists count from 1, so every lookup between them shifts by one.
KORVtiImplementClass(KORDlgMapTextValue, KORImplementation, KORFrmDialog, KORNullLateType)

namespace {

constexpr const char* kDialogName = "KORDlgMapTextValue";
// OK, Cancel and the Close button, as the host's toolkit spells this dialog.
constexpr unsigned long kDialogStyle = 0x1040200;
constexpr int kVisibleLines = 16;
constexpr int kVisibleCharacters = 20;
constexpr const char* kDrawingType = "KORDrawing";

void Trace(const KORUnicodeString& text) { GetTraceVtiMMngr().Write(1, text); }

// Names with a blank are written in backquotes, as the host quotes parameter names.
KORUnicodeString Quoted(const KORUnicodeString& name) {
  // "Title" stays as it is, while "Part Number" becomes "`Part Number`". The same quoting serves
  // when a mapping is looked up and when it is written, so both sides must keep using this
  // function or the group property is no longer found by name.
  if (name.ToUTF8().find(' ') == std::string::npos) return name;
  return KORUnicodeString("`") + name + KORUnicodeString("`");
}

// Every line feed as carriage return and line feed, without doubling the carriage returns already there.
std::string UniformLineEnds(const std::string& text) {
  // First pass: a carriage return goes before every line feed, even where one already stands.
  // "a\r\nb\nc" becomes "a\r\r\nb\r\nc".
  std::string withPairs;
  for (char c : text) {
    if (c == '\n') withPairs += '\r';
    withPairs += c;
  }
  std::string out;
  for (std::size_t i = 0; i < withPairs.size(); ++i) {
    // Second pass: the first of two carriage returns before a line feed is dropped, which gives
    // "a\r\nb\r\nc" for the example above. A carriage return with no line feed after it is kept.
    if (withPairs.compare(i, 3, "\r\r\n") == 0) continue;  // the pair that follows stands for both
    out += withPairs[i];
  }
  return out;
}

// Hands back the document as well as its publisher, so the caller holds both while it works with
// the parameters. A null item, an item without a document or a failed query all end in a null
// publisher, which callers must test.
KORIParmPublisher_var PublisherOf(const KORIDBItemInt_var& item, KORDocumentRef& document) {
  KORIParmPublisher_var publisher;
  if (!item || FAILED(item->GetDocument(document)) || !document) return publisher;
  (void)KORVtiGetParmPublisher(document, publisher);
  return publisher;
}

}  // namespace

KORDlgMapTextValue::KORDlgMapTextValue(const KORIDrwText_var& text)
    : KORFrmDialog(KORDlgMainWindow::Get(), kDialogName, kDialogStyle), _text(text) {
  // Without a text or a current document there is nothing to map and no message is shown.
  // Destruction is requested rather than done, because the object is still under construction
  // here.
  if (!_text || FAILED(KORVtiGetCurrentDocAsItem(_item)) || !_item) {
    RequestDelayedDestruction();
    return;
  }
  // The class name is needed before the group type can be checked, since the group type carries
  // the same name as the class. Build runs only when both are known, so it can rely on a valid
  // _text, _item and _className.
  if (FAILED(KORVtiGetClassNameOfDBItem(_item, _className))) {
    GiveUp("NotSavedForMapTextValue", KORUnicodeString());
  } else if (FAILED(KORVtiCheckPropertyGroupType(_className))) {
    GiveUp("MissingPropertyGroupType", _className);
  } else {
    Build();
  }
}

std::string KORDlgMapTextValue::GetResourceFilename(int level) const {
  // Level 0 is this dialog's own resource; higher levels are passed to the base class one lower,
  // so level 1 here is level 0 there.
  return level == 0 ? std::string(kDialogName) : KORFrmDialog::GetResourceFilename(level - 1);
}

void KORDlgMapTextValue::GiveUp(const char* key, const KORUnicodeString& parameter) {
  const std::string k(key);
  // All catalogue keys derive from the one key: "MissingPropertyGroupType" leads to
  // "MissingPropertyGroupType.Title" and "MissingPropertyGroupType.Text". The literal sentence
  // passed along has to match the key, so a new reason needs its own branch here as well as its
  // catalogue entries.
  KORVtiDisplayPanel(KORString(k), KORVtiErrorPanel, KORVtiMainCatalog, KORString(k + ".Title"), "MapTextValue",
                     KORString(k + ".Text"),
                     k == "NotSavedForMapTextValue" ? KORUnicodeString("Document not saved in database")
                                                    : KORUnicodeString("Missing Property Group Type"),
                     KORDlgMainWindow::Get(), parameter);
  RequestDelayedDestruction();
}

void KORDlgMapTextValue::Build() {
  KORListValKORUnicodeString parameters;
  parameters.Append(_className);
  _headerLabel = new KORDlgLabel(this, "HeaderLabel", 0);
  _headerLabel->SetTitle(KORMsgCatalog::BuildMessage(kDialogName, "HeaderLabel.Title", " ", parameters).ToUTF8());
  _attributesList = new KORDlgSelectorList(this, "AttributesSL", 0);
  _attributesList->SetVisibleLineCount(kVisibleLines);
  _attributesList->SetVisibleTextWidth(kVisibleCharacters);
  _emptyLabel = new KORDlgLabel(this, "EmptyLabel", 0);
  _map1Button = new KORDlgCheckButton(this, "Map1Button", 0);
  _map2Button = new KORDlgCheckButton(this, "Map2Button", 0);

  // The text's current mapping: the alias of the one parameter it shows names the group property.
  KORUnicodeString currentAttribute;
  int classMappingUpdatable = 0;
  int groupPropertyUpdatable = 0;
  std::string linked;
  // A text without a linked parameter leaves both flags at 0 and no attribute selected, so the
  // dialog opens with nothing preselected and both boxes cleared.
  if (SUCCEEDED(_text->GetLinkedParameter(linked)) && !linked.empty()) {
    KORDocumentRef document;
    KORIParmPublisher_var publisher = PublisherOf(_item, document);
    KORBaseUnknown_var parameter;
    std::string alias;
    KORIAlias_var aliased;
    // Each step is tried only if the one before it worked. A parameter that has vanished, has no
    // alias or has an empty one is treated like a text that was never mapped.
    if (publisher && SUCCEEDED(publisher->FindParameter(linked, parameter))) aliased = KORIAlias_var(parameter);
    if (aliased && SUCCEEDED(aliased->GetAlias(alias)) && !alias.empty()) {
      KORUnicodeString external;
      // The alias holds the attribute's external name as cb_ok_new stored it; quoting it again
      // yields the group property's name. The call returns the PDM name too, which is what the
      // selection below is based on.
      if (FAILED(KORVtiGetGroupPropertyMapping(_className, KORVtiUserAttributesGroup,
                                               Quoted(KORUnicodeString::FromUTF8(alias)), external, currentAttribute,
                                               classMappingUpdatable, groupPropertyUpdatable))) {
        // The outputs can be partly filled when a PDM error interrupts the reading, so they are
        // cleared to keep half a mapping from being shown as the current one.
        currentAttribute = KORUnicodeString();
        classMappingUpdatable = groupPropertyUpdatable = 0;
      }
    }
  }

  KORListValKORUnicodeString externalNames;
  // The two lists run in parallel: entry i of externalNames is what the user sees on line i - 1,
  // entry i of _attributeNames is the PDM name behind it. Sorting or filtering only one of them
  // would map the text to the wrong attribute.
  KORVtiGetClassAttributeNames(_className, externalNames, _attributeNames);
  for (int i = 1; i <= externalNames.Size(); ++i) _attributesList->SetLine(externalNames[i].ToUTF8());
  if (!currentAttribute.IsEmpty()) {
    // The line of the mapped attribute, found by its PDM name: external names need not be unique.
    if (const int at = _attributeNames.Locate(currentAttribute)) {
      _attributesList->SetSelect({at - 1});
      _attributesList->ScrollToLine(at - 1);
    }
  }
  _map1Button->SetState(classMappingUpdatable ? KORDlgCheck : KORDlgUncheck);
  _map2Button->SetState(groupPropertyUpdatable ? KORDlgCheck : KORDlgUncheck);
  // Comes after the states are set, because it may clear the first box again when the preselected
  // attribute is a forbidden one.
  UpdateFirstButton();

  // A class that offers no attributes ends the dialog before any callback is attached and before
  // it is made visible.
  if (externalNames.Size() == 0) {
    RequestDelayedDestruction();
    return;
  }
  // Closing the window and pressing Cancel share one handler, so both leave the drawing and the
  // PDM untouched.
  AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                           [this](KORCommand* s, KORNotification* n) { cb_cancel_new(s, n); });
  AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                           [this](KORCommand* s, KORNotification* n) { cb_cancel_new(s, n); });
  AddAnalyseNotificationCB(this, GetDiaOKNotification(), [this](KORCommand* s, KORNotification* n) { cb_ok_new(s, n); });
  AddAnalyseNotificationCB(_attributesList, KORDlgSelectorList::GetListSelectNotification(),
                           [this](KORCommand* s, KORNotification* n) { ListSelectNotificationCB(s, n); });
  int row = 0;
  // The order in this list is the order on screen: each control takes the next row of the single
  // column.
  for (KORDlgWindow* control :
       std::vector<KORDlgWindow*>{_headerLabel, _attributesList, _emptyLabel, _map1Button, _map2Button})
    control->SetGridConstraints(row++, 0, 1, 1, 0);
  SetVisibility(KORDlgShow);
}

void KORDlgMapTextValue::UpdateFirstButton() {
  const std::vector<int> selected = _attributesList->GetSelect();
  bool forbidden = false;
  if (selected.size() == 1 && selected.front() < _attributeNames.Size()) {
    // Init precedes the lookup because the list of forbidden attributes is reached through a
    // static pointer that is used without a test.
    KORVtiMappingMngr::Init();
    forbidden = KORVtiMappingMngr::_ForbiddenAttributes->Locate(_attributeNames[selected.front() + 1]) != 0;
  }
  // Disabling alone would leave an earlier tick in place, and cb_ok_new reads the tick, not the
  // sensitivity. A box cleared here stays cleared when the user moves on to a permitted attribute.
  if (forbidden) _map1Button->SetState(KORDlgUncheck);
  _map1Button->SetSensitivity(forbidden ? KORDlgDisable : KORDlgEnable);
}

void KORDlgMapTextValue::ListSelectNotificationCB(KORCommand*, KORNotification*) { UpdateFirstButton(); }

void KORDlgMapTextValue::cb_cancel_new(KORCommand*, KORNotification*) { Cancel(); }

int KORDlgMapTextValue::Cancel() {
  SetVisibility(KORDlgHide);
  RequestDelayedDestruction();
  return 0;
}

// Takes the copies for RestoreText before it changes anything, then finds or creates the
// parameter, and links the text last. createdParameter is filled only when the parameter was added
// here, which tells the caller whether undoing must also remove it.
bool KORDlgMapTextValue::ShowParameterInText(KORUnicodeString& createdParameter) {
  createdParameter = KORUnicodeString();
  _textStringBefore.clear();
  _textLinkBefore.clear();
  (void)_text->GetLinkedParameter(_textLinkBefore);
  // A text whose string cannot be read keeps its content and link.
  if (FAILED(_text->GetString(_textStringBefore))) return true;
  // The text's present content becomes the value of a newly created parameter, so the wording
  // survives the link. A parameter that already exists keeps its own value.
  const std::string value = UniformLineEnds(_textStringBefore);

  KORDocumentRef document;
  KORIParmPublisher_var publisher = PublisherOf(_item, document);
  if (!publisher) return false;
  KORBaseUnknown_var found;
  if (FAILED(publisher->FindParameter(_parameterName.ToUTF8(), found)) || !found) {
    // Named as the group property is, so the mapping finds it by name; the alias shows the attribute.
    if (FAILED(publisher->AddParameter("String", _parameterName.ToUTF8(), value, found)) || !found) return false;
    KORIAlias_var alias(found);
    // Set before the alias is attempted, so that a failed alias also removes the new parameter.
    createdParameter = _parameterName;
    if (!alias || FAILED(alias->SetAlias(_selectedAttribute.ToUTF8()))) {
      RestoreText(createdParameter);
      return false;
    }
  }
  KORICkeParm_var parameter(found);
  // The text's own string is emptied before the link is made. If either call fails, the string and
  // the former link are written back together.
  if (!parameter || FAILED(_text->SetString("")) || FAILED(_text->SetLinkedParameter(parameter->GetName()))) {
    RestoreText(createdParameter);
    return false;
  }
  return true;
}

void KORDlgMapTextValue::RestoreText(const KORUnicodeString& createdParameter) {
  (void)_text->SetString(_textStringBefore);
  (void)_text->SetLinkedParameter(_textLinkBefore);
  KORDocumentRef document;
  // An empty name means the parameter existed before OK, or none was added; other texts may show
  // it, so it is left in the document.
  if (!createdParameter.IsEmpty() && _item && SUCCEEDED(_item->GetDocument(document)) && document)
    (void)document->Parameters().Remove(createdParameter.ToUTF8());
}

void KORDlgMapTextValue::cb_ok_new(KORCommand*, KORNotification*) {
  KORBusyCursor::Show();
  const std::vector<int> selected = _attributesList->GetSelect();
  // Without exactly one selected line nothing is changed and the dialog stays open.
  if (selected.size() != 1) return;
  std::string line;
  // The index is checked against the PDM names as well as the visible lines, since _attributeNames
  // is read at this index plus one further down.
  if (!_attributesList->GetLine(selected.front(), line) || selected.front() >= _attributeNames.Size()) return;
  _selectedLine = selected.front();
  // Two names are kept for the choice: the visible external name, which becomes the alias and,
  // quoted, the parameter and property name, and the line number, which leads to the PDM name.
  _selectedAttribute = KORUnicodeString::FromUTF8(line);
  _parameterName = Quoted(_selectedAttribute);
  const bool hostToPdm = _map1Button->IsChecked();
  const bool pdmToHost = _map2Button->IsChecked();

  // The definition is shared by every user of the integration: without the right to change it, the
  // drawing is not touched either.
  if (!KORVtiMayChangeMappingDefinition()) {
    Trace(KORUnicodeString("KORDlgMapTextValue::cb_ok_new. ERROR: the user may not change the mapping of ") + _className);
    KORVtiDisplayPanel("MapTextValueNotAdministrator", KORVtiWarningOKPanel, KORVtiMainCatalog,
                       "MapTextValueNotAdministrator.Title", "MapTextValue", "MapTextValueNotAdministrator.Text",
                       "Only a Vantorel administrator may change the mapping of /p1: nothing was changed.",
                       KORDlgMainWindow::Get(), _className);
    Cancel();
    return;
  }

  KORUnicodeString createdParameter;
  // The drawing is changed before the PDM because it can be restored from the saved copies; a
  // definition already written would have no such way back here.
  if (!ShowParameterInText(createdParameter)) {
    KORVtiDisplayPanel("MapTextValueNotMapped", KORVtiWarningOKPanel, KORVtiMainCatalog, "MapTextValueNotMapped.Title",
                       "MapTextValue", "MapTextValueNotMapped.Text",
                       "The text cannot show /p1: nothing was changed.", KORDlgMainWindow::Get(), _selectedAttribute);
    Cancel();
    return;
  }

  // For a line reading "Part Number", propertyName is "`Part Number`" while attributeName is the
  // PDM's own name from the parallel list. The class name is used twice, since the property group
  // type is named after the class.
  KORVtiGroupPropertyMappingRequest request;
  request.className = _className;
  request.propertyName = _parameterName;
  request.attributeName = _attributeNames[_selectedLine + 1];
  request.hostToPdm = hostToPdm;
  request.pdmToHost = pdmToHost;
  request.groupTypeName = _className;
  request.groupName = KORVtiUserAttributesGroup;
  KORUnicodeString reason;
  if (FAILED(KORVtiUpdateGroupPropertyMapping(request, reason))) {
    // Undone before the panel appears, so its statement that nothing was changed already holds
    // when the user reads it.
    RestoreText(createdParameter);
    KORVtiDisplayPanel("MapTextValueNotSaved", KORVtiWarningOKPanel, KORVtiMainCatalog, "MapTextValueNotSaved.Title",
                       "MapTextValue", "MapTextValueNotSaved.Text",
                       "The mapping could not be written to Vantorel: nothing was changed. /p1",
                       KORDlgMainWindow::Get(), reason);
  }
  Cancel();
}

HRESULT KORDlgMapTextValue::RemoveDrawingClassesFromMappingMngr() {
  KORListValKORUnicodeString classes;
  if (FAILED(KORVtiState->GetClassesOfComponentType(kDrawingType, classes))) return E_FAIL;
  HRESULT result = S_OK;
  for (int i = 1; i <= classes.Size(); ++i) {
    // Every class is tried: one that cannot be dropped must not leave the others stale.
    if (!KORVtiMappingMngr::_MappingClassNames->Locate(classes[i])) continue;
    if (FAILED(KORVtiMappingMngr::RemoveTerminalClass(classes[i]))) result = E_FAIL;
  }
  return result;
}

HRESULT KORVtiRemoveDrawingClassesFromMappingMngr() { return KORDlgMapTextValue::RemoveDrawingClassesFromMappingMngr(); }

void KORVtiOpenMapTextValueDialog(const KORIDrwText_var& text) {
  // Owned by the host's window tree from here: it asks for its own destruction when it closes.
  (void)KORObjectAllocator::New<KORDlgMapTextValue>(text);
}
