// KORVtiCOOTFlyManager: check out on the fly. A checked-in or released document modified by the user is
// noted at once; when the host is next idle, one question proposes to check out (or give a new release to)
// every document noted meanwhile.
#pragma once

#include <KORDocument.h>
#include <KORListVal.h>
#include <KORUnicodeString.h>

#include "KORVtiStatic.h"

#include <vector>

// The paths of the documents waiting for check out on the fly, in order of first modification; built by the
// library's registration pass.
extern KORVtiStatic<KORListValKORUnicodeString> KORVtiCOOTFlyPendingPaths;

class KORVtiCOOTFlyManager {
 public:
  // Notes the document's path for the next proposal (once however often it is added) and schedules the
  // proposal when none is. S_OK also when nothing is noted (auto check out off, not connected); E_FAIL for
  // no document, a document under the PDM's temporary folder, or an option that cannot be read.
  static HRESULT AddDoc(const KORDocumentRef& document);
  // A copy of the paths noted, in order of first modification.
  static HRESULT GetPendingDocs(KORListValKORUnicodeString& paths);
  // The idle callback: ends the scheduling, then proposes what is pending.
  static HRESULT ProcessPendingDocs();
  static void SubscribeEmptyCmd();
  // The documents of those paths still in session, checked in or released.
  static HRESULT GetDocumentsInSession(const KORListValKORUnicodeString& paths, std::vector<KORDocumentRef>& documents);
  // Splits the documents into those to check out and those to give a new release (handles on the documents'
  // items), and builds the question that proposes them.
  static HRESULT SortDocuments(const std::vector<KORDocumentRef>& documents, KORListValKORBaseUnknown_var& checkOut,
                               KORListValKORBaseUnknown_var& newRelease, KORUnicodeString& message);
  static void BuildMessage(const KORListValKORUnicodeString& modifiedReleased,
                           const KORListValKORUnicodeString& modifiedCheckedIn,
                           const KORListValKORUnicodeString& mappingReleased,
                           const KORListValKORUnicodeString& mappingCheckedIn,
                           const KORListValKORUnicodeString& componentReleased,
                           const KORListValKORUnicodeString& componentCheckedIn, KORUnicodeString& message);
  // Takes the pending paths (the list is empty again before the question is shown) and proposes them.
  static HRESULT Process();

  // The most names the question lists.
  static constexpr int kMaxListedNames = 10;

  // Forgets the pending paths and drops a scheduled proposal, as a new process would start.
  static void Reset();
};
