// The readers of one named property of a host document for the document items: product attributes of the
// root product ("CN_PART_NUMBER", "CN_MASS" ...), of a component's product, user properties and published
// knowledge parameters. A reader sets `found` once the name is its own; S_OK with found 0 means the name is
// not its own, a failure that it is but cannot be read (the item then drops the name).
#pragma once

#include <KORDocument.h>
#include <KORListVal.h>
#include <KORParmInterfaces.h>
#include <KORPrdInterfaces.h>
#include <KORUnicodeString.h>

#include <WinHResult.h>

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
