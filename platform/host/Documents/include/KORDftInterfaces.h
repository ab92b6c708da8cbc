// Drafting in the component model: a drawing document's services give its drawing, the drawing its
// sheets, a sheet its views (the first is the one it shows), a view its texts; texts carry an alias.
#pragma once

#include "KORIAlias.h"

#include <KORBaseUnknown.h>
#include <KORTie.h>

#include <WinHResult.h>

#include <string>

// Asked of a document's object; E_FAIL for a document that is no drawing.
class KORIDftDocumentServices : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetDrawing(KORBaseUnknown_var& drawing) = 0;
};
KORDeclareHandle(KORIDftDocumentServices);

class KORIDrawing : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual KORListValKORBaseUnknown_var GetSheets() = 0;
};
KORDeclareHandle(KORIDrawing);

class KORISheet : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual std::string GetName() = 0;
  virtual std::string GetFormatName() = 0;
  // The view the sheet shows (its first); E_FAIL for a sheet without views.
  virtual HRESULT GetView(KORBaseUnknown_var& view) = 0;
  virtual KORListValKORBaseUnknown_var GetViews() = 0;
};
KORDeclareHandle(KORISheet);

class KORIDftView : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual std::string GetName() = 0;
  virtual KORListValKORBaseUnknown_var GetTexts() = 0;
};
KORDeclareHandle(KORIDftView);

class KORIDrwText : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetString(std::string& value) = 0;
  virtual HRESULT SetString(const std::string& value) = 0;
  virtual HRESULT GetLinkedParameter(std::string& parameter) = 0;
  virtual HRESULT SetLinkedParameter(const std::string& parameter) = 0;
};
KORDeclareHandle(KORIDrwText);

// A text's drafting properties: Update asks for the drawing to be drawn again (the mode is kept for the
// callers that pass one; the host draws the same way whatever it is).
class KORIDrwProperties : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT Update(int mode) = 0;
};
KORDeclareHandle(KORIDrwProperties);

template <class Impl>
class TIEKORIDftDocumentServices : public KORTieBase<KORIDftDocumentServices, Impl> {
 public:
  using KORTieBase<KORIDftDocumentServices, Impl>::KORTieBase;
  HRESULT GetDrawing(KORBaseUnknown_var& drawing) override { return this->Target()->GetDrawing(drawing); }
};

template <class Impl>
class TIEKORIDrawing : public KORTieBase<KORIDrawing, Impl> {
 public:
  using KORTieBase<KORIDrawing, Impl>::KORTieBase;
  KORListValKORBaseUnknown_var GetSheets() override { return this->Target()->GetSheets(); }
};

template <class Impl>
class TIEKORISheet : public KORTieBase<KORISheet, Impl> {
 public:
  using KORTieBase<KORISheet, Impl>::KORTieBase;
  std::string GetName() override { return this->Target()->GetName(); }
  std::string GetFormatName() override { return this->Target()->GetFormatName(); }
  HRESULT GetView(KORBaseUnknown_var& view) override { return this->Target()->GetView(view); }
  KORListValKORBaseUnknown_var GetViews() override { return this->Target()->GetViews(); }
};

template <class Impl>
class TIEKORIDftView : public KORTieBase<KORIDftView, Impl> {
 public:
  using KORTieBase<KORIDftView, Impl>::KORTieBase;
  std::string GetName() override { return this->Target()->GetName(); }
  KORListValKORBaseUnknown_var GetTexts() override { return this->Target()->GetTexts(); }
};

template <class Impl>
class TIEKORIDrwText : public KORTieBase<KORIDrwText, Impl> {
 public:
  using KORTieBase<KORIDrwText, Impl>::KORTieBase;
  HRESULT GetString(std::string& v) override { return this->Target()->GetString(v); }
  HRESULT SetString(const std::string& v) override { return this->Target()->SetString(v); }
  HRESULT GetLinkedParameter(std::string& p) override { return this->Target()->GetLinkedParameter(p); }
  HRESULT SetLinkedParameter(const std::string& p) override { return this->Target()->SetLinkedParameter(p); }
};

template <class Impl>
class TIEKORIDrwProperties : public KORTieBase<KORIDrwProperties, Impl> {
 public:
  using KORTieBase<KORIDrwProperties, Impl>::KORTieBase;
  HRESULT Update(int mode) override { return this->Target()->Update(mode); }
};
