// Identity, state and files of a PDM object, and its links with their instance satellites.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "KORPdmStates.h"


// The VAULT_OBJECT_ID of the files a database keeps in its own vault folder.
inline constexpr int32_t KORPdmLocalVaultId = 1;

// "UNDER_OPERATION" of the latest revision of a family; older revisions hold 0.
inline constexpr int32_t KORPdmLatestRevisionMark = 0x8001;

struct KORPdmObjectRef {
  int16_t classId = 0;
  int32_t objectId = 0;
  bool operator==(const KORPdmObjectRef&) const = default;
};

struct KORPdmObjectInfo {
  KORPdmObjectRef ref;
  int32_t familyId = 0;    // the first revision's object id, shared by every revision
  int32_t previousId = 0;  // the revision this one was made from by a new release, 0 for the first
  std::string revision;
  int32_t revisionStg = 0;  // 1 for the latest revision of the family
  int32_t underOperation = 0;
  int16_t state = KORPdmState::New;
  // Where the file lies in the work folder while new or checked out (0, 2); once in the vault (1, 3, 4) the
  // vault's folder that keeps it, the work folder being cadRefDirectory.
  std::string directory;
  std::string fileName;
  std::string cadRefFileName;
  std::string cadRefDirectory;
  std::string vaultFile;  // path of the vault copy, empty until the first check in
  int32_t fileVersion = 0;  // RQX_FILE_VERSION: how many times the file was checked in
  std::string checkedOutBy;
  int64_t checkedOutAt = 0;  // seconds since the epoch
  std::string modifiedBy;    // USER_ID_MOD: the login of the last user whose operation or save wrote the record

  bool IsLatest() const { return revisionStg == 1; }
  bool InVault() const {
    return state == KORPdmState::CheckedIn || state == KORPdmState::Released || state == KORPdmState::Obsolete;
  }
  // The folder the user works in: DIRECTORY while new or checked out, CAD_REF_DIRECTORY once in the vault.
  std::string LocalFolder() const;
  // The file where it lies in the work folder (LocalFolder joined with CAD_REF_FILE_NAME).
  std::string WorkPath() const;
  // The object as its user knows it, for messages: its file name and revision ("Pin.KORPart revision A"), or
  // "object N" when it keeps no file.
  std::string Named() const;
};

// A note on an object: its kind (KORPdmNoteKind), its text, who wrote it and when.
struct KORPdmNote {
  int32_t id = 0;
  int16_t kind = 0;
  std::string text;
  std::string author;  // the login of the user who added it
  int64_t date = 0;    // seconds since the epoch
};

// Position of an instance: the 3x3 matrix by rows (RQX_A11 .. RQX_A33), then the translation (RQX_U1 .. U3).
struct KORPdmInstance {
  int32_t id = 0;
  std::string name;
  std::array<double, 12> position{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};

// An object or look-up value a reference attribute can point to, with the text it is shown by.
struct KORPdmClassReference {
  int32_t id = 0;
  std::string displayName;
};

struct KORPdmLinkSpec {
  KORPdmObjectRef child;
  std::string behavior;
  int32_t quantity = 1;
  std::vector<KORPdmInstance> instances;
};

struct KORPdmLink {
  int32_t id = 0;
  int16_t linkClassId = 0;  // the link class of the behaviour (such as "Documents Tree")
  KORPdmObjectRef parent;
  KORPdmObjectRef child;
  std::string behavior;
  int32_t quantity = 1;
  std::vector<KORPdmInstance> instances;
};
