// The session report: a list of entries that the end of an operation shows in one notify window.
#include "KORVtiReportWindowManager.h"

#include "KORVtiDlgService.h"
#include "KORVtiTraces.h"

#include <KORDlgNotify.h>
#include <KORPath.h>

// Collects messages during an operation and shows them together at its end. The AddErrorToReport
// functions build an entry and give it to the single manager, which stores it and traces it at
// once. An entry keeps key, catalog, text and document path, and GetMessage makes the readable
// line from them when asked. Display joins the lines into one panel and leaves the entries in
// place, so ResetReporter is what separates one operation from the next.
KORUnicodeString KORVtiReportError::GetMessage() const {
  std::u16string line = GetMessageInCatalog(_catalog, _key, KORUnicodeString(_key), _parameters).Std();
  if (!_text.IsEmpty()) line += u" " + _text.Std();
  KORUnicodeString folder, fileName;
  // Only the file name is shown, as in " (a.part)" for /work/a.part; a path that cannot be split
  // adds nothing.
  if (!_document.IsEmpty() && KORSplitPath(_document, folder, fileName) == 0) line += u" (" + fileName.Std() + u")";
  return KORUnicodeString(std::move(line));
}

KORVtiReportWindowManager& KORVtiReportWindowManager::Get() {
  static KORVtiReportWindowManager manager;
  return manager;
}

// Traced on arrival, so the entry leaves a mark even if the report is not displayed. The returned
// reference is to the stored entry, which lets the caller complete it; the window shows later
// changes, the trace line does not.
KORVtiReportError& KORVtiReportWindowManager::Add(KORVtiReportError error) {
  _errors.push_back(std::move(error));
  const KORVtiReportError& added = _errors.back();
  GetTraceVti().Write(2, ("report: " + added.GetKey().Std() + " " + added.GetMessage().ToUTF8()).c_str());
  return _errors.back();
}

int KORVtiReportWindowManager::Display(const KORUnicodeString& title) {
  // An empty report opens no window and answers 0.
  if (_errors.empty()) return 0;
  std::u16string text;
  for (const KORVtiReportError& error : _errors) {
    if (!text.empty()) text += u"\n";
    text += error.GetMessage().Std();
  }
  // The catalog title stands in when the caller gives none, with the English text as its fallback.
  const KORUnicodeString shownTitle =
      title.IsEmpty() ? GetMessageInCatalog(KORVtiMainCatalog, "Report.Title", "Vantorel Report") : title;
  return KORVtiDisplayPanel("VantorelReport", KORDlgNfyWarning | KORDlgNfyModal | KORDlgNfyOK, KORVtiMainCatalog,
                            "", shownTitle, "", KORUnicodeString(std::move(text)), nullptr, {});
}

void ResetReporter() { KORVtiReportWindowManager::Get().Reset(); }

KORVtiReportError* AddErrorToReport(const KORString& key, const KORString& catalog, const KORUnicodeString& text) {
  return &KORVtiReportWindowManager::Get().Add(KORVtiReportError(key, catalog, text, {}));
}

KORVtiReportError* AddErrorToReport(const KORString& key, const KORString& catalog, const KORUnicodeString& text,
                                    const KORDocumentRef& document) {
  // The path is copied as text, so the entry does not keep the document alive and can still name
  // it after it is closed. A null document gives an entry without a file name.
  KORUnicodeString path = document ? KORUnicodeString::FromUTF8(document->GetPhysicalPath()) : KORUnicodeString();
  return &KORVtiReportWindowManager::Get().Add(KORVtiReportError(key, catalog, text, std::move(path)));
}

int DisplayReporter(const KORUnicodeString& title) { return KORVtiReportWindowManager::Get().Display(title); }
