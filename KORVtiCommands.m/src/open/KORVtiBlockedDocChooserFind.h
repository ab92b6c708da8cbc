// KORVtiBlockedDocChooserFind: the chooser of the "Vantorel Query" source of File > Open: runs the PDM's
// select-on-query dialog and turns the local files of the chosen documents into Holvane identifiers.
#pragma once

#include <KORIFmuDocumentSelector.h>

#include <string>
#include <vector>

class KORVtiBlockedDocChooserFind : public KOREFmuBlockedDocChooser {
  KORDeclareClass
 public:
  KORVtiBlockedDocChooserFind() = default;
  HRESULT GetDocIdCount(int& count) override;
  HRESULT GetDocIds(std::vector<KORIDocId>& ids) override;
  // The find dialog takes no read-only answer, filters or title.
  HRESULT GetOptions(KORFmuDocChooserOptions& options) override;
  HRESULT SetFilters(const std::vector<std::string>& texts, const std::vector<std::string>& patterns,
                     int count) override;
  HRESULT SetFilterIndex(int index) override;
  HRESULT SetTitle(const std::string& title) override;
  // The PDM's select-on-query dialog, several documents at once; E_FAIL when not connected, without the
  // Holvane environment or when the PDM raises (the provider is told).
  HRESULT DisplayBlocked(int& chosen) override;

 private:
  std::vector<KORIDocId> _ids;
};

KORDeclareBOACreator(KORIFmuBlockedDocChooser, KORVtiBlockedDocChooserFind);
