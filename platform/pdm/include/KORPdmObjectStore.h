// The object store of a logged-in user: objects and their attributes, revisions, look-up, links, deletion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KORPdmDatabase.h"
#include "KORPdmFaults.h"
#include "KORPdmObject.h"
#include "KORPdmRecordList.h"

// Every call is one transaction: a refusal or failure changes nothing. Operations enter the fault
// injector under their automation name ("CreateObject", "Retrieve", "Update", "FindObject", ...).
// An attribute value the PDM left out of a save, and why.
struct KORPdmRefusedValue {
  std::string attribute;
  std::string reason;
};

class KORPdmObjectStore {
 public:
  KORPdmObjectStore(KORPdmDatabase& database, KORPdmUser user, const KORPdmFaults& faults);

  // Each write needs the user's right: SAVE to make an object, EDIT to write attributes or notes, EDIT or
  // SAVE to write links, DELETE to delete.
  // A new object in state 0 with its first revision. For a document class FILE_NAME is needed; a path
  // is split into DIRECTORY and the file name, the file stays where it lies. Unknown class: -32767.
  KORPdmStatus CreateObject(int16_t classId, const KORPdmRecord& attributes, KORPdmObjectRef& out);
  KORPdmStatus RetrieveObject(KORPdmObjectRef ref, KORPdmObjectInfo& out) const;
  // The named attributes (all of the class when none are named) as one record.
  KORPdmStatus GetAttributes(KORPdmObjectRef ref, const std::vector<std::string>& names, KORPdmRecord& out) const;
  // Writes attributes under the rules of the object's file: allowed on a new object and on one checked out to
  // the user (or, for an administrator, to anyone); refused for the PDM's own attributes, for released or
  // obsolete objects, and for checked-in ones but for the integration's bookkeeping, no value of the
  // document (RQX_COMPONENT_NAME, the name it is found by; RQX_CAD_DIRTYFLAG and RQX_CAD_TIMESTAMP, the times of
  // its local file).
  KORPdmStatus SetAttributes(KORPdmObjectRef ref, const KORPdmRecord& values);

  // Looks up the latest revision of the document of row 0 (FILE_NAME, RQX_COMPONENT_NAME, and when given
  // INTEGRATION_BEHAVIOR and FILE_TYPE) and writes its REVISION_STG, UNDER_OPERATION and STATE into that
  // row. Nothing found: status 10.
  KORPdmStatus FindObject(KORPdmRecordList& list, KORPdmObjectRef& out) const;

  // The CAD integration's save of the document row 0 names: an object the PDM holds gets the row's values of
  // the attributes its class has and the PDM does not keep itself (other columns, such as VRCAD_CONFIG_CHANGE,
  // instruct the save and are not stored), under the same rules as SetAttributes; a document the PDM does not
  // hold becomes a new object of the class its FILE_TYPE's CAD file type manages. Row 0 then holds the
  // object's OBJECT_ID, CLASS_ID, STATE and CLASS_NAME, and as FILE_NAME the full path it keeps the file at.
  // A value its attribute cannot hold (not of its type, a text longer than its column) refuses the whole
  // save; given `refused`, such a value is left out instead, listed there with why, and the others stored.
  // The columns that name the document are never left out: a bad one refuses the save.
  KORPdmStatus SaveDocument(KORPdmRecordList& list, KORPdmObjectRef& out,
                            std::vector<KORPdmRefusedValue>* refused = nullptr);

