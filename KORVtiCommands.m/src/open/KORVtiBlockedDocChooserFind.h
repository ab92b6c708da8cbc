// KORVtiBlockedDocChooserFind: the chooser of the "Vantorel Query" source of File > Open: runs the PDM's
// select-on-query dialog, several documents at once; it takes no read-only answer, filters or title.
#pragma once

#include "open/KORVtiBlockedDocChooserBase.h"

class KORVtiBlockedDocChooserFind : public KORVtiBlockedDocChooserBase {
  KORDeclareClass
 public:
  KORVtiBlockedDocChooserFind() : KORVtiBlockedDocChooserBase("KORVtiBlockedDocChooserFind") {}

 protected:
  HRESULT RunDialog(KORListValKORUnicodeString& paths) override;
};

KORDeclareBOACreator(KORIFmuBlockedDocChooser, KORVtiBlockedDocChooserFind);
