/*
 * Moves operands between the stack and C++ fields for the two-operand instructions. Reading checks
 * an item's tag and copies out its payload without moving the stack pointer; VM_TakeOperand adds
 * the refusal of kinds the instruction cannot use. The operand only borrows its text, so a result
 * must be computed before VM_ReleaseOperand runs, and the result is then written over the space
 * both items took. String results come from VM_JoinTexts, which reuses the left record when it
 * can.
 */
#include "Files/Code/VM_Operand.h"

#include <cstring>

#include "Platform/MemoryManager.h"

bool VM_ReadOperand(VMFrame* f, const uint8_t* p, uint32_t declared, const VMKindRules& rules, VMTypedOperand* out,
                    const char* who) {
    VMTypedOperand& o = *out;
    // The reset leaves eff at None, which is what a declared float or a type without stack bytes
    // still has on return.
    o = VMTypedOperand{};
    o.declared = declared;
    o.kind = VALUE_UNSET;
    o.tag = VM_TagOfType(declared);
    o.size = VM_TagSize(o.tag);
    if (o.tag == kVMTagNone) return true;  // types 7 to 15 take no stack bytes
    // The tag must match before any payload is read, or the bytes would be taken for another type.
    if (!VM_Expect(f, p, o.tag, who)) return false;
    switch (declared) {
        case eVMType_Double: o.eff = VMEff::Double; o.d = VM_GetF64(p); return true;
        case eVMType_Float: o.d = VM_GetF32(p); return true;  // no instruction computes with it
        case eVMType_Int32: o.eff = VMEff::Int32; o.i32 = VM_GetI32(p); return true;
        case eVMType_Int64: o.eff = VMEff::Int64; o.i64 = VM_GetI64(p); return true;
        case eVMType_Bool: o.eff = VMEff::Bool; o.i32 = VM_GetI32(p); return true;
        case eVMType_String:
            o.eff = VMEff::String;
            o.handle = static_cast<uint32_t>(VM_GetI32(p));
            o.str = VM_StringHandleGet(o.handle);
            return true;
        default: break;
    }
    o.value = VM_GetValue(p);
    o.kind = o.value.Kind();
    // byKind has 15 entries, so a kind of 15 or more must not index it and acts as None.
    o.eff = o.kind < 15 ? rules.byKind[o.kind] : VMEff::None;
    // The payload is picked by kind, not by eff: a bool's number lies in `real`, so it goes to d.
    switch (o.kind) {
        case VALUE_REAL:
        case VALUE_BOOL: o.d = o.value.real; break;
        case VALUE_INT32: o.i32 = o.value.v32; break;
        case VALUE_INT64: o.i64 = o.value.v64; break;
        case VALUE_STRING: o.str = o.value.str; break;
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_OBJECT: o.i64 = static_cast<int64_t>(reinterpret_cast<intptr_t>(o.value.ptr)); break;
        case VALUE_UNDEFINED:
        case VALUE_NULL: o.i32 = o.value.v32; break;
        default: break;
    }
    return true;
}

bool VM_TakeOperand(VMFrame* f, const uint8_t* p, uint32_t declared, const VMKindRules& rules,
                    const VMOperandTexts& texts, VMTypedOperand* out, const char* who) {
    if (!VM_ReadOperand(f, p, declared, rules, out, who)) return false;
    const VMTypedOperand& o = *out;
    const char* text = nullptr;
    // A null declaredString lets both string items and string values through, whatever stringKind
    // says.
    if (o.eff == VMEff::String && texts.declaredString != nullptr)
        text = o.declared == eVMType_String ? texts.declaredString : texts.stringKind;
    else if (o.declared == eVMType_Variable && o.eff == VMEff::None)
        text = o.kind == VALUE_ARRAY       ? texts.array
               : o.kind == VALUE_PTR       ? texts.pointer
               : o.kind == VALUE_UNDEFINED ? texts.undefined
                                           : texts.other;
    // A declared float passes here although its eff is None, so the caller still has to check eff.
    if (text == nullptr) return true;
    VM_Fail(f, "%s", text);
    return false;
}

// Call it once per operand: the operand keeps its old pointers and handle, which must not be used
// afterwards. Numbers hold nothing to release.
void VM_ReleaseOperand(const VMTypedOperand& op) {
    if (op.tag == kVMTagValue) {
        ScriptValue v = op.value;
        ScriptValue_Free(&v);
    } else if (op.tag == kVMTagString) {
        VM_StringHandleRelease(op.handle);
    }
}

const char* VM_OperandText(const VMTypedOperand& o, int32_t* outLength) {
    if (o.str == nullptr || o.str->text == nullptr) {
        *outLength = 0;
        return "";
    }
    *outLength = o.str->length;
    return o.str->text;
}

