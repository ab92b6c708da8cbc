// Automation drawings: sheets, views and texts of a drawing document, addressed by name (sheet, then view,
// then text), read and changed by scripts.
#include "KORAutomationDrawing.h"

#include "KORAutomationDocument.h"
#include "KORAutomationText.h"

// Lets scripts read and change a drawing through flat calls that name their target in the
// arguments, instead of giving out an object for each sheet, view or text. Sheet, View and Text
// turn the leading arguments into the target, each building on the one before, and raise an error
// naming the part that was not found. They all start from Drawing(), which checks the document
// again on every call. Results go back as strings or arrays of names.
KORImplementClass(KORAutomationDrawing, KORImplementation, KORBaseObject, KORNullLateType, "KORAutomation")

namespace {

enum : DISPID {
  kSheetsId = 1,
  kAddSheetId,
  kSheetFormatId,
  kSetSheetFormatId,
  kViewsId,
  kAddViewId,
  kViewedDocumentId,
  kTextsId,
  kAddTextId,
  kTextId,
  kSetTextId,
  kAliasId,
  kSetAliasId,
  kLinkId,
  kSetLinkId,
};

using kor_automation::Narrow;
using kor_automation::Wide;

// Serves sheets, views and texts alike, as it needs only GetName on the elements; the names keep
// the order of the list.
template <class Items>
KORVariant Names(const Items& items) {
  std::vector<KORVariant> names;
  for (const auto& item : items) names.emplace_back(Wide(item->GetName()));
  return KORMakeVariantArray(names);
}

}  // namespace

// Throws for a null document or one without a drawing, so a script gets an error and not an empty
// value. Each call makes a new object; there is no map of live ones as there is for documents.
KORComPtr<IDispatch> KORAutomationDrawing::For(const KORDocumentRef& document, KORVABase* parent) {
  if (!document || !document->GetDrawing())
    throw KORAutomationError(E_FAIL, Wide((document ? document->GetDisplayName() : "the document") + " is no drawing"));
  KORComPtr<IDispatch> made;
  made.Attach((new KORAutomationDrawing(document, parent))->AsDispatch());  // takes the creation reference
  return made;
}

// The drawing is looked up on each call and never kept, because a script can hold this object
// after the document has left the session. Do not store the reference returned beyond the call.
KORDrawing& KORAutomationDrawing::Drawing() const {
  KORDrawing* drawing = kor_automation::RequireInSession(_document)->GetDrawing();
  if (!drawing) throw KORAutomationError(E_FAIL, Wide(_document->GetDisplayName() + " is no drawing"));
  return *drawing;
}

// Arguments name the sheet first, then the view, then the text.
KORDrawingSheetRef KORAutomationDrawing::Sheet(const KORDispatchArgs& args) const {
  const std::string name = Narrow(args.String(0));
  // The search ends with an error here, so callers can use the result without a null test.
  KORDrawingSheetRef sheet = Drawing().FindSheet(name);
  if (!sheet) throw KORAutomationError(E_INVALIDARG, Wide("no sheet " + name));
  return sheet;
}

// The sheet is resolved on the way, so with both names wrong the script hears about the sheet, not
// the view.
KORDrawingViewRef KORAutomationDrawing::View(const KORDispatchArgs& args) const {
  const std::string name = Narrow(args.String(1));
  KORDrawingViewRef view = Sheet(args)->FindView(name);
  if (!view) throw KORAutomationError(E_INVALIDARG, Wide("no view " + name + " on sheet " + Narrow(args.String(0))));
  return view;
}

// For the arguments "S1", "Front", "Note" this finds sheet S1, then view Front on it, then text
// Note in that view. Members that use it need at least three arguments.
KORDrawingTextRef KORAutomationDrawing::Text(const KORDispatchArgs& args) const {
  const std::string name = Narrow(args.String(2));
  KORDrawingTextRef text = View(args)->FindText(name);
  if (!text) throw KORAutomationError(E_INVALIDARG, Wide("no text " + name + " in view " + Narrow(args.String(1))));
  return text;
}

