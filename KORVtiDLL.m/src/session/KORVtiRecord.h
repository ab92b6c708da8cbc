// Capture and replay of the user's answers to the PDM's own dialogs, so that a session recorded by the
// host's record and replay engine replays without a user: blocks of named values in a record file.
#pragma once

#include "IVt.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "KORString.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

// 0 off, 1 capture, 2 replay.
using KORVtiRecordMode = int;
inline constexpr KORVtiRecordMode KORVtiRecordOff = 0;
inline constexpr KORVtiRecordMode KORVtiRecordCapture = 1;
inline constexpr KORVtiRecordMode KORVtiRecordReplay = 2;

// The mode of the session: off without the host's recorder or without ZEL_RECORD_MODE (read once).
KORVtiRecordMode KORVtiGetRecordMode();
// The name of the record file (VTQTR_RECORD_FILE_NAME, default "vantorel_rec.xml"), read once.
KORUnicodeString KORVtiGetRecordFilePath();

// ---- Capture. A block is started, given its values and ended; the handle names the open file between.
// Values are escaped as XML text, so any text round-trips; a text XML cannot hold (control characters)
// is refused, and so is a value named "Password": a record file is kept in clear, a password never goes
// into one. Replay still reads one from a file written by other means, and never traces it.
long StartSaveVtiState(const KORString& type, unsigned int& handle);
long AddDataToVtiState(const unsigned int& handle, const KORString& name, const int& value);
long AddDataToVtiState(const unsigned int& handle, const KORString& name, const long& value);
long AddDataToVtiState(const unsigned int& handle, const KORString& name, const KORUnicodeString& value);
long EndSaveVtiState(unsigned int handle);

// ---- Replay. The n-th block start of the process reads the n-th block of the file; values are read in
// the order they were written. A file in the original line format (values not escaped) reads too. Each fault is traced and written to the host's abnormal-end log. A failed
// start holds nothing open and leaves the handle 0.
HRESULT StartRestoreVtiState(const KORString& type, unsigned int& handle);
HRESULT GetDataFromVtiState(const unsigned int& handle, const KORString& name, int& value);
HRESULT GetDataFromVtiState(const unsigned int& handle, const KORString& name, long& value);
HRESULT GetDataFromVtiState(const unsigned int& handle, const KORString& name, KORUnicodeString& value);
HRESULT EndRestoreVtiState(unsigned int handle);

// Ends a started block (capture or replay) when it goes out of scope, on every path out.
class KORVtiRecordBlock {
 public:
  KORVtiRecordBlock(KORVtiRecordMode mode, const KORString& type);
  ~KORVtiRecordBlock();
  KORVtiRecordBlock(const KORVtiRecordBlock&) = delete;
  KORVtiRecordBlock& operator=(const KORVtiRecordBlock&) = delete;
  bool IsStarted() const { return _handle != 0; }
  const unsigned int& Handle() const { return _handle; }
  // Ends the block now and answers the status of the end.
  HRESULT End();

 private:
  KORVtiRecordMode _mode;
  unsigned int _handle = 0;
};

// ---- The blocks in use. Every capture call writes one block, also when nothing was chosen (a block
// without objects), so that the replay's n-th block start still meets the n-th call's block; replaying
// such a block leaves an object as it was and gives an empty collection.
void BuildRecordDataFromCIDOID(const KORUnicodeString& type, short& classId, long& objectId);
void BuildCIDOIDFromRecordData(const KORUnicodeString& type, short& classId, long& objectId);
// The user logged in to the session (never the password).
void BuildRecordDataFromConnectionData(IVtSession& session);
// The user of the "Connect" block, and its password only when the block holds one.
void BuildConnectionDataFromRecordData(KORUnicodeString& user, KORUnicodeString& password);
void BuildRecordDataFromVtObject(const KORUnicodeString& type, IVtObject& object);
void BuildVtObjectFromRecordData(const KORUnicodeString& type, IVtObject& object);
void BuildRecordDataFromVtObjects(const KORUnicodeString& type, IVtObjects& objects);
void BuildVtObjectsFromRecordData(const KORUnicodeString& type, IVtObjects& objects);

// The "File Name" and "Revision" of a PDM object, as the PDM holds them, into an open capture block.
long WriteVtObjectDataInXML(IVtObject& object, unsigned int handle);
// The connected session's CAD-integration object, object store and session.
HRESULT GetVtComponents(IVtCADInterface& cadInterface, IVtObjectStore& objectStore, IVtSession& session);
// The PDM documents of those file names and revisions (parallel lists), one each: S_OK; E_FAIL when one is
// missing or cannot be told apart from another, 1 when no record list can be bound.
HRESULT RunQuery(const KORListValKORUnicodeString& fileNames, const KORListValKORUnicodeString& revisions,
                 KORRawCollint& classIds, KORRawCollint& objectIds, IVtObjectStore& objectStore);
// Keeps, of several objects sharing a file name and revision, the one that is no child of a revision of
// the others: S_OK; E_FAIL when none or several are left, 1 when a class cannot be read.
HRESULT CleanQueryRecordList(IVtRecordList& result, IVtObjectStore& objectStore);

// For tests, which run many processes' worth of cases in one: counters to 0, open blocks closed, the
// mode and the file name read again.
void KORVtiResetRecordState();
