// Drafting content of a drawing document: sheets with their format, views showing documents, and texts
// whose string may come from an alias or a link to a parameter.
#pragma once

#include "KORParameter.h"

#include <KORBaseUnknown.h>
#include <KORNameIndex.h>

#include <WinHResult.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KORDocument;
using KORDocumentRef = std::shared_ptr<KORDocument>;

class KORDrawingText {
 public:
  const std::string& GetName() const { return _name; }
  const std::string& GetString() const { return _string; }
  const std::string& GetAlias() const { return _alias; }
  // Name of the parameter the text shows ("" when the text is free).
  const std::string& GetLinkedParameter() const { return _link; }
  // What the text shows: the value of its linked parameter among these (the drawing's), else its string.
  std::string GetDisplayedString(const KORParameterList& parameters) const;
  // E_INVALIDARG, changing nothing, for a text a document cannot hold (KORDocCanHold); S_FALSE when unchanged.
  HRESULT SetString(std::string value);
  HRESULT SetAlias(std::string alias);
  HRESULT SetLinkedParameter(std::string parameter);
  // The text in the component model (KORIDrwText, KORIAlias, KORIDrwProperties), made on first call.
  KORBaseUnknown* GetObject();
  KORDocumentRef GetDocument() const { return _owner.lock(); }

 private:
  friend class KORDrawingView;
  friend class KORDocumentFile;
  std::weak_ptr<KORDocument> _owner;
  std::weak_ptr<KORDrawingText> _self;
  KORVar<KORBaseUnknown> _object;
  std::string _name;
  std::string _string;
  std::string _alias;
  std::string _link;
  std::function<void()> _onChange;
};
using KORDrawingTextRef = std::shared_ptr<KORDrawingText>;

class KORDrawingView {
 public:
  const std::string& GetName() const { return _name; }
  // The document the view shows, when loaded; its path in any case.
  KORDocumentRef GetViewedDocument() const { return _viewed.lock(); }
  const std::string& GetViewedPath() const { return _viewedPath; }
  void SetViewedDocument(const KORDocumentRef& document);
  const std::vector<KORDrawingTextRef>& GetTexts() const { return _texts; }
  KORDrawingTextRef FindText(std::string_view name) const;
  // E_INVALIDARG for an empty or used name, or a name or string a document cannot hold.
  HRESULT AddText(std::string name, std::string string, KORDrawingTextRef& out);
  HRESULT RemoveText(std::string_view name);
  // The view in the component model (KORIDftView), made on first call.
  KORBaseUnknown* GetObject();
  // The drawing document the view is in.
  KORDocumentRef GetDocument() const { return _owner.lock(); }

 private:
  friend class KORDrawingSheet;
  friend class KORDocumentFile;
  friend class KORDrawing;
  std::weak_ptr<KORDocument> _owner;
  std::weak_ptr<KORDrawingView> _self;
  KORVar<KORBaseUnknown> _object;
  std::string _name;
  std::weak_ptr<KORDocument> _viewed;
  std::string _viewedPath;
  std::vector<KORDrawingTextRef> _texts;
  // Texts by name: views of many texts (title blocks, tables) are filled in linear time.
  KORNameIndex _textsByName;
  std::function<void()> _onChange;
};
using KORDrawingViewRef = std::shared_ptr<KORDrawingView>;

class KORDrawingSheet {
 public:
  const std::string& GetName() const { return _name; }
  const std::string& GetFormatName() const { return _format; }
  HRESULT SetFormatName(std::string format);
  const std::vector<KORDrawingViewRef>& GetViews() const { return _views; }
  KORDrawingViewRef FindView(std::string_view name) const;
  HRESULT AddView(std::string name, KORDrawingViewRef& out);
  HRESULT RemoveView(std::string_view name);
  // The sheet in the component model (KORISheet, KORIDBProperty), made on first call.
  KORBaseUnknown* GetObject();
  KORDocumentRef GetDocument() const { return _owner.lock(); }

 private:
  friend class KORDrawing;
  friend class KORDocumentFile;
  std::weak_ptr<KORDocument> _owner;
  std::weak_ptr<KORDrawingSheet> _self;
  KORVar<KORBaseUnknown> _object;
  std::string _name;
  std::string _format;
  std::vector<KORDrawingViewRef> _views;
  std::function<void()> _onChange;
};
using KORDrawingSheetRef = std::shared_ptr<KORDrawingSheet>;

class KORDrawing {
 public:
  explicit KORDrawing(std::function<void()> onChange = {}) : _onChange(std::move(onChange)) {}
  const std::vector<KORDrawingSheetRef>& GetSheets() const { return _sheets; }
  KORDrawingSheetRef FindSheet(std::string_view name) const;
  HRESULT AddSheet(std::string name, KORDrawingSheetRef& out);
  HRESULT RemoveSheet(std::string_view name);
  // Every text of every view, sheet by sheet.
  std::vector<KORDrawingTextRef> AllTexts() const;
  // Binds each unresolved view to the document the look-up gives for its path, if any.
  void Resolve(const std::function<KORDocumentRef(const std::string&)>& lookup);
  // Unresolved views whose path is an old path of `moves` take its new one.
  void RelinkPaths(const std::map<std::string, std::string>& moves);
  void Unbind(const KORDocument* document);
  void SetOwner(const std::weak_ptr<KORDocument>& owner) { _owner = owner; }
  // The drawing in the component model (KORIDrawing), made on first call.
  KORBaseUnknown* GetObject();

 private:
  friend class KORDocumentFile;
  std::weak_ptr<KORDocument> _owner;
  KORVar<KORBaseUnknown> _object;
  std::vector<KORDrawingSheetRef> _sheets;
  std::function<void()> _onChange;
};
