// The "Vantorel" document source of File > Open.
#include "open/KORVtiDocumentSelector.h"

#include "KORVtiFramework.h"
#include "open/KORVtiBlockedDocChooser.h"

// Registers a document source that adds only its texts, its icon and its chooser to what the
// shared base answers.
KORVtiImplementClass(KORVtiDocumentSelector, KORDataExtension, KORBaseUnknown, "VantorelDocSelector")
KORImplementBOA(KORIFmuDocumentSelector, KORVtiDocumentSelector)
KORImplementTIE(KORIFmuDocEnv, KORVtiDocumentSelector)

KORVtiDocumentSelector::KORVtiDocumentSelector()
    : KORVtiDocumentSelectorBase({"KORVtiDocumentSelector", "Vantorel", "Open a Document from Vantorel",
                                  "Open a Document from Vantorel", "I_WkNvVantorelOpen"}) {}

// Makes a new chooser on each call, so filters, title and chosen documents never carry over from
// an earlier one.
HRESULT KORVtiDocumentSelector::CreateBlockedDocChooser(KORIFmuBlockedDocChooser_var& chooser) {
  chooser.Attach(KORObjectAllocator::New<KORVtiBlockedDocChooser>());
  return S_OK;
}