KORAutomationDrawing::KORAutomationDrawing(KORDocumentRef document, KORVABase* parent)
    : KORBaseObject("Drawing", parent), _document(std::move(document)) {
  AddGetter(u"Sheets", kSheetsId, [this](const KORDispatchArgs&) { return Names(Drawing().GetSheets()); });
  AddMethod(u"AddSheet", kAddSheetId, 1, 1, [this](const KORDispatchArgs& args) {
    KORDrawingSheetRef sheet;
    const std::string name = Narrow(args.String(0));
    const HRESULT hr = Drawing().AddSheet(name, sheet);
    // A name the document cannot hold is reported through CheckSet, which gets the text itself;
    // any other failure falls to Check below. AddView and AddText split their errors the same way.
    if (!KORDocCanHold(name)) kor_automation::CheckSet(hr, "the sheet name", {name});
    Check(hr, "cannot add the sheet " + name);
    return KORVariant();
  });
  AddMethod(u"SheetFormat", kSheetFormatId, 1, 1, [this](const KORDispatchArgs& args) {
    return KORVariant(Wide(Sheet(args)->GetFormatName()));
  });
  AddMethod(u"SetSheetFormat", kSetSheetFormatId, 2, 2, [this](const KORDispatchArgs& args) {
    const std::string format = Narrow(args.String(1));
    kor_automation::CheckSet(Sheet(args)->SetFormatName(format), "the sheet format", {format});
    return KORVariant();
  });
  AddMethod(u"Views", kViewsId, 1, 1, [this](const KORDispatchArgs& args) { return Names(Sheet(args)->GetViews()); });
  // A view, showing a document of the session when one is given.
  AddMethod(u"AddView", kAddViewId, 2, 3, [this](const KORDispatchArgs& args) {
    // The document to show is resolved before the view is made, so a wrong third argument leaves
    // no empty view behind.
    KORDocumentRef shown;
    if (!args.IsMissing(2)) {
      KORComPtr<IDispatch> object = args.Dispatch(2);
      shown = KORAutomationDocument::DocumentOf(object.Get());
      if (!shown) throw KORAutomationError(E_INVALIDARG, u"a view shows a document");
    }
    KORDrawingViewRef view;
    const std::string name = Narrow(args.String(1));
    const HRESULT hr = Sheet(args)->AddView(name, view);
    if (!KORDocCanHold(name)) kor_automation::CheckSet(hr, "the view name", {name});
    Check(hr, "cannot add the view " + name);
    // Without a third argument the view is added with no document set.
    if (shown) view->SetViewedDocument(shown);
    return KORVariant();
  });
  AddMethod(u"ViewedDocument", kViewedDocumentId, 2, 2, [this](const KORDispatchArgs& args) {
    return KORVariant(Wide(View(args)->GetViewedPath()));
  });
  AddMethod(u"Texts", kTextsId, 2, 2, [this](const KORDispatchArgs& args) { return Names(View(args)->GetTexts()); });
  AddMethod(u"AddText", kAddTextId, 4, 4, [this](const KORDispatchArgs& args) {
    KORDrawingTextRef text;
    // The first two arguments name the sheet and view; the new text's name and its string follow
    // at 2 and 3. View(args) looks only at the first two, so it can be shared here although the
    // text does not exist yet.
    const std::string name = Narrow(args.String(2)), string = Narrow(args.String(3));
    const HRESULT hr = View(args)->AddText(name, string, text);
    // Both strings are stored, so either one can be the cause, and both are handed over for the
    // message.
    if (!KORDocCanHold(name) || !KORDocCanHold(string)) kor_automation::CheckSet(hr, "the text " + kor_automation::Shown(name), {name, string});
    Check(hr, "cannot add the text " + name);
    return KORVariant();
  });
  AddMethod(u"Text", kTextId, 3, 3, [this](const KORDispatchArgs& args) { return KORVariant(Wide(Text(args)->GetString())); });
  AddMethod(u"SetText", kSetTextId, 4, 4, [this](const KORDispatchArgs& args) {
    // The setters for texts, aliases and links take the same three names as their readers, which
    // puts the new value at index 3.
    const std::string value = Narrow(args.String(3));
    kor_automation::CheckSet(Text(args)->SetString(value), "the text " + Narrow(args.String(2)), {value});
    return KORVariant();
  });
  AddMethod(u"Alias", kAliasId, 3, 3, [this](const KORDispatchArgs& args) { return KORVariant(Wide(Text(args)->GetAlias())); });
  AddMethod(u"SetAlias", kSetAliasId, 4, 4, [this](const KORDispatchArgs& args) {
    const std::string alias = Narrow(args.String(3));
    kor_automation::CheckSet(Text(args)->SetAlias(alias), "the alias of " + Narrow(args.String(2)), {alias});
    return KORVariant();
  });
  AddMethod(u"Link", kLinkId, 3, 3, [this](const KORDispatchArgs& args) {
    // Gives the link as text, in the form that SetLink takes at index 3.
    return KORVariant(Wide(Text(args)->GetLinkedParameter()));
  });
  AddMethod(u"SetLink", kSetLinkId, 4, 4, [this](const KORDispatchArgs& args) {
    const std::string link = Narrow(args.String(3));
    kor_automation::CheckSet(Text(args)->SetLinkedParameter(link), "the link of " + Narrow(args.String(2)), {link});
    return KORVariant();
  });
}
