#include "Files/Function/Function_File.h"

#include "Files/Base/IniFile.h"
#include "Files/Function/Function_Json.h"
#include "Files/IO/Linux/Http_Client.h"
#include "Platform/MemoryManager.h"

void Function_File_Register() {
    BinaryFiles_Reset();
    TextFiles_Reset();
    Code_Function_Add("file_bin_open", F_FileBinOpen, 2, false);                  // (name, mode) -> id
    Code_Function_Add("file_bin_rewrite", F_FileBinRewrite, 1, false);            // (id)
    Code_Function_Add("file_bin_close", F_FileBinClose, 1, false);                // (id)
    Code_Function_Add("file_bin_position", F_FileBinPosition, 1, false);          // (id) -> position
    Code_Function_Add("file_bin_size", F_FileBinSize, 1, false);                  // (id) -> size
    Code_Function_Add("file_bin_seek", F_FileBinSeek, 2, false);                  // (id, position)
    Code_Function_Add("file_bin_read_byte", F_FileBinReadByte, 1, false);         // (id) -> byte
    Code_Function_Add("file_bin_write_byte", F_FileBinWriteByte, 2, false);       // (id, byte)
    Code_Function_Add("file_text_open_from_string", F_FileTextOpenFromString, 1, false);  // (text) -> id
    Code_Function_Add("file_text_open_read", F_FileTextOpenRead, 1, false);       // (name) -> id
    Code_Function_Add("file_text_open_write", F_FileTextOpenWrite, 1, false);     // (name) -> id
    Code_Function_Add("file_text_open_append", F_FileTextOpenAppend, 1, false);   // (name) -> id
    Code_Function_Add("file_text_close", F_FileTextClose, 1, false);              // (id)
    Code_Function_Add("file_text_read_string", F_FileTextReadString, 1, false);   // (id) -> string
    Code_Function_Add("file_text_read_real", F_FileTextReadReal, 1, false);       // (id) -> real
    Code_Function_Add("file_text_readln", F_FileTextReadln, 1, false);            // (id) -> string
    Code_Function_Add("file_text_eof", F_FileTextEof, 1, false);                  // (id) -> bool
    Code_Function_Add("file_text_eoln", F_FileTextEoln, 1, false);                // (id) -> bool
    Code_Function_Add("file_text_write_string", F_FileTextWriteString, 2, false); // (id, text)
    Code_Function_Add("file_text_write_real", F_FileTextWriteReal, 2, false);     // (id, value)
    Code_Function_Add("file_text_writeln", F_FileTextWriteln, 1, false);          // (id)
    Code_Function_Add("file_open_read", F_FileOpenRead, 1, false);                // (name)
    Code_Function_Add("file_open_write", F_FileOpenWrite, 1, false);              // (name)
    Code_Function_Add("file_open_append", F_FileOpenAppend, 1, false);            // (name)
    Code_Function_Add("file_close", F_FileClose, 0, false);                       // ()
    Code_Function_Add("file_read_string", F_FileReadString, 0, false);            // () -> string
    Code_Function_Add("file_read_real", F_FileReadReal, 0, false);                // () -> real
    Code_Function_Add("file_readln", F_FileReadln, 0, false);                     // () -> string
    Code_Function_Add("file_eof", F_FileEof, 0, false);                           // () -> bool
    Code_Function_Add("file_write_string", F_FileWriteString, 1, false);          // (text)
    Code_Function_Add("file_write_real", F_FileWriteReal, 1, false);              // (value)
    Code_Function_Add("file_writeln", F_FileWriteln, 0, false);                   // ()
    Function_FileSystem_Register();  // file_exists 1 ... environment_get_variable 1
    Code_Function_Add("ini_open_from_string", F_IniOpenFromString, 1, false);     // (text)
    Code_Function_Add("ini_open", F_IniOpen, 1, false);                           // (name)
    Code_Function_Add("ini_close", F_IniClose, 0, false);                         // () -> text
    Code_Function_Add("ini_read_string", F_IniReadString, 3, false);              // (section, key, default) -> string
    Code_Function_Add("ini_read_real", F_IniReadReal, 3, false);                  // (section, key, default) -> real
    Code_Function_Add("ini_write_string", F_IniWriteString, 3, false);            // (section, key, value)
    Code_Function_Add("ini_write_real", F_IniWriteReal, 3, false);                // (section, key, value)
    Code_Function_Add("ini_key_exists", F_IniKeyExists, 2, false);                // (section, key) -> bool
    Code_Function_Add("ini_section_exists", F_IniSectionExists, 1, false);        // (section) -> bool
    Code_Function_Add("ini_key_delete", F_IniKeyDelete, 2, false);                // (section, key)
    Code_Function_Add("ini_section_delete", F_IniSectionDelete, 1, false);        // (section)
    Code_Function_Add("http_post_string", F_HttpPostString, 2, false);        // (url, text) -> id
    Code_Function_Add("http_get", F_HttpGet, 1, false);                          // (url) -> id
    Code_Function_Add("http_get_file", F_HttpGetFile, 2, false);                 // (url, name) -> id
    Code_Function_Add("http_request", F_HttpRequest, 4, false);                  // (url, method, headers, body) -> id
    Function_Json_Register();  // json_encode 1, json_decode 1
    Code_Function_Add("zip_unzip", F_ZipUnzip, 2, false);                         // (archive, folder) -> entries or 0
}

void File_CloseAllOnExit() {
    BinaryFiles_CloseAll();
    // Text files are written back too: what a script wrote is not lost because
    // it forgot to close the file.
    TextFiles_CloseAll();
    MemoryManager_Free(Ini_Close());
    Ini_ForgetKept();
    FileFind_Reset();
    Http_Shutdown();
}
