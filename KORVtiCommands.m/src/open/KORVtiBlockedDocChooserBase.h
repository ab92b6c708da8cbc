// KORVtiBlockedDocChooserBase: what the choosers of the PDM's File > Open sources share: the run of the
// source's PDM dialog through the engine "ZELEngine" and the Holvane identifiers of the local files of the
// documents it chose, for the host to open. Each chooser gives its dialog.
#pragma once

#include <KORIFmuDocumentSelector.h>
#include <KORListVal.h>
#include <KORUnicodeString.h>

#include <string>
#include <vector>

class KORVtiBlockedDocChooserBase : public KOREFmuBlockedDocChooser {
 public:
  HRESULT GetDocIdCount(int& count) override;
  HRESULT GetDocIds(std::vector<KORIDocId>& ids) override;
  // A dialog that takes no read-only answer, filters or title leaves these as they are.
  HRESULT GetOptions(KORFmuDocChooserOptions& options) override;
  HRESULT SetFilters(const std::vector<std::string>& texts, const std::vector<std::string>& patterns,
                     int count) override;
  HRESULT SetFilterIndex(int index) override;
  HRESULT SetTitle(const std::string& title) override;
  // The source's dialog; E_FAIL when not connected, when the dialog fails or raises (the provider is told),
  // and without the Holvane environment.
  HRESULT DisplayBlocked(int& chosen) override;

 protected:
  // `className` names the chooser in what the provider is told of an exception.
  explicit KORVtiBlockedDocChooserBase(const char* className);
  // Runs the source's PDM dialog: the local files of the chosen documents, none when cancelled.
  virtual HRESULT RunDialog(KORListValKORUnicodeString& paths) = 0;
  // Keeps the identifiers of the chosen files; E_FAIL without the Holvane environment.
  virtual HRESULT TakeChoice(const KORListValKORUnicodeString& paths);

 private:
  std::vector<KORIDocId> _ids;
  std::string _exceptionTitle;
};
