// The buffer built-ins and their registrar.

#include "Files/Buffer/Function_Buffer.h"

#include <cstdio>
#include <cstring>

#include "Files/Buffer/Buffer_Standard.h"
#include "Files/Buffer/Buffer_Surface.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Function_Buffer_Internal.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Numbers.h"
#include "Platform/Console.h"

// --- argument checks ---

void BufferArg_Report(const char* prefix, const char* text) {
    // A longer message is cut to 255 characters; snprintf still terminates it.
    char message[256];
    std::snprintf(message, sizeof(message), "%s%s", prefix, text);
    Error_Report(message, false);
}

// The kinds string carries both the count and the types: "rr*" asks for three arguments, the first
// two real. A bool does not pass as 'r', because the built-ins read the real field directly
// afterwards.
bool BufferArg_Check(int32_t argc, const ScriptValue* args, const char* kinds, const char* prefix) {
    if (argc != static_cast<int32_t>(std::strlen(kinds))) {
        BufferArg_Report(prefix, "Illegal argument count");
        return false;
    }
    // The count matched above, so kinds[i] stays inside the string.
    for (int32_t i = 0; i < argc; ++i) {
        bool ok = kinds[i] == '*' || (kinds[i] == 'r' && args[i].Kind() == VALUE_REAL) ||
                  (kinds[i] == 's' && args[i].Kind() == VALUE_STRING);
        if (!ok) {
            BufferArg_Report(prefix, "Illegal argument type");
            return false;
        }
    }
    return true;
}

// Reads the real field without looking at the kind, so the argument must already have passed
// BufferArg_Check as 'r'. 2.9 gives 2 and -0.5 gives 0, which is a valid index.
int32_t BufferArg_Int(const ScriptValue* args, int32_t n) { return Number_TruncateToInt32(args[n].real); }

IBuffer* BufferArg_Buffer(const ScriptValue* args, int32_t n, const char* prefix) {
    IBuffer* buffer = Buffer_Get(BufferArg_Int(args, n));
    if (buffer == nullptr) BufferArg_Report(prefix, "Illegal Buffer Index");
    return buffer;
}

// The table holds the buffer from here on, and Buffer_Delete or Buffer_FreeAll deletes it. The
// slot is not reserved until the store, so no other slot may be claimed between the two calls.
int32_t BufferArg_StoreNew(IBuffer* buffer) {
    int32_t id = Buffer_AllocSlot();
    Buffer_Store(id, buffer);
    return id;
}

