// Save stamps and property reads by document identifier.
#include "KORDocumentIntrospectionServices.h"

#include "KORDocumentFile.h"
#include "KORDocumentServices.h"

#include <charconv>

// Builds the property sets written with each save and reads properties back by document
// identifier, from the session when the document is there, else from its file. The save services
// take the stamps before serializing and record the same ones on the document once the write has
// succeeded. The time reader goes through the text reader and then parses what it got.
KORDocument::PropertySetMap KORDocumentIntrospectionServices::SaveStamps(const KORDocument& document, std::time_t now) {
  KORDocument::PropertySetMap stamps;
  stamps["KORSummaryInformation"].emplace_back(
      "LastSaveVersion", "<Version>" + std::to_string(KORHostVersion) + "</Version><Release>" +
                             std::to_string(KORHostRelease) + "</Release>");
  if (document.IsModified() || !document.IsSaved())
    stamps["Document"].emplace_back("LastSaveTimeDueToAnApplicationModification", std::to_string(now));
  return stamps;
}

HRESULT KORDocumentIntrospectionServices::GetPropertyByKey(const KORIDocId& id, const std::string& key,
                                                           std::string& value) {
  const auto dot = key.find('.');
  // A key needs text on both sides of its first dot: "A.B.C" gives set "A" and name "B.C", while
  // "A", ".A" and "A." are refused.
  if (id.IsEmpty() || dot == std::string::npos || dot == 0 || dot + 1 == key.size()) return E_INVALIDARG;
  KORDocumentRef document;
  if (FAILED(KORDocumentServices::GetDocumentInSession(id, document)) || !document) {
    // Not loaded: the file tells, read aside without entering the session.
    if (id.GetEnvironment() != "File" || !KORDocumentFile::Read(id.GetIdentifier(), document)) return E_FAIL;
  }
  return document->GetProperty(key.substr(0, dot), key.substr(dot + 1), value);
}

HRESULT KORDocumentIntrospectionServices::ReadOutsideSession(const std::string& path, KORDocumentRef& document) {
  document = nullptr;
  if (path.empty() || !KORDocumentFile::Read(path, document) || !document) {
    document = nullptr;
    return E_FAIL;
  }
  return S_OK;
}

HRESULT KORDocumentIntrospectionServices::GetPropertyByKeyAstime_t(const KORIDocId& id, const std::string& key,
                                                                   std::time_t& value) {
  std::string text;
  if (HRESULT hr = GetPropertyByKey(id, key, text); FAILED(hr)) return hr;
  long long seconds = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must be a number: "1700" passes, while "1700s", " 1700" and empty text fail and
  // leave value as it was.
  if (error != std::errc() || end != text.data() + text.size()) return E_FAIL;
  value = static_cast<std::time_t>(seconds);
  return S_OK;
}
