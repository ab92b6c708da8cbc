// The File menu's end-of-open dispatcher: sends KORFileMenuEndOpenDocNotification after a document opened
// from the File menu is in session.
#pragma once

#include "KORDocument.h"

#include <KORBaseUnknown.h>

class KORFileMenuEndOpenDocDispatcher : public KORBaseUnknown {
  KORDeclareClass
 public:
  static KORFileMenuEndOpenDocDispatcher* Get();
  int Dispatch(const KORDocumentRef& document);

 private:
  KORFileMenuEndOpenDocDispatcher() = default;
};
