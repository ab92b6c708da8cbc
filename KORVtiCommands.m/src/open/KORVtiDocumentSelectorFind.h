// KORVtiDocumentSelectorFind: the document source "Vantorel Query" of the host's File > Open, whose chooser
// runs the PDM's select-on-query (find) dialog.
#pragma once

#include "open/KORVtiDocumentSelectorBase.h"

class KORVtiDocumentSelectorFind : public KORVtiDocumentSelectorBase {
  KORDeclareClass
 public:
  KORVtiDocumentSelectorFind();
  HRESULT CreateBlockedDocChooser(KORIFmuBlockedDocChooser_var& chooser) override;
};

KORDeclareBOACreator(KORIFmuDocumentSelector, KORVtiDocumentSelectorFind);
KORDeclareTIECreator(KORIFmuDocEnv, KORVtiDocumentSelectorFind);
