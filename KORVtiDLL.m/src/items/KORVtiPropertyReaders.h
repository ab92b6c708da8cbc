// The readers of one named property of a host document for the document items: product attributes of the
// root product ("CN_PART_NUMBER", "CN_MASS" ...), of a component's product, user properties and published
// knowledge parameters. A reader sets `found` once the name is its own; S_OK with found 0 means the name is
// not its own, a failure that it is but cannot be read (the item then drops the name).
#pragma once

#include <KORDocument.h>
#include <KORListVal.h>
#include <KORNameIndex.h>
#include <KORParmInterfaces.h>
#include <KORPrdInterfaces.h>
#include <KORUnicodeString.h>

#include <WinHResult.h>

#include <string_view>
#include <vector>

// The root product of a part or product document as the automation product; E_FAIL for any other document
// or a document without one.
HRESULT KORVtiGetRootProduct(const KORDocumentRef& document, KORVAProduct_var& product);

HRESULT KORVtiGetProductDocProperty(const KORDocumentRef& document, const KORUnicodeString& name,
                                    KORUnicodeString& value, int& found);
// The component item's reader: the text attributes, the source and the inertia of a component's product.
HRESULT KORVtiGetProductInstanceProperty(const KORIProduct_var& product, const KORUnicodeString& name,
                                         KORUnicodeString& value, int& found);
// A user property of the root product, matched by its name after the last "\".
HRESULT KORVtiGetProductDocUserProperty(const KORDocumentRef& document, const KORUnicodeString& name,
                                        KORUnicodeString& value, int& found);

// The user properties of a document's root product listed once and found by the name they are matched by,
// for a fill that asks for many names: each look-up then costs the properties of that name, not the list.
// The values are read at each look-up, so that a search answers what KORVtiGetProductDocUserProperty would.
class KORVtiUserPropertySearch {
 public:
  explicit KORVtiUserPropertySearch(KORDocumentRef document) : _document(std::move(document)) {}
  // As KORVtiGetProductDocUserProperty for that name; the list is read at the first call.
  HRESULT Find(const KORUnicodeString& name, KORUnicodeString& value, int& found);

 private:
  void Load();

  KORDocumentRef _document;
  bool _loaded = false;
  HRESULT _loadResult = S_OK;
  KORListValKORBaseUnknown_var _parameters;
  std::vector<KORUnicodeString> _shortNames;  // parallel to _parameters
  KORNameIndex _firstOfShortName;              // the first position (0-based) of each short name
  std::vector<std::size_t> _nextOfShortName;   // the next position of the same short name; npos after the last
};

// The publisher of the document's knowledge parameters: a part's or drawing's literals root, another
// document's first root. E_FAIL for no document or no publisher.
HRESULT KORVtiGetParmPublisher(const KORDocumentRef& document, KORIParmPublisher_var& publisher);
// The publisher's visible parameters and, parallel, the name each is matched by (empty for one that can
// never be matched, "Material" for the material parameter). Always S_OK.
HRESULT KORVtiGetVisibleParms(const KORIParmPublisher_var& publisher, KORListValKORBaseUnknown_var& parameters,
                              KORListValKORUnicodeString& names);
// The value of the parameter listed under the name, or under the name in grave accents.
HRESULT KORVtiGetCkeProperty(const KORListValKORBaseUnknown_var& parameters, const KORListValKORUnicodeString& names,
                             const KORUnicodeString& name, KORUnicodeString& value, int& found);
// The names of a list by their first position, for many look-ups in one list: built once, each look-up
// then costs one name.
KORNameIndex KORVtiIndexOfNames(const KORListValKORUnicodeString& names);
// The same look-up as above through the index of `names`.
HRESULT KORVtiGetCkeProperty(const KORListValKORBaseUnknown_var& parameters, const KORListValKORUnicodeString& names,
                             const KORNameIndex& index, const KORUnicodeString& name, KORUnicodeString& value,
                             int& found);

// The product attribute names and the host text each stands for, the source numbers and the short names
// user properties are matched by.
namespace KORVtiProductAttributes {
// The automation text name of one of the five text attributes ("CN_PART_NUMBER" -> "PartNumber"); null
// for any other name.
const char* TextOf(const KORUnicodeString& name);
// The catalogue key of a writable attribute's label ("KOREditorProduct._PartNumber"); null for others.
const char* LabelKeyOf(const KORUnicodeString& name);
// 1 made, 2 bought, 0 anything else; from the host's source text ("Made", "Bought", or the number).
int SourceNumberOfText(const std::string& text);
// The host's source text of a number: "Made", "Bought", "Unknown".
std::string HostSourceTextOf(int number);
bool IsInertiaName(const KORUnicodeString& name);
// The name a user property is matched by: what follows its last "\" (a name ending with "\" stays whole).
KORUnicodeString UserPropertyShortName(const std::string& name);
}  // namespace KORVtiProductAttributes
