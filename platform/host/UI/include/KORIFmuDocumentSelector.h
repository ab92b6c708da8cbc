// The File menu framework's plug-in interfaces: a document source of File > Open (selector), the modal
// chooser it makes (blocked-document chooser, with its options), and the document-environment face.
#pragma once

#include "KORDocEnvironment.h"
#include "KORDocId.h"
#include "KORTie.h"

#include <memory>
#include <string>
#include <vector>

// What the host tells a chooser and reads back from it.
class KORFmuDocChooserOptions {
 public:
  void SetReadOnly(bool readOnly) { _readOnly = readOnly; }
  bool GetReadOnly() const { return _readOnly; }
  void SetMultipleSelection(bool multiple) { _multiple = multiple; }
  bool GetMultipleSelection() const { return _multiple; }

 private:
  bool _readOnly = false;
  bool _multiple = true;
};

class KORIFmuBlockedDocChooser : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetDocIdCount(int& count) = 0;
  // Appends every identifier the last DisplayBlocked produced.
  virtual HRESULT GetDocIds(std::vector<KORIDocId>& ids) = 0;
  virtual HRESULT SetOptions(const KORFmuDocChooserOptions& options) = 0;
  virtual HRESULT GetOptions(KORFmuDocChooserOptions& options) = 0;
  // Parallel arrays of `count` filter texts and patterns.
  virtual HRESULT SetFilters(const std::vector<std::string>& texts, const std::vector<std::string>& patterns,
                             int count) = 0;
  virtual HRESULT SetFilterIndex(int index) = 0;
  virtual HRESULT GetActiveFilterIndex(int& index) = 0;
  virtual HRESULT SetTitle(const std::string& title) = 0;
  // Runs the chooser modally; `chosen` 1 when documents were chosen.
  virtual HRESULT DisplayBlocked(int& chosen) = 0;
};
KORDeclareHandle(KORIFmuBlockedDocChooser);

// The base a chooser derives from: keeps options and the active filter index, as choosers inherit them.
class KOREFmuBlockedDocChooser : public KORIFmuBlockedDocChooser {
 public:
  HRESULT SetOptions(const KORFmuDocChooserOptions& options) override {
    _options = options;
    return S_OK;
  }
  HRESULT GetOptions(KORFmuDocChooserOptions& options) override {
    options = _options;
    return S_OK;
  }
  HRESULT GetActiveFilterIndex(int& index) override {
    index = _activeFilter;
    return S_OK;
  }

 protected:
  KORFmuDocChooserOptions _options;
  int _activeFilter = 0;
};

class KORIFmuDocumentSelector : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetTitle(std::string& title) = 0;
  virtual HRESULT GetLongHelp(std::string& help) = 0;
  virtual HRESULT GetShortHelp(std::string& help) = 0;
  virtual HRESULT GetIconName(std::string& icon) = 0;
  // 0 not offered, 1 shown but not usable now, 2 usable.
  virtual HRESULT GetAvailability(int& availability) = 0;
  virtual HRESULT GetDocumentEnvironment(std::shared_ptr<KORDocEnvironment>& environment) = 0;
  virtual HRESULT CreateBlockedDocChooser(KORIFmuBlockedDocChooser_var& chooser) = 0;
};
KORDeclareHandle(KORIFmuDocumentSelector);

// Base of the selector data extensions.
class KOREFmuDocumentSelector : public KORIFmuDocumentSelector {};

// The document-environment face of a selector.
class KORIFmuDocEnv : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetEnvironmentName(std::string& name) = 0;
  virtual HRESULT GetDocumentTypes(std::vector<std::string>& types) = 0;
  virtual HRESULT IsTypeSupported(const std::string& type, int& supported) = 0;
  virtual HRESULT GetDefaultType(std::string& type) = 0;
};
KORDeclareHandle(KORIFmuDocEnv);

template <class Impl>
class TIEKORIFmuDocEnv : public KORTieBase<KORIFmuDocEnv, Impl> {
 public:
  using KORTieBase<KORIFmuDocEnv, Impl>::KORTieBase;
  HRESULT GetEnvironmentName(std::string& name) override { return this->Target()->GetEnvironmentName(name); }
  HRESULT GetDocumentTypes(std::vector<std::string>& types) override { return this->Target()->GetDocumentTypes(types); }
  HRESULT IsTypeSupported(const std::string& type, int& supported) override {
    return this->Target()->IsTypeSupported(type, supported);
  }
  HRESULT GetDefaultType(std::string& type) override { return this->Target()->GetDefaultType(type); }
};
