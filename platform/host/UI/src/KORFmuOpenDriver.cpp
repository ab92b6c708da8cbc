// The File > Open driver: the order of calls a plug-in chooser sees, and the opening of what it chose.
#include "KORFmuOpenDriver.h"

#include "KORCommandSelector.h"
#include "KORDictionary.h"
#include "KORDocumentServices.h"
#include "KORFmuServices.h"
#include "KORUIJournal.h"
#include "WinStatusText.h"

// Finds the document sources in the dictionary, lets one of them choose documents and opens the
// result. OpenFromMenu journals the list of sources, turns the answered line into a source and
// passes its type to Open, which callers may also use directly. Open gets the source's selector,
// sets up and runs its chooser, then hands each chosen id to the current opener. Outcomes are
// returned in the result and also journaled.
KORImplementInterface(KORIFmuBlockedDocChooser, "{3E4B9A10-7C21-4D55-8E0F-5A1B2C3D4E01}", KORBaseUnknown, "KORUI")
KORImplementInterface(KORIFmuDocumentSelector, "{3E4B9A10-7C21-4D55-8E0F-5A1B2C3D4E02}", KORBaseUnknown, "KORUI")
KORImplementInterface(KORIFmuDocEnv, "{3E4B9A10-7C21-4D55-8E0F-5A1B2C3D4E03}", KORBaseUnknown, "KORUI")

namespace {
// A success code without a document counts as a failure and becomes E_FAIL, so the caller can rely
// on a document after S_OK.
HRESULT OpenWithDocumentServices(const KORIDocId& id, bool readOnly, KORDocumentRef& out, std::string& error) {
  HRESULT hr = KORFileMenuMethods::Open(id, out);
  if (FAILED(hr) || !out) {
    error = KORDocumentServices::GetLastError();
    return FAILED(hr) ? hr : E_FAIL;
  }
  if (readOnly) out->SetReadOnly(1);
  return S_OK;
}

// Created on first use, so it does not depend on the order in which static objects are set up. All
// calls to Open share it.
KORFmuOpenDriver::Opener& TheOpener() {
  static KORFmuOpenDriver::Opener opener = &OpenWithDocumentServices;
  return opener;
}

void Record(const std::string& event, const std::string& title, const std::string& text, const std::string& answer,
            HRESULT status) {
  KORUIEntry entry;
  entry.kind = KORUIKind::Dialog;
  entry.event = event;
  entry.name = "File Open";
  entry.title = title;
  entry.text = text;
  entry.answer = answer;
  entry.scripted = true;  // the source was named by the caller, as a person picks it
  entry.result = static_cast<int>(status);
  KORUIJournal::Instance().Record(std::move(entry));
}

}  // namespace

void KORFmuOpenDriver::SetOpener(Opener opener) {
  // An empty opener brings back the default one.
  TheOpener() = opener ? std::move(opener) : Opener(&OpenWithDocumentServices);
}

// A bare object takes the source type as its late type, and the selector is found as an extension
// of it. The handle is empty when the carrier cannot be made, and Open tests for that.
KORIFmuDocumentSelector_var KORFmuOpenDriver::GetSelector(const std::string& sourceType) {
  KORBaseUnknown_var carrier;
  carrier.Attach(KORObjectAllocator::New<KORBaseUnknown>());
  if (!carrier) return {};
  carrier->SetLateType(sourceType);
  // The extension answers for the carrier and keeps it alive through the handle.
  return KORIFmuDocumentSelector_var(carrier.get());
}

