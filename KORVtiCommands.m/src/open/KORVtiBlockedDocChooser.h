// KORVtiBlockedDocChooser: the chooser of the "Vantorel" source of File > Open: runs the PDM's open dialog
// and turns the local files of the chosen documents into identifiers of the Holvane environment for the
// host to open.
#pragma once

#include <KORIFmuDocumentSelector.h>
#include <KORListVal.h>
#include <KORUnicodeString.h>

#include <string>
#include <vector>

class KORVtiBlockedDocChooser : public KOREFmuBlockedDocChooser {
  KORDeclareClass
 public:
  KORVtiBlockedDocChooser() = default;
  HRESULT GetDocIdCount(int& count) override;
  HRESULT GetDocIds(std::vector<KORIDocId>& ids) override;
  // The options' read-only setting: on when the last dialog chose a checked-in, released or obsolete document.
  HRESULT GetOptions(KORFmuDocChooserOptions& options) override;
  HRESULT SetFilters(const std::vector<std::string>& texts, const std::vector<std::string>& patterns,
                     int count) override;
  HRESULT SetFilterIndex(int index) override;
  HRESULT SetTitle(const std::string& title) override;
  // The PDM's open dialog; E_FAIL when not connected, when the dialog fails or raises (the provider is told),
  // and without the Holvane environment.
  HRESULT DisplayBlocked(int& chosen) override;

 private:
  std::vector<KORIDocId> _ids;
  KORListValKORUnicodeString _filterTexts;
  KORListValKORUnicodeString _filterPatterns;
  int _filterIndex = 0;
  int _readOnly = 0;
  std::string _title;
};

KORDeclareBOACreator(KORIFmuBlockedDocChooser, KORVtiBlockedDocChooser);
