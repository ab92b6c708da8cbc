// The interfaces through which the host asks a document's providers for the extras of its tree nodes: the
// overlay masks over a node's icon and the short help (tooltip) of a node, for part and product trees and for
// drafting trees. Modules add objects answering them to a document's providers list (KORIProviders).
#pragma once

#include <KORListVal.h>
#include <KORTie.h>
#include <KORUnicodeString.h>

#include <WinHResult.h>

#include <optional>
#include <vector>

// The size of an overlay mask in pixels, and how many masks of that size there are.
struct KORMaskSize {
  int width = 0;
  int height = 0;
  int count = 0;
  friend bool operator==(const KORMaskSize&, const KORMaskSize&) = default;
};

// Asked of the providers of a part or product document, for each node of its trees.
class KORIIconProvider : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // Appends the node's mask names to `masks` (the host may give none) and writes their size into the first
  // entry of `sizes`, adding that entry when the host gave an empty array.
  virtual HRESULT GetMask(KORBaseUnknown* node, KORListValKORUnicodeString* masks, std::vector<KORMaskSize>& sizes) = 0;
  // 1 when the host may keep what GetMask answered for the node until its document asks to be drawn again.
  virtual int IsMaskKeptUntilRedraw(KORBaseUnknown* node) = 0;
};
KORDeclareHandle(KORIIconProvider);

// Asked of the providers of a drawing document, for its drawing and sheet nodes.
class KORIDftVantorelProvider : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // Appends the node's mask name to `masks` and sets its size, making `size` when the host gave none.
  virtual HRESULT GetIconMask(KORBaseUnknown* node, KORListValKORUnicodeString* masks, std::optional<KORMaskSize>& size) = 0;
};
KORDeclareHandle(KORIDftVantorelProvider);

// Asked of the providers of a drawing document: `shortHelp` comes in as the host's text for the node and
// goes out as what the host shows.
class KORIDftShortHelpProvider : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual void GetShortHelp(const KORBaseUnknown_var& node, KORUnicodeString& shortHelp) = 0;
};
KORDeclareHandle(KORIDftShortHelpProvider);

// The same for the nodes of part and product trees.
class KORIPrdNodeShortHelpProvider : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual void GetShortHelp(const KORBaseUnknown_var& node, KORUnicodeString& shortHelp) = 0;
};
KORDeclareHandle(KORIPrdNodeShortHelpProvider);

template <class Impl>
class TIEKORIIconProvider : public KORTieBase<KORIIconProvider, Impl> {
 public:
  using KORTieBase<KORIIconProvider, Impl>::KORTieBase;
  HRESULT GetMask(KORBaseUnknown* node, KORListValKORUnicodeString* masks, std::vector<KORMaskSize>& sizes) override {
    return this->Target()->GetMask(node, masks, sizes);
  }
  int IsMaskKeptUntilRedraw(KORBaseUnknown* node) override { return this->Target()->IsMaskKeptUntilRedraw(node); }
};

template <class Impl>
class TIEKORIDftVantorelProvider : public KORTieBase<KORIDftVantorelProvider, Impl> {
 public:
  using KORTieBase<KORIDftVantorelProvider, Impl>::KORTieBase;
  HRESULT GetIconMask(KORBaseUnknown* node, KORListValKORUnicodeString* masks, std::optional<KORMaskSize>& size) override {
    return this->Target()->GetIconMask(node, masks, size);
  }
};

template <class Impl>
class TIEKORIDftShortHelpProvider : public KORTieBase<KORIDftShortHelpProvider, Impl> {
 public:
  using KORTieBase<KORIDftShortHelpProvider, Impl>::KORTieBase;
  void GetShortHelp(const KORBaseUnknown_var& node, KORUnicodeString& shortHelp) override {
    this->Target()->GetShortHelp(node, shortHelp);
  }
};

template <class Impl>
class TIEKORIPrdNodeShortHelpProvider : public KORTieBase<KORIPrdNodeShortHelpProvider, Impl> {
 public:
  using KORTieBase<KORIPrdNodeShortHelpProvider, Impl>::KORTieBase;
  void GetShortHelp(const KORBaseUnknown_var& node, KORUnicodeString& shortHelp) override {
    this->Target()->GetShortHelp(node, shortHelp);
  }
};
