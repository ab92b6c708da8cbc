// The session report of save, save as and life-cycle operations: reset at their start, one entry per
// problem (catalogue key, catalogue, text, document), shown at their end; tests read the entries.
#pragma once

#include <KORDocument.h>
#include <KORListVal.h>
#include <KORString.h>
#include <KORUnicodeString.h>

#include <deque>

class KORVtiReportError {
 public:
  KORVtiReportError(KORString key, KORString catalog, KORUnicodeString text, KORUnicodeString document)
      : _key(std::move(key)), _catalog(std::move(catalog)), _text(std::move(text)), _document(std::move(document)) {}

  const KORString& GetKey() const { return _key; }
  const KORString& GetCatalog() const { return _catalog; }
  const KORUnicodeString& GetText() const { return _text; }
  // The document's full path; empty for an entry about no document.
  const KORUnicodeString& GetDocument() const { return _document; }
  // Parameters of the catalogue message (/P1...), in order.
  void AddParameter(const KORUnicodeString& parameter) { _parameters.Append(parameter); }
  // Replaces the parameters: the first `count` of `parameters` (all when it holds fewer).
  void SetNLSParameters(int count, const KORListValKORUnicodeString& parameters) {
    _parameters.RemoveAll();
    for (int i = 1; i <= parameters.Size() && i <= count; ++i) _parameters.Append(parameters[i]);
  }
  const KORListValKORUnicodeString& GetParameters() const { return _parameters; }
  // The host error type of the entry (1 information, 2 warning, 3 error); 3 unless set.
  void SetInformationOnErrorType(int type) { _type = type; }
  int GetErrorType() const { return _type; }
  // The line the report shows: the catalogue's message (the key when it has none), the text, the file name.
  KORUnicodeString GetMessage() const;

 private:
  KORString _key;
  KORString _catalog;
  KORUnicodeString _text;
  KORUnicodeString _document;
  KORListValKORUnicodeString _parameters;
  int _type = 3;
};

class KORVtiReportWindowManager {
 public:
  static KORVtiReportWindowManager& Get();
  void Reset() { _errors.clear(); }
  KORVtiReportError& Add(KORVtiReportError error);
  const std::deque<KORVtiReportError>& Errors() const { return _errors; }
  // Shows the entries in the window "VantorelReport" when there are any and the user interface is on,
  // else traces them; the entries stay until the next reset. Answers the button, 0 when nothing was shown.
  int Display(const KORUnicodeString& title);

 private:
  std::deque<KORVtiReportError> _errors;  // stable addresses: callers keep the entry they added
};

void ResetReporter();
// The entry added, so that callers can give it parameters.
KORVtiReportError* AddErrorToReport(const KORString& key, const KORString& catalog, const KORUnicodeString& text);
KORVtiReportError* AddErrorToReport(const KORString& key, const KORString& catalog, const KORUnicodeString& text,
                                    const KORDocumentRef& document);
// An empty title gives the catalogue's "Report.Title".
int DisplayReporter(const KORUnicodeString& title);