ScriptString* VM_JoinTexts(ScriptString* left, const char* b, int32_t nb) {
    const int32_t na = left != nullptr ? left->length : 0;
    const size_t total = static_cast<size_t>(na) + static_cast<size_t>(nb);
    // With a second holder, growing in place would change that holder's text too. For a sole
    // holder, b must not point into left's own text, which the reallocation may move.
    if (left != nullptr && left->refCount == 1) {
        // A text of the memory manager's can grow; any other is copied below.
        if (const size_t room = MemoryManager_BlockSize(left->text); room != 0) {
            // The extra byte is the terminator. With 10 bytes held, 6 added and room for 16, 17
            // are needed and 17 + 8 = 25 are requested, so a further 5 bytes (22 with the
            // terminator) fit without another move.
            if (total + 1 > room)
                MemoryManager_ReallocHolder(&left->text, total + 1 + total / 2, __FILE__, __LINE__);
            std::memcpy(left->text + na, b, static_cast<size_t>(nb));
            left->text[total] = '\0';
            left->length = static_cast<int32_t>(total);
            return left;
        }
    }
    auto* text = static_cast<char*>(MemoryManager_Alloc(total + 1, __FILE__, __LINE__, false));
    if (na > 0) std::memcpy(text, left->text, static_cast<size_t>(na));
    std::memcpy(text + na, b, static_cast<size_t>(nb));
    text[total] = '\0';
    // Left is let go only after its text was copied, since this may be its last reference.
    ScriptString_Unref(left);
    return ScriptString_Adopt(text, static_cast<int32_t>(total));
}

// The order of the tests matters: a value on either side wins even over a string. (int32, int64)
// gives Wide, (double, string) gives String, but (string, double) gives None. (bool, bool) also
// gives None, so an instruction that produces a bool item must choose that form itself.
VMResultForm VM_ResultForm(uint32_t left, uint32_t right) {
    if (left == eVMType_Variable || right == eVMType_Variable) return VMResultForm::Value;
    const auto numeric = [](uint32_t t) { return t == eVMType_Double || t == eVMType_Int32 || t == eVMType_Int64; };
    if (numeric(left) && numeric(right))
        return left == eVMType_Int32 && right == eVMType_Int32 ? VMResultForm::Int32 : VMResultForm::Wide;
    if (right == eVMType_String && (left == eVMType_String || left == eVMType_Double || left == eVMType_Int32))
        return VMResultForm::String;
    return VMResultForm::None;
}

namespace {

// The kind a 16-byte result takes.
uint32_t ResultKind(const VMTypedOperand& left, const VMTypedOperand& right, VMEff eff) {
    const VMTypedOperand& deciding = left.declared == eVMType_Variable ? left : right;
    const uint32_t k = deciding.declared == eVMType_Variable ? deciding.kind : VALUE_UNSET;
    switch (eff) {
        // A bool kind survives a double result because both keep their number in `real`; a
        // deciding int32 value with a double result becomes real instead.
        case VMEff::Double: return k == VALUE_REAL || k == VALUE_BOOL ? k : VALUE_REAL;
        case VMEff::Int32: return VALUE_INT32;
        case VMEff::Int64: return VALUE_INT64;
        case VMEff::String: return VALUE_STRING;
        default: return VALUE_UNDEFINED;
    }
}

}  // namespace

// With an int32 on top at 100 and a value beneath it, end is 120 and a 16-byte result starts at
// 104. The returned position is the new top of the stack.
uint8_t* VM_PlaceResult(VMFrame* f, uint8_t* end, VMResultForm form, const VMTypedOperand& left, const VMTypedOperand& right,
                        const VMResult& result) {
    switch (form) {
        case VMResultForm::Wide: {
            uint8_t* const at = end - 8;
            // The slot is 8 bytes even when the result is an int32, which is widened with its
            // sign.
            if (result.eff == VMEff::Double)
                VM_PutF64(f, at, result.d);
            else
                VM_PutI64(f, at, result.eff == VMEff::Int64 ? result.i64 : result.i32);
            return at;
        }
        case VMResultForm::Int32: {
            uint8_t* const at = end - 4;
            VM_PutI32(f, at, result.i32);
            return at;
        }
        case VMResultForm::Bool: {
            uint8_t* const at = end - 4;
            VM_PutI32(f, at, result.i32, kVMTagBool);
            return at;
        }
        case VMResultForm::String: {
            uint8_t* const at = end - 4;
            // The item stores a handle to the record, not its address, which keeps it at 4 bytes.
            VM_PutI32(f, at, static_cast<int32_t>(VM_StringHandleNew(result.str)), kVMTagString);
            return at;
        }
        default: break;
    }
    // The None form would also end up here and write 16 bytes, so callers must turn such pairs
    // away first.
    uint8_t* const at = end - 16;
    ScriptValue v = ScriptValue_Undefined();
    v.kind = ResultKind(left, right, result.eff);
    switch (result.eff) {
        case VMEff::Double: v.real = result.d; break;
        case VMEff::Int32: v.v32 = result.i32; break;
        case VMEff::Int64: v.v64 = result.i64; break;
        case VMEff::String: v.str = result.str; break;
        default: break;
    }
    VM_PutValue(f, at, v);
    return at;
}