KORFmuOpenResult KORFmuOpenDriver::Open(const std::string& sourceType, const KORFmuDocChooserOptions& options,
                                        std::vector<std::string> filterTexts,
                                        std::vector<std::string> filterPatterns) {
  KORFmuOpenResult result;
  KORIFmuDocumentSelector_var selector = GetSelector(sourceType);
  if (!selector) {
    Record("refused", sourceType, "no document source of that type", "", E_FAIL);
    return result;
  }
  std::string title;
  selector->GetTitle(title);
  int availability = 0;
  selector->GetAvailability(availability);
  // Only 2 may go on. ListSources drops just 0, so a source with availability 1 appears in the
  // list but is refused here.
  if (availability != 2) {
    Record("refused", title, "source not available (" + std::to_string(availability) + ")", "", E_FAIL);
    return result;
  }
  KORIFmuBlockedDocChooser_var chooser;
  if (FAILED(selector->CreateBlockedDocChooser(chooser)) || !chooser) {
    Record("refused", title, "the source made no chooser", "", E_FAIL);
    return result;
  }
  // Texts and patterns are replaced together: three texts with two patterns lose both lists to the
  // defaults, so the single count given to SetFilters fits both.
  if (filterTexts.empty() || filterTexts.size() != filterPatterns.size()) {
    std::vector<std::string> extensions;
    KORFmuServices::ListAvailableExtensions(extensions, 1);
    KORFmuServices::ComputeDefaultFilters(extensions, filterTexts, filterPatterns, 1);
  }

  // File > Open is the command "OpenBox" of the current editor while the chooser runs.
  KORCommand* openBox = new KORCommand(nullptr, "OpenBox", KORCommand::Exclusive);
  struct Deletion {
    KORCommand* command;
    ~Deletion() { KORCommandDeletion(command); }
  } deletion{openBox};
  // Declared after the deletion object and therefore destroyed before it, so the guard is gone
  // before its command is deleted. This holds for each return below.
  KORActiveCommandGuard active(KORCommandSelector::OfCurrentEditor(), openBox);

  chooser->SetTitle(title);
  chooser->SetFilters(filterTexts, filterPatterns, static_cast<int>(filterTexts.size()));
  chooser->SetFilterIndex(0);
  chooser->SetOptions(options);
  Record("source", title, sourceType, "", S_OK);

  result.status = chooser->DisplayBlocked(result.chosen);
  // A chooser may succeed without a choice, as when the user cancels; its own status is then
  // returned unchanged and nothing is opened.
  if (FAILED(result.status) || !result.chosen) {
    Record("answer", title, "", result.chosen ? "chosen" : "nothing chosen", result.status);
    return result;
  }
  int count = 0;
  chooser->GetDocIdCount(count);
  chooser->GetDocIds(result.ids);
  // Starts as a copy of the caller's options, so they still hold if the chooser fills in nothing.
  // Read-only is taken from here because the user may have changed it in the chooser.
  KORFmuDocChooserOptions after = options;
  chooser->GetOptions(after);
  result.readOnly = after.GetReadOnly();

  std::string opened;
  // One id that fails does not stop the others.
  for (const KORIDocId& id : result.ids) {
    KORDocumentRef document;
    std::string error;
    HRESULT hr = TheOpener()(id, result.readOnly, document, error);
    if (SUCCEEDED(hr) && document) {
      result.documents.push_back(document);
      opened += (opened.empty() ? "" : ",") + id.GetIdentifier();
    } else {
      // The opener's own message comes first, then the text of a failed status, and the fixed text
      // covers a success without a document.
      result.errors.push_back(id.GetIdentifier() + ": " + (!error.empty() ? error : FAILED(hr) ? KORResultText(hr) : std::string("no document was opened")));
    }
  }
  // A single failure makes the whole result E_FAIL, yet the opened documents stay in it: with one
  // bad file of three, the journal says "2 of 3 opened" and documents holds two.
  if (!result.errors.empty()) result.status = E_FAIL;
  Record("answer", title, opened, std::to_string(result.documents.size()) + " of " + std::to_string(count) + " opened",
         result.status);
  return result;
}

std::vector<KORFmuOpenDriver::Source> KORFmuOpenDriver::ListSources() {
  std::vector<Source> sources;
  for (const KORDictionaryEntry& entry : KORListDictionary()) {
    // A source is a data extension registered for exactly the selector interface; its late type is
    // what Open expects as sourceType.
    if (entry.kind != KORDictionaryEntryKind::ClassInterface || !entry.classMeta ||
        entry.interfaceMeta != KORIFmuDocumentSelector::MetaObject() || entry.classMeta->GetKind() != KORDataExtension)
      continue;
    Source source;
    source.type = entry.classMeta->GetLateType();
    KORIFmuDocumentSelector_var selector = GetSelector(source.type);
    if (!selector) continue;
    selector->GetTitle(source.title);
    selector->GetAvailability(source.availability);
    // Unavailable sources other than 0 are kept, so OpenFromMenu can list them as not available.
    if (source.availability != 0) sources.push_back(std::move(source));
  }
  return sources;
}

KORFmuOpenResult KORFmuOpenDriver::OpenFromMenu(const KORFmuDocChooserOptions& options) {
  constexpr const char* kWindow = "File Open";
  const std::vector<Source> sources = ListSources();
  KORUIEntry show;
  show.kind = KORUIKind::Dialog;
  show.event = "show";
  show.name = kWindow;
  show.title = "Open";
  show.text = std::to_string(sources.size()) + " document source(s)";
  show.choices = {"OK", "Cancel"};
  for (std::size_t i = 0; i < sources.size(); ++i)
    show.content += "Sources [" + std::to_string(i + 1) + "] " + sources[i].title +
                    (sources[i].availability == 2 ? " " : " (not available) ");
  KORUIJournal& journal = KORUIJournal::Instance();
  journal.Record(show);
  bool scripted = false;
  const std::optional<KORUIAnswer> answer = journal.TakeAnswer(kWindow, &scripted);
  int line = 0;
  // Steps count only when the answer ends in OK. If several select from "Sources", the last one
  // wins, and only its first line is used.
  if (answer && answer->FinalButton() == KORUIButtonOK)
    for (const KORUIStep& step : answer->Steps())
      if (step.kind == KORUIStep::Kind::Select && step.control == "Sources" && !step.lines.empty()) line = step.lines.front();

  KORUIEntry reply;
  reply.kind = KORUIKind::Dialog;
  reply.event = "answer";
  reply.name = kWindow;
  reply.scripted = scripted;
  KORFmuOpenResult result;
  if (line == 0) {
    reply.answer = "Cancel";
    reply.result = KORUIButtonCancel;
    journal.Record(std::move(reply));
    result.status = S_FALSE;
    return result;
  }
  if (line < 1 || static_cast<std::size_t>(line) > sources.size() || sources[line - 1].availability != 2) {
    reply.answer = "no usable source at line " + std::to_string(line);
    reply.result = KORUIButtonOK;
    journal.Record(std::move(reply));
    return result;
  }
  reply.answer = sources[line - 1].title;
  reply.result = KORUIButtonOK;
  journal.Record(std::move(reply));
  // Open builds a new selector and asks for the availability again, so a source that has changed
  // since the listing is still refused.
  return Open(sources[line - 1].type, options);
}
