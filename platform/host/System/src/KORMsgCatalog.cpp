// Message catalogues: look-up with defaults and parameter replacement.
#include "KORMsgCatalog.h"

#include "KORCatalogFiles.h"

// Looks a key up in a catalogue's ".KORNLS" texts and fills numbered parameters into the text
// found, or into the default when the key is missing. Both go through ReplaceParameters, so a
// default may use the same "/p1" marks.
KORUnicodeString KORMsgCatalog::BuildMessage(const KORString& catalog, const KORString& key,
                                             const KORUnicodeString& defaultText,
                                             const KORListValKORUnicodeString& parameters) {
  const auto& messages = kor::detail::CatalogFile(catalog, ".KORNLS");
  const auto found = messages.find(key.Std());
  return ReplaceParameters(found == messages.end() ? defaultText : found->second, parameters);
}

bool KORMsgCatalog::HasMessage(const KORString& catalog, const KORString& key) {
  return kor::detail::CatalogFile(catalog, ".KORNLS").count(key.Std()) != 0;
}

KORUnicodeString KORMsgCatalog::ReplaceParameters(const KORUnicodeString& text,
                                                  const KORListValKORUnicodeString& parameters) {
  const std::u16string& s = text.Std();
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size()) {
    // "/p" and the longest run of digits after it name the parameter, so "/p12" is never "/p1" + "2".
    if (s[i] == u'/' && i + 2 < s.size() && s[i + 1] == u'p' && s[i + 2] >= u'0' && s[i + 2] <= u'9') {
      std::size_t j = i + 2;
      // The loop's bound of 100000 keeps a long run of digits from overflowing n.
      long long n = 0;
      while (j < s.size() && s[j] >= u'0' && s[j] <= u'9' && n < 100000) n = n * 10 + (s[j++] - u'0');
      // Parameters count from 1. "/p0", or "/p3" with two parameters, fails here and stays in the
      // text as written.
      if (n >= 1 && n <= parameters.Size()) {
        // Inserted text is not scanned again, so a "/p1" inside a parameter stays literal.
        out += parameters[static_cast<int>(n)].Std();
        i = j;
        continue;
      }
    }
    out += s[i++];
  }
  return KORUnicodeString(std::move(out));
}

void KORMsgCatalog::ResetCache() { kor::detail::ResetCatalogFiles(); }
