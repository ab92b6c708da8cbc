// KORVtiDocumentSelector: the document source "Vantorel" of the host's File > Open, whose chooser runs the
// PDM's open dialog.
#pragma once

#include "open/KORVtiDocumentSelectorBase.h"

class KORVtiDocumentSelector : public KORVtiDocumentSelectorBase {
  KORDeclareClass
 public:
  KORVtiDocumentSelector();
  HRESULT CreateBlockedDocChooser(KORIFmuBlockedDocChooser_var& chooser) override;
};

KORDeclareBOACreator(KORIFmuDocumentSelector, KORVtiDocumentSelector);
KORDeclareTIECreator(KORIFmuDocEnv, KORVtiDocumentSelector);