namespace {

void SetReal(ScriptValue* result, double d) { *result = ScriptValue_Real(d); }

// The initial result of the digests: a string value without text.
void SetStringWithoutText(ScriptValue* result) {
    *result = ScriptValue_Undefined();
    // The kind is string even though the pointer is null, so code that reads the text must allow
    // for null.
    result->kind = VALUE_STRING;
    result->str = nullptr;
}

// Wider than the 'r' check, which refuses a bool; buffer_write uses this for its value.
bool IsNumber(const ScriptValue& value) { return value.Kind() == VALUE_REAL || value.Kind() == VALUE_BOOL; }

// The digest and base64 built-ins share (id, offset, size).
template <typename Operation>
void RangeToText(ScriptValue* result, int32_t argc, ScriptValue* args, Operation operation) {
    // A failed check or an unknown id leaves the result alone, so the caller must set its initial
    // result before calling this.
    if (!BufferArg_Check(argc, args, "rrr", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    if (buffer != nullptr) operation(buffer, result, BufferArg_Int(args, 1), BufferArg_Int(args, 2));
}

}  // namespace

// --- creation and deletion ---

void F_BUFFER_Create(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Set before the checks, so that each early return below gives -1.
    SetReal(result, -1);
    const char* prefix = "buffer_create: ";
    if (!BufferArg_Check(argc, args, "rrr", prefix)) return;
    // The size stays a double until its range is known, since converting NaN or an oversized
    // double to an integer is undefined. The negated test matters: NaN >= 1.0 is false, so NaN is
    // refused, while a plain size < 1.0 would let it through. 0.5 is refused too; 1.9 passes and
    // becomes 1.
    double size = args[0].real;
    if (!(size >= 1.0) || size > kBufferMaxSize) {  // NaN and sizes no block can hold are refused too
        BufferArg_Report(prefix, "Illegal size");
        return;
    }
    // Truncation comes before the range test, so 0.9 becomes 0 and is refused.
    int32_t alignment = BufferArg_Int(args, 2);
    if (alignment < 1 || alignment > kBufferMaxAlignment) {
        BufferArg_Report(prefix, "Illegal alignment size");
        return;
    }
    // The kind is not checked here; the switch in Buffer_Create decides whether it is known.
    SetReal(result, Buffer_Create(static_cast<int32_t>(size), BufferArg_Int(args, 1), alignment));
}

void F_BUFFER_Delete(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    if (!BufferArg_Check(argc, args, "r", "")) return;
    int32_t id = BufferArg_Int(args, 0);
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr) return;  // never used or already deleted: nothing to do
    // A buffer with a use count above 0 must stay alive, because deleting it would leave its users
    // with a dangling pointer. The result is 0 both for a refusal and for a deletion, so only the
    // report tells them apart.
    if (buffer->m_InUseCount > 0) {
        Error_Report("Cannot delete buffer, it's in use", false);
        return;
    }
    Buffer_Delete(id);
}

// --- typed access ---

void F_BUFFER_Write(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, -1);
    // The value passes as any kind here because the kinds it may have depend on the data type,
    // which is tested below.
    if (!BufferArg_Check(argc, args, "rr*", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    if (buffer == nullptr) return;
    int32_t type = BufferArg_Int(args, 1);
    const ScriptValue& value = args[2];
    // Three rules by data type: a string needs a string, a text takes a string or a number, and
    // the rest need a number. The real 5 is thus accepted for eBuffer_Text but refused for
    // eBuffer_String.
    bool accepted = type == eBuffer_String   ? value.Kind() == VALUE_STRING
                    : type == eBuffer_Text ? value.Kind() == VALUE_STRING || IsNumber(value)
                                           : IsNumber(value);
    if (!accepted) {
        Error_Report("Wrong pfl type for buffer type", false);
        return;
    }
    // 0 means the buffer took the value; the -1 set at the start remains when the call never got
    // this far.
    SetReal(result, buffer->Write(type, &value));
}

void F_BUFFER_Read(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    if (!BufferArg_Check(argc, args, "rr", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    if (buffer == nullptr) return;
    // Read fills a local value, so that what it leaves there on failure does not replace the 0 the
    // script gets.
    ScriptValue value = ScriptValue_Undefined();
    if (buffer->Read(BufferArg_Int(args, 1), &value) == 0) {
        *result = value;  // the result takes the value over
        // Leaves without freeing the value: the result now holds the same string pointer, and
        // freeing it here would leave the result dangling.
        return;
    }
    // After a failed read the value may hold an error code. Only -3 is reported; other failures
    // give 0 without a message.
    if (value.Kind() == VALUE_REAL && value.real == -3)
        Error_Report("Attempting to read from outside the buffer, returning 0", false);
    ScriptValue_Free(&value);
}

void F_BUFFER_Poke(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    // The fourth 'r' covers the value itself, so a string or a bool is refused here, unlike in
    // buffer_write.
    if (!BufferArg_Check(argc, args, "rrrr", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    if (buffer != nullptr) buffer->Poke(BufferArg_Int(args, 1), BufferArg_Int(args, 2), &args[3]);
}

void F_BUFFER_Peek(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    if (!BufferArg_Check(argc, args, "rrr", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    // Peek gets the script's result directly, so what it stores there replaces the initial 0. The
    // code it may leave is not examined as in buffer_read.
    if (buffer != nullptr) buffer->Peek(BufferArg_Int(args, 1), BufferArg_Int(args, 2), result);
}

void F_BUFFER_Seek(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, -1);
    if (!BufferArg_Check(argc, args, "rrr", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    // The script sees what Seek returns; -1 from this function means bad arguments or an unknown
    // id.
    if (buffer != nullptr) SetReal(result, buffer->Seek(BufferArg_Int(args, 1), BufferArg_Int(args, 2)));
}

// --- files ---

void F_BUFFER_Save(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    if (!BufferArg_Check(argc, args, "rs", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    // The same call as in buffer_save_ext, with 0 and -1 fixed for the two numbers the script
    // gives there.
    if (buffer != nullptr) buffer->Save(ScriptValue_GetText(&args[1]), 0, -1);
}

void F_BUFFER_Save_Ext(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    if (!BufferArg_Check(argc, args, "rsrr", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    if (buffer != nullptr) buffer->Save(ScriptValue_GetText(&args[1]), BufferArg_Int(args, 2), BufferArg_Int(args, 3));
}

void F_BUFFER_Load(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, -1);
    if (!BufferArg_Check(argc, args, "s", "")) return;
    // The object stays out of the table until the load has succeeded, so a failure uses up no id
    // and has only this object to delete.
    auto* buffer = new Buffer_Standard();  // sized by the file
    if (!buffer->Load(ScriptValue_GetText(&args[0]), 0, -1, 0)) {
        delete buffer;
        Error_Report("Cannot load buffer file", false);
        return;
    }
    // Any id from 0 up means success, since the failure paths leave -1.
    SetReal(result, BufferArg_StoreNew(buffer));
}

void F_BUFFER_Load_Ext(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    if (!BufferArg_Check(argc, args, "rsr", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    // Loads into a buffer that already exists, so no id is created and the result is 0 whatever
    // Load returns. The script's third argument goes last in the call, after the fixed 0 and -1.
    if (buffer != nullptr) buffer->Load(ScriptValue_GetText(&args[1]), 0, -1, BufferArg_Int(args, 2));
}

void F_BUFFER_Load_Partial(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    if (!BufferArg_Check(argc, args, "rsrrr", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    // The general form: the script gives all three numbers, where buffer_load_ext fixes the first
    // two at 0 and -1.
    if (buffer != nullptr)
        buffer->Load(ScriptValue_GetText(&args[1]), BufferArg_Int(args, 2), BufferArg_Int(args, 3),
                     BufferArg_Int(args, 4));
}

// --- asynchronous save and load: stand-ins until that module replaces them ---

namespace {

// Writes to the trace console and raises no run-time error, so a script that calls these built-ins
// keeps running.
void AsyncMissing(const char* name) {
    TraceConsole->Output("%s: asynchronous save and load are not available\n", name);
}

}  // namespace

// The arguments are neither checked nor read, so any call gets the same -1.
void F_BUFFER_Save_Async(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    SetReal(result, -1);
    AsyncMissing("buffer_save_async");
}

void F_BUFFER_Load_Async(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    SetReal(result, -1);
    AsyncMissing("buffer_load_async");
}

void F_BUFFER_Async_Group_Begin(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {
    AsyncMissing("buffer_async_group_begin");
}

void F_BUFFER_Async_Group_End(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    SetReal(result, -1);
    AsyncMissing("buffer_async_group_end");
}

void F_BUFFER_Async_Group_Option(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    SetReal(result, 0);
    AsyncMissing("buffer_async_group_option");
}

// --- whole-buffer operations ---

void F_BUFFER_Copy(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    if (!BufferArg_Check(argc, args, "rrrrr", "")) return;
    int32_t sourceId = BufferArg_Int(args, 0);
    int32_t destinationId = BufferArg_Int(args, 3);
    // Looks both ids up without BufferArg_Buffer, so that one message covers either of them being
    // missing, not one report for each.
    IBuffer* source = Buffer_Get(sourceId);
    IBuffer* destination = Buffer_Get(destinationId);
    if (source == nullptr || destination == nullptr) {
        Error_Report("Illegal Source Buffer Index", false);
        return;
    }
    // Comparing the pointers also catches ids that differ only in their fraction: 3.2 and 3.9 both
    // name slot 3.
    if (source == destination) {
        Error_Report("Source and Destination buffers can't be the same", false);
        return;
    }
    source->Copy(BufferArg_Int(args, 1), BufferArg_Int(args, 2), destination, BufferArg_Int(args, 4));
}

void F_BUFFER_Fill(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    if (!BufferArg_Check(argc, args, "rrrrr", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    // The order changes on the way: the script's arguments 1, 2, 3, 4 reach Fill as 1, 4, 2, 3.
    // Three of them are plain integers, so a mix-up would compile without a warning. The value
    // itself stays a ScriptValue, because its meaning depends on the data type.
    if (buffer != nullptr)
        buffer->Fill(BufferArg_Int(args, 1), BufferArg_Int(args, 4), BufferArg_Int(args, 2), &args[3], 0, true);
}

void F_BUFFER_Get_Size(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, -1);
    if (!BufferArg_Check(argc, args, "r", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    // Reads the size field directly; an existing buffer of size 0 gives 0, which stays distinct
    // from the -1 of a failure.
    if (buffer != nullptr) SetReal(result, buffer->m_Size);
}

void F_BUFFER_Tell(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, -1);
    if (!BufferArg_Check(argc, args, "r", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    // The position is only read, so asking for it does not move it.
    if (buffer != nullptr) SetReal(result, buffer->m_Position);
}

void F_BUFFER_Resize(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    if (!BufferArg_Check(argc, args, "rr", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    if (buffer != nullptr) buffer->Resize(BufferArg_Int(args, 1));
}

// --- digests and base64 ---

void F_BUFFER_MD5(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Must come before RangeToText, which leaves the result untouched when a check fails.
    SetStringWithoutText(result);
    RangeToText(result, argc, args, [](IBuffer* b, ScriptValue* r, int32_t o, int32_t n) { b->MD5(r, o, n); });
}

void F_BUFFER_SHA1(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetStringWithoutText(result);
    // The lambda only picks the method; RangeToText has already checked the arguments and found
    // the buffer.
    RangeToText(result, argc, args, [](IBuffer* b, ScriptValue* r, int32_t o, int32_t n) { b->SHA1(r, o, n); });
}

void F_BUFFER_Base64_Encode(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // A failure gives the number -1 here, not the textless string of the digests, so a script can
    // test the type of the result.
    SetReal(result, -1);
    RangeToText(result, argc, args,
                [](IBuffer* b, ScriptValue* r, int32_t o, int32_t n) { b->Base64Encode(r, o, n); });
}

void F_BUFFER_Base64_Decode(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, -1);
    if (!BufferArg_Check(argc, args, "s", "")) return;
    // Follows the same order as buffer_load: decode into an object outside the table, and claim an
    // id only on success.
    auto* buffer = new Buffer_Standard();  // sized by the decoded block
    if (!buffer->Base64Decode(ScriptValue_GetText(&args[0]), 0, -1)) {
        delete buffer;
        Error_Report("Cannot load buffer file", false);
        return;
    }
    SetReal(result, BufferArg_StoreNew(buffer));
}

void F_BUFFER_Base64_Decode_Ext(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, 0);
    if (!BufferArg_Check(argc, args, "rsr", "")) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, "");
    // Decodes into an existing buffer, so no id is created and the result stays 0. The script's
    // offset goes in the second place, where buffer_base64_decode passes 0.
    if (buffer != nullptr) buffer->Base64Decode(ScriptValue_GetText(&args[1]), BufferArg_Int(args, 2), -1);
}

// --- sizes, addresses, surfaces ---

void F_BUFFER_Sizeof(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, -1);
    if (!BufferArg_Check(argc, args, "r", "")) return;
    // Needs no buffer: the argument is a data type, not an id.
    SetReal(result, Buffer_TypeSize(BufferArg_Int(args, 0)));
}

void F_BUFFER_Get_Address(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    *result = ScriptValue_Ptr(nullptr);
    const char* prefix = "buffer_get_address: ";
    if (!BufferArg_Check(argc, args, "r", prefix)) return;
    IBuffer* buffer = BufferArg_Buffer(args, 0, prefix);
    // Only the pointer is replaced, as the kind was set with the null above. It is the buffer's
    // own block and not a copy, so it must not be used after the buffer is deleted or its block is
    // replaced.
    if (buffer != nullptr) result->ptr = buffer->m_pData;
}

namespace {

// (id, surface, mode, offset, row gap): checks, then the buffer and the surface id.
IBuffer* SurfaceArguments(int32_t argc, ScriptValue* args, const char* prefix, int32_t* surface) {
    if (!BufferArg_Check(argc, args, "rrrrr", prefix)) return nullptr;
    IBuffer* buffer = BufferArg_Buffer(args, 0, prefix);
    if (buffer == nullptr) return nullptr;
    *surface = BufferArg_Int(args, 1);
    // The surface id is stored before this test, so it may be set even when null is returned;
    // callers use it only with a non-null buffer.
    if (!Buffer_SurfaceExists(*surface)) {
        BufferArg_Report(prefix, "surface does not exist");
        return nullptr;
    }
    return buffer;
}

}  // namespace

void F_BUFFER_Get_Surface(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Nothing below changes this, so the script gets -1 after a transfer as well as after a failed
    // check.
    SetReal(result, -1);
    int32_t surface = -1;
    IBuffer* buffer = SurfaceArguments(argc, args, "Error in buffer_get_surface(): ", &surface);
    if (buffer != nullptr)
        buffer->GetSurface(surface, BufferArg_Int(args, 2), BufferArg_Int(args, 3), BufferArg_Int(args, 4));
}

void F_BUFFER_Set_Surface(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetReal(result, -1);
    int32_t surface = -1;
    IBuffer* buffer = SurfaceArguments(argc, args, "Error in buffer_set_surface(): ", &surface);
    // The offset and the row gap are arguments 3 and 4, at the same places as in
    // buffer_get_surface.
    if (buffer != nullptr) buffer->SetSurface(surface, BufferArg_Int(args, 3), BufferArg_Int(args, 4));
}

// --- registrar ---

void Function_Buffer_Register() {
    // One row of the registration table: the script name, the handler and the argument count given
    // to the registry.
    struct Entry {
        const char* name;
        BuiltinFunctionHandler handler;
        int32_t argumentCount;
    };
    // Each count equals the length of the kinds string its handler checks, as with 5 and "rrrrr"
    // for buffer_fill. Change both together, or calls with the registered count will be refused.
    // The last three handlers are defined with the vertex built-ins.
    static const Entry kEntries[] = {
        {"buffer_create", F_BUFFER_Create, 3},
        {"buffer_delete", F_BUFFER_Delete, 1},
        {"buffer_write", F_BUFFER_Write, 3},
        {"buffer_read", F_BUFFER_Read, 2},
        {"buffer_poke", F_BUFFER_Poke, 4},
        {"buffer_peek", F_BUFFER_Peek, 3},
        {"buffer_seek", F_BUFFER_Seek, 3},
        {"buffer_save", F_BUFFER_Save, 2},
        {"buffer_save_ext", F_BUFFER_Save_Ext, 4},
        {"buffer_load", F_BUFFER_Load, 1},
        {"buffer_load_ext", F_BUFFER_Load_Ext, 3},
        {"buffer_load_partial", F_BUFFER_Load_Partial, 5},
        {"buffer_save_async", F_BUFFER_Save_Async, 4},
        {"buffer_load_async", F_BUFFER_Load_Async, 4},
        {"buffer_async_group_begin", F_BUFFER_Async_Group_Begin, 1},
        {"buffer_async_group_end", F_BUFFER_Async_Group_End, 0},
        {"buffer_async_group_option", F_BUFFER_Async_Group_Option, 2},
        {"buffer_copy", F_BUFFER_Copy, 5},
        {"buffer_fill", F_BUFFER_Fill, 5},
        {"buffer_get_size", F_BUFFER_Get_Size, 1},
        {"buffer_tell", F_BUFFER_Tell, 1},
        {"buffer_resize", F_BUFFER_Resize, 2},
        {"buffer_md5", F_BUFFER_MD5, 3},
        {"buffer_sha1", F_BUFFER_SHA1, 3},
        {"buffer_base64_encode", F_BUFFER_Base64_Encode, 3},
        {"buffer_base64_decode", F_BUFFER_Base64_Decode, 1},
        {"buffer_base64_decode_ext", F_BUFFER_Base64_Decode_Ext, 3},
        {"buffer_sizeof", F_BUFFER_Sizeof, 1},
        {"buffer_get_address", F_BUFFER_Get_Address, 1},
        {"buffer_get_surface", F_BUFFER_Get_Surface, 5},
        {"buffer_set_surface", F_BUFFER_Set_Surface, 5},
        {"buffer_create_from_vertex_buffer", F_BUFFER_Create_From_Vertex_Buffer, 3},
        {"buffer_create_from_vertex_buffer_ext", F_BUFFER_Create_From_Vertex_Buffer_Ext, 5},
        {"buffer_copy_from_vertex_buffer", F_BUFFER_Copy_From_Vertex_Buffer, 5},
    };
    // Registers in table order, so inserting a row in the middle shifts the place of those after
    // it.
    for (const Entry& entry : kEntries) Code_Function_Add(entry.name, entry.handler, entry.argumentCount, false);
}
