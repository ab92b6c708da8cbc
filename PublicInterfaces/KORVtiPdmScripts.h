// The PDM's scripts from the CAD session: the scripts of the PDM's script folder, the PDM's table of them,
// and the run of a script's function on a document through the PDM.
#pragma once

#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORUnicodeString.h"

// The script files of the PDM's script folder (the value of PLW_QTR_TMP when QTR_FOR_SCRIPTS is set, else
// "$Local\Directory Structure\ScriptDirectory") and, in step with them, the function each is named after: a
// regular file "NAME.bs", "NAME.BS" or "NAME.ebs" that defines the function NAME. Works without a
// connection; an unreadable folder gives two empty lists.
void VantorelGetScriptsList(KORListValKORUnicodeString& fileNames, KORListValKORUnicodeString& functionNames);
// 1 when a line of the file defines the function ("function NAME (", case apart, a blank at least after the
// keyword), else 0.
int S_CheckScriptFileForFunction(const KORUnicodeString& path, const KORUnicodeString& functionName);
// Registers the script file with its function in the PDM's table RQX_SCRIPT_FILE when no row of that file
// name is there yet (on the database's primary site only); the PDM's exceptions stop here.
void S_UpdateScriptTable(const KORUnicodeString& fileName, const KORUnicodeString& functionName);
// The script registered, then its function run by the PDM on the item's object, or without objects for an
// item the PDM does not know.
void VantorelRunScript(const KORIDBItemInt_var& item, const KORUnicodeString& fileName, const KORUnicodeString& functionName);
