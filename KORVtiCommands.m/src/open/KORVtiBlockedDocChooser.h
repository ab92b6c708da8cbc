// KORVtiBlockedDocChooser: the chooser of the "Vantorel" source of File > Open: runs the PDM's open dialog
// with the host's title and filters.
#pragma once

#include "open/KORVtiBlockedDocChooserBase.h"

class KORVtiBlockedDocChooser : public KORVtiBlockedDocChooserBase {
  KORDeclareClass
 public:
  KORVtiBlockedDocChooser() : KORVtiBlockedDocChooserBase("KORVtiBlockedDocChooser") {}
  // The options' read-only setting: on when the last dialog chose a checked-in, released or obsolete document.
  HRESULT GetOptions(KORFmuDocChooserOptions& options) override;
  HRESULT SetFilters(const std::vector<std::string>& texts, const std::vector<std::string>& patterns,
                     int count) override;
  HRESULT SetFilterIndex(int index) override;
  HRESULT SetTitle(const std::string& title) override;

 protected:
  HRESULT RunDialog(KORListValKORUnicodeString& paths) override;
  HRESULT TakeChoice(const KORListValKORUnicodeString& paths) override;

 private:
  KORListValKORUnicodeString _filterTexts;
  KORListValKORUnicodeString _filterPatterns;
  int _filterIndex = 0;
  int _readOnly = 0;
  // Whether the dialog last run answered a document read-only, kept until its choice is identified.
  int _dialogReadOnly = 0;
  std::string _title;
};

KORDeclareBOACreator(KORIFmuBlockedDocChooser, KORVtiBlockedDocChooser);
