// The drafting content in the component model: one small object per drawing, sheet, view and text, each
// forwarding to its entity and answering E_FAIL (or nothing) once that entity has gone.
#pragma once

#include "KORDftInterfaces.h"
#include "KORDrawing.h"

#include <KORBaseUnknown.h>

class KORDrawingObject : public KORBaseUnknown {
  KORDeclareClass
 public:
  KORListValKORBaseUnknown_var GetSheets();
  // The drawing's document; null once it has gone.
  KORDocumentRef GetDocument() const { return _document.lock(); }

 private:
  friend class KORDrawing;
  KORDrawingObject() = default;
  std::weak_ptr<KORDocument> _document;
};

class KORSheetObject : public KORBaseUnknown {
  KORDeclareClass
 public:
  std::string GetName();
  std::string GetFormatName();
  HRESULT GetView(KORBaseUnknown_var& view);
  KORListValKORBaseUnknown_var GetViews();
  // KORIDBProperty: the sheet's PDM properties are its document's.
  const char* GetModificationEvent() { return "KORDBPropertyModificationNotification"; }
  HRESULT SignalModification();
  // The sheet this object stands for; null once it has gone.
  std::shared_ptr<KORDrawingSheet> GetSheet() const { return _sheet.lock(); }

 private:
  friend class KORDrawingSheet;
  KORSheetObject() = default;
  std::weak_ptr<KORDrawingSheet> _sheet;
};

class KORViewObject : public KORBaseUnknown {
  KORDeclareClass
 public:
  std::string GetName();
  KORListValKORBaseUnknown_var GetTexts();
  // The view this object stands for; null once it has gone.
  std::shared_ptr<KORDrawingView> GetView() const { return _view.lock(); }

 private:
  friend class KORDrawingView;
  KORViewObject() = default;
  std::weak_ptr<KORDrawingView> _view;
};

class KORTextObject : public KORBaseUnknown {
  KORDeclareClass
 public:
  HRESULT GetString(std::string& value);
  HRESULT SetString(const std::string& value);
  HRESULT GetLinkedParameter(std::string& parameter);
  HRESULT SetLinkedParameter(const std::string& parameter);
  HRESULT GetAlias(std::string& alias);
  HRESULT SetAlias(const std::string& alias);
  HRESULT Update(int mode);
  KORDrawingTextRef GetText() const { return _text.lock(); }

 private:
  friend class KORDrawingText;
  KORTextObject() = default;
  std::weak_ptr<KORDrawingText> _text;
};