  // Revisions of the object's family, oldest first, and the latest of them.
  KORPdmStatus AllRevisions(KORPdmObjectRef ref, std::vector<KORPdmObjectRef>& out) const;
  KORPdmStatus LastRevision(KORPdmObjectRef ref, KORPdmObjectRef& out) const;
  // The latest revisions of the other documents kept in the same file (sheets, components of a document).
  KORPdmStatus CommonFileObjects(KORPdmObjectRef ref, std::vector<KORPdmObjectRef>& out) const;
  // Which object's file, in which version (RQX_FILE_VERSION), the PDM last put at that local path by a
  // check in, check out, new release, undo check out or copy; not found (3) for a path it never wrote.
  KORPdmStatus LocalFile(const std::string& path, KORPdmObjectRef& ref, int32_t& version) const;
  // Records that the file at that path is the object's file in its current version, as the client's catalogue
  // does for a file it was given; refused for an object it does not hold.
  KORPdmStatus RecordLocalFile(const std::string& path, KORPdmObjectRef ref);
  // What a reference to the class may point to: for a look-up class its values, for a class of objects the
  // latest revisions of its objects (and those of the classes below it), shown by the projection's
  // attribute (by RQX_ID when the projection is 0).
  KORPdmStatus ClassReferenceList(int16_t classId, int16_t projectionId, std::vector<KORPdmClassReference>& out) const;
  // The one of that identifier; nothing found (10) for KORPdmNoReference or an identifier that is not there.
  KORPdmStatus ClassReference(int16_t classId, int32_t id, int16_t projectionId, KORPdmClassReference& out) const;
  // Every object, in creation order (administration listing).
  KORPdmStatus ListObjects(std::vector<KORPdmObjectInfo>& out) const;

  // Removes the object with its links; refused for released objects, revisions others were made from,
  // and, when asked to check links, objects that other objects link to.
  KORPdmStatus DeleteObject(KORPdmObjectRef ref, bool checkLinks);

  // Notes on an object. Adding one needs the right to modify the object (EDIT), in whatever state it is: a
  // released revision is given the note of its release. The text may not be empty. The author is the user
  // and the date now; the notes go with the object when it is deleted.
  KORPdmStatus AddNote(KORPdmObjectRef ref, int16_t kind, std::string_view text, KORPdmNote& out);
  // The object's notes, in the order they were added.
  KORPdmStatus Notes(KORPdmObjectRef ref, std::vector<KORPdmNote>& out) const;

  // Appends the rows to a plain table of the database (such as RQX_SCRIPT_FILE), all or none; the PDM's own
  // tables and the class tables (whose rows are objects) are refused, as are columns the table lacks.
  KORPdmStatus InsertIntoTable(std::string_view table, const KORPdmRecordList& rows);

  KORPdmStatus CreateLink(KORPdmObjectRef parent, const KORPdmLinkSpec& link, int32_t& linkId);
  KORPdmStatus UpdateLink(int32_t linkId, int32_t quantity, const std::vector<KORPdmInstance>& instances);
  KORPdmStatus DeleteLink(int32_t linkId);
  // Replaces the parent's links of these behaviours by the given ones, all at once; a link given as it
  // stands (same child, behaviour, quantity and instances) is kept untouched. Enters the fault injector as
  // `operation`.
  KORPdmStatus ReplaceLinks(KORPdmObjectRef parent, const std::vector<std::string>& behaviors,
                            const std::vector<KORPdmLinkSpec>& links, std::string_view operation = "UpdateLinks");
  // The parent's links, only those of the given behaviours when some are given.
  KORPdmStatus GetLinks(KORPdmObjectRef parent, const std::vector<std::string>& behaviors, std::vector<KORPdmLink>& out) const;
  KORPdmStatus GetParents(KORPdmObjectRef child, std::vector<KORPdmLink>& out) const;
  // The link of that identifier with its instance records; nothing found (10) when there is none. Enters
  // the fault injector as "RetrieveSatelliteObjects".
  KORPdmStatus GetLink(int32_t linkId, KORPdmLink& out) const;

 private:
  // Refused unless the user has the right to `operation` (or to `otherwise`, when given).
  KORPdmStatus NeedRight(std::string_view operation, std::string_view otherwise = {}) const;
  KORPdmStatus CheckModifiable(const KORPdmObjectInfo& info) const;
  KORPdmStatus InsertLink(KORPdmObjectRef parent, const KORPdmLinkSpec& link, int32_t& linkId);
  void ReadLinks(const char* where, int32_t objectId, const std::vector<std::string>& behaviors,
                 std::vector<KORPdmLink>& out) const;
  KORPdmDatabase& _database;
  KORPdmUser _user;
  const KORPdmFaults& _faults;
};
