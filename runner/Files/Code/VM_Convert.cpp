// The typed conversion instruction "conv": the top item (of the source type,
// bits 16-19) becomes an item of the target type (bits 20-23), ending where
// the source ended.
//
// Numbers truncate toward zero into integers (NaN and doubles out of range
// give the lowest integer), texts read the number they begin with (an int32
// read saturates at the 32-bit range), numbers print with "%d", "%lld" or the
// runner's own "%g" (six significant digits, a signed exponent of at least
// three digits: "1e+006"; "inf", "-inf" and "nan" for the rest), bools print
// "true" or "false". A value target holds a real, a bool or a string.

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Code/Code_NumberReader.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/VM_FastPath.h"
#include "Files/Code/VM_Ecma.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Operand.h"
#include "Files/javascript/JS_NumberToText.h"

namespace {

constexpr size_t kTextSize = 64;

constexpr VMKindRules kConvRules = {{
    VMEff::Double, VMEff::String, VMEff::None, VMEff::None, VMEff::None,   // real, string, array, ptr, vec3
    VMEff::Bool, VMEff::None, VMEff::Int32, VMEff::None, VMEff::None,      // undefined, object, int32, vec4, matrix
    VMEff::Int64, VMEff::None, VMEff::Bool, VMEff::Double, VMEff::None}};  // int64, function, null, bool, iterator
const VMOperandTexts kConvTexts = {nullptr, nullptr, "DoConv :1: illegal array use", "DoConv :1: illegal pointer use",
                               "DoConv :1: Malformed variable", "DoConv :1: Malformed variable"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* SkipBlanks(const char* text) {
    while (IsBlank(*text)) ++text;
    return text;
}

const char* TextOf(const VMTypedOperand& o) { return o.str != nullptr && o.str->text != nullptr ? o.str->text : ""; }

// The decimal number a text begins with; 0 when none does.
double TextToDouble(const char* text) {
    const char* start = SkipBlanks(text);
    double d = 0.0;
    return Number_ReadDecimal(start, start + std::strlen(start), NumberOutOfRange::Nearest, &d) != nullptr ? d : 0.0;
}

// The decimal integer a text begins with, saturated to 32 bits; 0 when none does.
int32_t TextToInt32(const char* text) {
    const char* p = SkipBlanks(text);
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint64_t magnitude = 0;
    bool overflowed = false;
    if (Number_ReadDigits(p, p + std::strlen(p), 10, &magnitude, &overflowed) == nullptr) return 0;
    if (negative) return overflowed || magnitude > uint64_t{1} << 31 ? INT32_MIN : static_cast<int32_t>(0 - magnitude);
    return overflowed || magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

// "%g": six significant digits, the exponent form when the decimal exponent is
// below -4 or at least 6, trailing zeros dropped, the exponent signed with at
// least three digits.
void FormatG(char* out, double d) {
    if (d != d) {
        std::snprintf(out, kTextSize, "nan");
        return;
    }
    if (d == 0.0) {
        std::snprintf(out, kTextSize, std::signbit(d) ? "-0" : "0");
        return;
    }
    const bool negative = d < 0;
    if (d - d != 0.0) {  // an infinity
        std::snprintf(out, kTextSize, negative ? "-inf" : "inf");
        return;
    }
    JSDecimalDigits decimal;
    JS_DoubleToDigits(negative ? -d : d, 6, &decimal);
    const int32_t n = decimal.count;
    const int32_t exponent = decimal.point - 1;
    char* w = out;
    if (negative) *w++ = '-';
    if (exponent < -4 || exponent >= 6) {
        *w++ = decimal.digits[0];
        if (n > 1) {
            *w++ = '.';
            std::memcpy(w, decimal.digits + 1, static_cast<size_t>(n - 1));
            w += n - 1;
        }
        std::snprintf(w, kTextSize - static_cast<size_t>(w - out), "e%c%03d", exponent < 0 ? '-' : '+',
                      exponent < 0 ? -exponent : exponent);
        return;
    }
    JS_FormatDigits(w, decimal.digits, n, decimal.point, false, static_cast<uint32_t>(kTextSize - (w - out)));
}

// The source as every target reads it.
struct Source {
    VMEff eff;       // Double (floats widened), Int32, Int64, Bool, String
    bool isFloat;    // a declared float
    double d;
    int64_t i;       // Int32 and Int64 (sign-extended), the word of a Bool
    const char* text;
};

Source Read(const VMTypedOperand& o) {
    Source s{o.eff, o.declared == eVMType_Float, o.d, 0, nullptr};
    if (o.declared == eVMType_Float) s.eff = VMEff::Double;
    if (o.eff == VMEff::Int32 || o.eff == VMEff::Bool) s.i = o.i32;
    if (o.eff == VMEff::Int64) s.i = o.i64;
    if (o.eff == VMEff::String) s.text = TextOf(o);
    return s;
}

double AsDouble(const Source& s) {
    switch (s.eff) {
        case VMEff::Double: return s.d;
        case VMEff::Bool: return s.i != 0 ? 1.0 : 0.0;
        case VMEff::String: return TextToDouble(s.text);
        default: return static_cast<double>(s.i);
    }
}

int64_t AsInt64(const Source& s) {
    switch (s.eff) {
        case VMEff::Double: return Number_TruncateToInt64(s.d);
        case VMEff::Bool: return s.i != 0 ? 1 : 0;
        case VMEff::String: return TextToInt32(s.text);
        default: return s.i;
    }
}

int32_t AsInt32(const Source& s) {
    if (s.eff == VMEff::Double) return Number_TruncateToInt32(s.d);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(AsInt64(s))));
}

int32_t AsBool(const Source& s) {
    switch (s.eff) {
        case VMEff::Double: return s.d > 0.5 ? 1 : 0;
        case VMEff::Int32:
        case VMEff::Int64: return s.i > 0 ? 1 : 0;
        case VMEff::Bool: return s.i != 0 ? 1 : 0;
        default: return std::strcmp(s.text, "true") == 0 ? 1 : 0;
    }
}

ScriptString* AsText(const Source& s) {
    char text[kTextSize];
    switch (s.eff) {
        case VMEff::Double: FormatG(text, s.d); break;
        case VMEff::Int32: std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(s.i)); break;
        case VMEff::Int64: std::snprintf(text, sizeof text, "%" PRId64, s.i); break;
        default: std::snprintf(text, sizeof text, "%s", s.i != 0 ? "true" : "false"); break;
    }
    return ScriptString_New(text);
}

}  // namespace

uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if ((word & (kVMConvToBooleanForm | kVMConvToNumberForm)) != 0)
        return VM_EcmaConvert((word & kVMConvToBooleanForm) != 0, word, sp, f);
    const uint32_t from = VM_FirstType(word), to = VM_SecondType(word);
    const int32_t toSize = VM_StackItemSize(to);
    if (VM_StackItemSize(from) == 0 || toSize == 0 || (from == eVMType_Variable && to == eVMType_Variable)) {
        VM_Fail(f, "DoConv :: Execution Error");
        return sp;
    }
    if (from == eVMType_Variable && VM_HasTag(f, sp, kVMTagValue) && VM_GetValue(sp).Kind() == VALUE_UNSET) {
        VM_Throw(f, "ReferenceError", "DoConv :1: Could not find variable");
        return sp;
    }
    VMTypedOperand o;
    if (!VM_TakeOperand(f, sp, from, kConvRules, kConvTexts, &o, "DoConv")) return sp;
    const Source s = Read(o);

    // The target, computed before the source lets go of its text. A string
    // staying a string moves its record on with its reference.
    uint8_t bytes[16] = {};
    uint8_t tag = VM_TagOfType(to);
    ScriptString* text = nullptr;
    ScriptValue value = ScriptValue_Undefined();
    switch (to) {
        case eVMType_Double: {
            const double d = AsDouble(s);
            std::memcpy(bytes, &d, sizeof d);
            break;
        }
        case eVMType_Float: {
            const float v = s.isFloat ? static_cast<float>(s.d)
                            : s.eff == VMEff::Int64 ? static_cast<float>(s.i)
                                                    : Number_ToSingle(AsDouble(s));
            std::memcpy(bytes, &v, sizeof v);
            break;
        }
        case eVMType_Int32: {
            const int32_t v = AsInt32(s);
            std::memcpy(bytes, &v, sizeof v);
            break;
        }
        case eVMType_Int64: {
            const int64_t v = AsInt64(s);
            std::memcpy(bytes, &v, sizeof v);
            break;
        }
        case eVMType_Bool: {
            const int32_t v = AsBool(s);
            std::memcpy(bytes, &v, sizeof v);
            break;
        }
        case eVMType_String:
            if (o.eff != VMEff::String) text = AsText(s);
            break;
        default:
            if (o.eff != VMEff::String)
                value = s.eff == VMEff::Bool ? ScriptValue_Bool(s.i != 0) : ScriptValue_Real(AsDouble(s));
            break;
    }
    if (o.eff == VMEff::String && (to == eVMType_String || to == eVMType_Variable)) {
        text = o.declared == eVMType_String ? VM_StringHandleTake(o.handle) : o.value.str;
        if (text == nullptr) text = ScriptString_New("");
        if (to == eVMType_Variable) {
            value.kind = VALUE_STRING;
            value.str = text;
        }
    } else {
        VM_ReleaseOperand(o);
    }
    VM_Tag(f, sp) = kVMTagNone;

    uint8_t* const end = sp + o.size;
    uint8_t* const at = o.size >= toSize ? end - toSize : VM_Reserve(f, end, toSize);
    if (at == nullptr) {  // the stack cannot grow: nothing is left of the source
        if (to == eVMType_Variable) ScriptValue_Free(&value);
        else ScriptString_Unref(text);
        return end;
    }
    if (to == eVMType_Variable) {
        VM_PutValue(f, at, value);
    } else if (to == eVMType_String) {
        VM_PutI32(f, at, static_cast<int32_t>(VM_StringHandleNew(text)), kVMTagString);
    } else {
        std::memcpy(at, bytes, static_cast<size_t>(toSize));
        VM_Tag(f, at) = tag;
    }
    return at;
}
