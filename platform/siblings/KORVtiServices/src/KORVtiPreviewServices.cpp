// Preview files beside their documents, written through a temporary file so a failed write loses nothing.
#include "KORVtiPreviewServices.h"

#include "KORVtiTraces.h"

#include <KORDocumentIntrospectionServices.h>
#include <KORDocumentServices.h>
#include <KORDrawing.h>
#include <KORProduct.h>

#include <filesystem>
#include <fstream>

// Writes small text previews next to documents and tells whether they are still current.
// GetPreviewPath gives the one naming rule that both the writing and the date check use.
// CreateFilePreview finds or reads a document and hands it to CreateDocumentPreview.
// KORVtiIsPreviewTSDirty asks IsPreviewUpToDate for each extension, and the check before save uses
// its answer to add items to the save list.
HRESULT KORVtiPreviewServices::GetPreviewPath(const KORDocument* document, const KORUnicodeString& format,
                                              KORUnicodeString& path) {
  path = KORUnicodeString();
  if (!document || document->GetPhysicalPath().empty() || format.IsEmpty()) return E_FAIL;
  const std::string extension = format.ToUTF8();
  // A separator in the format could lead the file into another folder, so such a format is refused
  // with its own code.
  if (extension.find('/') != std::string::npos || extension.find('\\') != std::string::npos) return E_INVALIDARG;
  // The extension is added to the full name, not put in place of the old one: /work/a.part with
  // format txt gives /work/a.part.txt. Documents that differ only in extension thus keep separate
  // previews.
  path = KORUnicodeString::FromUTF8(document->GetPhysicalPath() + "." + extension);
  return S_OK;
}

HRESULT KORVtiPreviewServices::CreateDocumentPreview(const KORDocument* document, const KORUnicodeString& format) {
  KORUnicodeString path;
  if (HRESULT hr = GetPreviewPath(document, format, path); FAILED(hr)) return hr;
  const std::string target = path.ToUTF8();
  // In the same folder as the target, so that the rename stays within one file system.
  const std::string temporary = target + ".tmp";
  {
    // The inner block closes the stream before the rename, which on some platforms fails for an
    // open file.
    std::ofstream out(temporary, std::ios::trunc);
    if (!out) return E_FAIL;
    out << "preview " << format.ToUTF8() << "\n";
    out << "document " << document->GetDisplayName() << " " << document->GetType() << " " << document->GetUUID() << "\n";
    if (const KORProduct* product = document->GetRootProduct()) {
      out << "part number " << product->Texts().partNumber << "\n";
      for (const auto& instance : product->GetChildren()) out << "component " << instance->GetInstanceName() << "\n";
    }
    if (const KORDrawing* drawing = document->GetDrawing())
      for (const auto& sheet : drawing->GetSheets()) out << "sheet " << sheet->GetName() << "\n";
    // Flushing brings out write errors, such as a full disk, while the old preview is still in
    // place.
    if (!out.flush()) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return E_FAIL;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    GetTraceVti().Write(2, ("preview not written: " + target).c_str());
    // Reuses ec and ignores the outcome: the failure to report is that of the rename.
    std::filesystem::remove(temporary, ec);
    return E_FAIL;
  }
  return S_OK;
}

// A document in session is preferred, so the preview shows its state in memory, unsaved changes
// included; otherwise the file is read outside the session.
HRESULT KORVtiPreviewServices::CreateFilePreview(const KORUnicodeString& path, const KORUnicodeString& format) {
  KORDocumentRef document;
  if (FAILED(KORDocumentServices::GetDocumentInSession(path.ToUTF8(), document)) || !document) {
    if (FAILED(KORDocumentIntrospectionServices::ReadOutsideSession(path.ToUTF8(), document))) return E_FAIL;
  }
  return CreateDocumentPreview(document.get(), format);
}

// Equal times count as up to date. A missing preview, a missing document file or a document
// without a path gives 0, so doubt leads to a new preview.
int KORVtiPreviewServices::IsPreviewUpToDate(const KORDocument* document, const KORUnicodeString& format) {
  KORUnicodeString path;
  if (FAILED(GetPreviewPath(document, format, path))) return 0;
  std::error_code ec1, ec2;
  const auto preview = std::filesystem::last_write_time(path.ToUTF8(), ec1);
  const auto file = std::filesystem::last_write_time(document->GetPhysicalPath(), ec2);
  return !ec1 && !ec2 && preview >= file ? 1 : 0;
}

// One outdated preview is enough for 1. An empty extension list gives 0 because there is nothing
// to be outdated.
int KORVtiIsPreviewTSDirty(const KORDocument* document, const KORListValKORUnicodeString& extensions) {
  for (const KORUnicodeString& extension : extensions)
    if (!KORVtiPreviewServices::IsPreviewUpToDate(document, extension)) return 1;
  return 0;
}

namespace {
// Compares identities, since two interface pointers to one object may differ in address.
bool Holds(const KORListValKORBaseUnknown_var& list, const KORBaseUnknown* object) {
  for (const KORBaseUnknown_var& entry : list)
    if (entry && entry->GetIdentity() == object->GetIdentity()) return true;
  return false;
}
}  // namespace

// The caller passes the same checked list through a whole save: a document met again returns S_OK
// at once, without reading file times again. An item already due for saving is not added twice.
// S_OK says only that the check was made; the finding is in itemsToSave.
HRESULT KORVtiCheckPreviewTSDirtyBeforeSave(const KORDocumentRef& document, const KORListValKORUnicodeString& extensions,
                                            KORListValKORBaseUnknown_var& itemsToSave,
                                            KORListValKORBaseUnknown_var& checked) {
  KORBaseUnknown* item = document ? document->GetObject() : nullptr;
  if (!item) return E_FAIL;
  if (Holds(checked, item)) return S_OK;
  checked.Append(KORBaseUnknown_var(item));
  if (KORVtiIsPreviewTSDirty(document.get(), extensions) && !Holds(itemsToSave, item))
    itemsToSave.Append(KORBaseUnknown_var(item));
  return S_OK;
}
