// zip_unzip: extraction of an archive into a folder of the save area.

#include "Files/Code/Code_Arguments.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Linux/Support_FileM.h"

// The archive is read from its either path; the folder is its save path. An
// extraction that left anything out (an archive that cannot be opened, a
// refused or failed entry, the byte limit) gives 0, so a script never takes
// a partial extraction for a whole one; otherwise the number of entries.
void F_ZipUnzip(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, 0.0);
    const char* archive = Arg_GetString(args, 0);
    const char* folder = Arg_GetString(args, 1);
    if (archive == nullptr || folder == nullptr) return;
    char archivePath[kLoadSavePathCapacity];
    char folderPath[kLoadSavePathCapacity];
    if (!LoadSave_ResolveEitherPath(archivePath, sizeof archivePath, archive)) return;
    if (!LoadSave_ResolveSavePath(folderPath, sizeof folderPath, folder)) return;
    const ZipExtraction done = Zip_Unzip(archivePath, folderPath, nullptr, 0, 0);
    if (!done.failed) ScriptValue_SetReal(result, done.entries);
}
