// KORAutomationDrawing: the drafting content of a drawing document for scripts: sheets and their formats,
// views and the documents they show, texts with their strings, aliases and links to parameters.
#pragma once

#include "KORBaseObject.h"
#include "KORDocument.h"

class KORAutomationDrawing : public KORBaseObject {
  KORDeclareClass
 public:
  // The drawing of the document, with a reference for the caller; fails for documents that are no drawing.
  static KORComPtr<IDispatch> For(const KORDocumentRef& document, KORVABase* parent);

 private:
  KORAutomationDrawing(KORDocumentRef document, KORVABase* parent);
  KORDrawing& Drawing() const;
  KORDrawingSheetRef Sheet(const KORDispatchArgs& args) const;
  KORDrawingViewRef View(const KORDispatchArgs& args) const;
  KORDrawingTextRef Text(const KORDispatchArgs& args) const;

  KORDocumentRef _document;
};
