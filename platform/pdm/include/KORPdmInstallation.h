// A PDM installation folder: the catalogue of its databases, the configuration file, database files and vaults.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KORPdmDatabase.h"
#include "KORPdmStatus.h"

struct KORPdmCatalogueEntry {
  std::string name;
  std::string alias;
  std::string replicaIdentifier;
  std::string version;
  std::string originalVersion;
  std::string file;   // relative to the installation folder
  std::string vault;  // relative to the installation folder
};

class KORPdmInstallation {
 public:
  static constexpr const char* CatalogueName = "VNTRELDB.CAT";

  // Makes the folder with an empty catalogue; refused when a catalogue is there already.
  static KORPdmStatus Create(const std::string& folder, KORPdmInstallation& out);
  static KORPdmStatus Open(const std::string& folder, KORPdmInstallation& out);

  const std::string& Folder() const { return _folder; }
  std::string ConfigPath() const;
  // Every catalogued database, connectable or not.
  const std::vector<KORPdmCatalogueEntry>& Databases() const { return _entries; }
  const KORPdmCatalogueEntry* FindByAlias(std::string_view alias) const;
  const KORPdmCatalogueEntry* FindByName(std::string_view name) const;
  const KORPdmCatalogueEntry* FindByReplicaIdentifier(std::string_view replica) const;

  // Catalogues a database; its connection password is kept as a salted hash, never as text. With an empty one
  // the database has no connection secret: any connection is let through, and the files' modes guard it.
  KORPdmStatus AddDatabase(const KORPdmCatalogueEntry& entry, std::string_view connectionPassword,
                           KORPdmHashStrength strength = KORPdmHashStrength::Interactive);
  // The database's connection password, checked without telling how close a wrong one was; a database with no
  // secret takes any.
  KORPdmStatus CheckConnectionPassword(const KORPdmCatalogueEntry& entry, std::string_view password) const;
  std::string FilePath(const KORPdmCatalogueEntry& entry) const;
  std::string VaultPath(const KORPdmCatalogueEntry& entry) const;
  // Connects to the catalogued database; an entry whose file is missing or is not of this schema fails
  // with a message that names the database and the file.
  KORPdmStatus Connect(const KORPdmCatalogueEntry& entry, std::unique_ptr<KORPdmDatabase>& out) const;

 private:
  KORPdmStatus Load();
  std::string _folder;
  std::vector<KORPdmCatalogueEntry> _entries;
};
