#pragma once
// Inside the interpreter: what every typed two-operand instruction shares
// (arithmetic, comparison, bitwise and shift).
//
//   right = the top item, left = the item beneath it; each is read by the
//   data type the instruction declares for it (bits 16-19 right, 20-23 left).
//   A value operand acts as the type its kind gives, by the family's rules.
//   The result replaces both, ending where the left operand ended; its stack
//   form follows the declared pair (VM_ResultForm), its number width the
//   effective pair. The operands' references are released once the result
//   is formed.
//
//   VMTypedOperand r, l;
//   if (!VM_ReadOperand(f, sp, VM_FirstType(word), kRules, &r, "DoX") ||
//       !VM_ReadOperand(f, sp + r.size, VM_SecondType(word), kRules, &l, "DoX")) return sp;
//   ... check r.eff, l.eff; compute a VMResult ...
//   VM_ReleaseOperand(r); VM_ReleaseOperand(l);
//   return VM_PlaceResult(f, sp + r.size + l.size, VM_ResultForm(...), l, r, result);

#include <cstdint>

#include "Files/Code/VM_Stack.h"

// What an operand acts as.
enum class VMEff : uint8_t { None, Double, Int32, Int64, String, Bool, Undefined };

// How each kind of a value operand acts in one family of instructions
// (indexed by ScriptValueKind 0-14); None: the family cannot use it.
struct VMKindRules {
    VMEff byKind[15];
};

struct VMTypedOperand {
    uint32_t declared;  // BytecodeDataType
    uint8_t tag;        // its item's tag; kVMTagNone for types that take no stack bytes
    int32_t size;       // bytes it takes on the stack
    VMEff eff;
    uint32_t kind;      // a value operand's kind; VALUE_UNSET for the other types
    double d;           // Double (bools read as doubles too, see `word`)
    int32_t i32;        // Int32, and the item word of a declared bool; undefined: its first payload word
    int64_t i64;        // Int64; arrays, pointers and objects by address where the rules say Int64
    ScriptString* str;  // String: the record (borrowed from the item), or null
    ScriptValue value;  // a value operand as it lies on the stack (its references released with it)
    uint32_t handle;    // a string item's handle
};

// Reads the item at p by its declared type. False (the run failed) when the
// item there is not of that type.
bool VM_ReadOperand(VMFrame* f, const uint8_t* p, uint32_t declared, const VMKindRules& rules, VMTypedOperand* out,
                    const char* who);

// The execution errors for an operand an instruction cannot use, by what it holds.
struct VMOperandTexts {
    const char* declaredString;  // a declared string item; null: the instruction takes strings
    const char* stringKind;      // a value of kind string
    const char* array;
    const char* pointer;
    const char* undefined;
    const char* other;           // any other kind the rules do not name
};
#define VM_STRING_TEXT(prefix) prefix "Execution Engine - Cannot operate on string type"
#define VM_KIND_TEXTS(prefix) \
    prefix "illegal array use", prefix "illegal pointer use", prefix "undefined value", prefix "Malformed variable"

// VM_ReadOperand, then the check that the instruction can use the operand:
// a value of a kind the rules name, a string only when the texts allow one.
// False (the run failed, with the text) otherwise.
bool VM_TakeOperand(VMFrame* f, const uint8_t* p, uint32_t declared, const VMKindRules& rules,
                    const VMOperandTexts& texts, VMTypedOperand* out, const char* who);
// Releases what the operand's item held.
void VM_ReleaseOperand(const VMTypedOperand& op);

inline bool VM_IsNumber(VMEff e) { return e == VMEff::Double || e == VMEff::Int32 || e == VMEff::Int64; }
inline double VM_AsDouble(const VMTypedOperand& o) {
    return o.eff == VMEff::Double ? o.d : o.eff == VMEff::Int64 ? static_cast<double>(o.i64) : o.i32;
}
inline int64_t VM_AsInt64(const VMTypedOperand& o) { return o.eff == VMEff::Int64 ? o.i64 : o.i32; }

// The text of a string operand ("" for none) and its length.
const char* VM_OperandText(const VMTypedOperand& o, int32_t* outLength);

// The stack form of a result, by the declared pair.
enum class VMResultForm : uint8_t {
    Wide,   // 8 bytes: a double or an int64 (the numeric pairs with a double or an int64)
    Int32,  // 4 bytes: (int32, int32)
    String, // 4 bytes: a string item ((string, string), and a repeat's (double or int32, string))
    Bool,   // 4 bytes: a bool item (the bitwise instructions' (bool, bool))
    Value,  // 16 bytes: either side declared value
    None,   // a pair no instruction computes
};
VMResultForm VM_ResultForm(uint32_t left, uint32_t right);

// A computed result: Double, Int32 (also the word of a Bool), Int64 or String
// (a record holding one reference).
struct VMResult {
    VMEff eff;
    double d;
    int32_t i32;
    int64_t i64;
    ScriptString* str;
};
// Writes the result so that it ends at `end` and returns its position. A
// 16-byte result takes the deciding operand's kind (the left one when it was
// declared a value, else the right one) when that kind holds the payload
// (real or bool for a double, int32, int64, string), else the payload's own.
uint8_t* VM_PlaceResult(VMFrame* f, uint8_t* end, VMResultForm form, const VMTypedOperand& left, const VMTypedOperand& right,
                        const VMResult& result);

// Texts built by an instruction are bounded: a longer one is an execution error.
constexpr int64_t kVMTextMaxBytes = int64_t{1} << 28;
// The text of `left` (whose reference the join takes) followed by the `nb`
// bytes at b, the two no longer than kVMTextMaxBytes. A left record that no
// one else holds is the result, its text grown in place (by half again,
// when it must grow, so building a text by appends copies it a few times,
// not once an append); otherwise a new record holds both.
ScriptString* VM_JoinTexts(ScriptString* left, const char* b, int32_t nb);
