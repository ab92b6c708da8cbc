// The PDM's scripts: Lua files of the installation's script folder, registered by function name in the
// table RQX_SCRIPT_FILE, run for a CAD integration in a sandbox with the objects handed to them.
#pragma once

#include <string>

#include "KORPdmAutoObject.h"

// Runs the function of the script the table registers under its name: the file (a plain name in the folder
// "$Local\Directory Structure\ScriptDirectory") is run in a sandbox without io, os or any loading of other
// code, then its function is called with one table per row of `objects` (class_id, object_id and, for an
// object the PDM holds, file_name, revision and state). Each run is journaled as "VantorelScript", with what
// the script printed and what it answered. Nothing found (10) for a function the table does not register;
// failure (1) for a script that fails or runs too long.
KORPdmStatus KORPdmAutoInvokeScript(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& function,
                                    const KORPdmRecordList* objects);
// The session's database connection, through which an integration writes the PDM's plain tables.
KORComPtr<IDispatch> KORPdmMakeDatabaseConnection(const KORPdmAutoStateHandle& state, int32_t usid);
