// Making a PDM installation with the default schema the integration needs; vantorel-admin and tests use it.
#pragma once

#include <string>

#include "KORPdmDatabase.h"
#include "KORPdmStatus.h"

// Class identifiers of the default schema.
namespace KORPdmDefaultClass {
inline constexpr int16_t Project = 10;
inline constexpr int16_t Document = 100;  // root of the document classes
inline constexpr int16_t Part = 101;
inline constexpr int16_t Product = 102;
inline constexpr int16_t Drawing = 103;
inline constexpr int16_t Exchange = 104;
inline constexpr int16_t FileType = 200;
inline constexpr int16_t DocumentsTree = 300;  // the link class of links between documents
inline constexpr int16_t ProjectLink = 301;
inline constexpr int16_t Instance = 310;  // satellites of document links, mechanism "RQX_KORVA_INS_DHL"
inline constexpr int16_t InstanceMechanism = 1;
inline constexpr int16_t Environment = 400;
inline constexpr int16_t Phase = 500;  // a look-up class
inline constexpr int16_t EnvironmentByName = 1;  // projection: an environment shown by its RQX_NAME
}  // namespace KORPdmDefaultClass

struct KORPdmInitOptions {
  std::string folder;
  std::string login = "admin";
  std::string password;            // of the user; needed
  // Of the database; none when empty (vantorel-admin's init), never the user's password.
  std::string connectionPassword;
  bool administrator = true;
  std::string databaseName = "VANTOREL";
  KORPdmHashStrength strength = KORPdmHashStrength::Interactive;
};

// Makes the installation in a folder that does not exist or is empty: the catalogue with one database of
// the default schema, its vault, "VNTREL32.INI" with the defaults, the work and temporary folders and the
// user. On failure nothing of it is left behind.
KORPdmStatus KORPdmInitInstallation(const KORPdmInitOptions& options);

// Copies the installation in `from` into `to` (a folder that does not exist or is empty), its "VNTREL32.INI"
// pointed at the copy's own work, temporary and script folders: the same installation as a fresh init would
// make, for as many fresh installations as a test run needs. On failure nothing of the copy is left behind.
KORPdmStatus KORPdmCopyInstallation(const std::string& from, const std::string& to);

// Defines the default schema in a new, empty database (classes, operations, link behaviours, the
// integration "KORVA" with its CAD file types and mapping definition, application tools, look-ups).
KORPdmStatus KORPdmDefineDefaultSchema(KORPdmDatabase& database);
