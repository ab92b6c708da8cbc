// File > Open as the host runs it with a plug-in document source: the selector gives a chooser, the host
// configures it (title, filters, options), runs it with DisplayBlocked, then reads the chosen document
// identifiers and opens them. The only use of documents is the opener, a narrow seam to the document
// services that a test or another host may replace.
#pragma once

#include "KORDocument.h"
#include "KORIFmuDocumentSelector.h"

#include <functional>
#include <string>
#include <vector>

struct KORFmuOpenResult {
  HRESULT status = E_FAIL;
  int chosen = 0;
  bool readOnly = false;                 // what the chooser's options said after DisplayBlocked
  std::vector<KORIDocId> ids;            // what the chooser produced
  std::vector<KORDocumentRef> documents; // what was opened, in the order of the identifiers
  std::vector<std::string> errors;       // one line per identifier that could not be opened
};

class KORFmuOpenDriver {
 public:
  using Opener = std::function<HRESULT(const KORIDocId& id, bool readOnly, KORDocumentRef& out, std::string& error)>;
  // Null restores the host's document services.
  static void SetOpener(Opener opener);

  // The selector of a document source, made as the host makes it: a host object of the source's type
  // asked for KORIFmuDocumentSelector (its data extension answers). Null when nothing answers.
  static KORIFmuDocumentSelector_var GetSelector(const std::string& sourceType);

  // Runs File > Open with that source. Without filters, those of the host's document types are used.
  // Refused (E_FAIL, nothing asked) when the source is unknown or its availability is not 2.
  static KORFmuOpenResult Open(const std::string& sourceType, const KORFmuDocChooserOptions& options = {},
                               std::vector<std::string> filterTexts = {},
                               std::vector<std::string> filterPatterns = {});

  // The document sources File > Open offers: the late types whose data extension answers the selector
  // interface, in the dictionary's order, with the title each gives and its availability (0 are left out).
  struct Source {
    std::string type;
    std::string title;
    int availability = 0;
  };
  static std::vector<Source> ListSources();
  // File > Open as a person runs it: the window "File Open" lists the sources ("select Sources [n]"); the
  // one picked, when usable (2), runs as Open does. Cancel, the default, or an unusable source opens
  // nothing (status S_FALSE, E_FAIL respectively).
  static KORFmuOpenResult OpenFromMenu(const KORFmuDocChooserOptions& options = {});
};
