// The "Vantorel Query" document source of File > Open.
#include "open/KORVtiDocumentSelectorFind.h"

#include "KORVtiFramework.h"
#include "open/KORVtiBlockedDocChooserFind.h"

KORVtiImplementClass(KORVtiDocumentSelectorFind, KORDataExtension, KORBaseUnknown, "VantorelDocSelectorFind")
KORImplementBOA(KORIFmuDocumentSelector, KORVtiDocumentSelectorFind)
KORImplementTIE(KORIFmuDocEnv, KORVtiDocumentSelectorFind)

// The long help keeps the trailing space it has always shown.
KORVtiDocumentSelectorFind::KORVtiDocumentSelectorFind()
    : KORVtiDocumentSelectorBase({"KORVtiDocumentSelectorFind", "Vantorel Query",
                                  "Open a Document from Vantorel 'Find' interface ",
                                  "Open a Document from Vantorel 'Find' interface", "I_WkNvVantorelQuery"}) {}

HRESULT KORVtiDocumentSelectorFind::CreateBlockedDocChooser(KORIFmuBlockedDocChooser_var& chooser) {
  chooser.Attach(KORObjectAllocator::New<KORVtiBlockedDocChooserFind>());
  return S_OK;
}
