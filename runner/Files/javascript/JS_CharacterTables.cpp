#include "Files/javascript/JS_CharacterTables.h"

const char g_radixDigitsLower[37] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char g_radixDigitsUpper[37] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

const utf8proc_property_t* JS_GetCharProperty(uint32_t codePoint) {
    // utf8proc hands back its unassigned record for anything out of range.
    if (codePoint > 0x10FFFF) return utf8proc_get_property(-1);
    return utf8proc_get_property(static_cast<utf8proc_int32_t>(codePoint));
}

bool JS_IsWhiteSpace(int32_t codePoint) {
    switch (codePoint) {
        case 0x20: case 0x09: case 0x0A: case 0x0D: case 0x0B: case 0xA0: case 0x0C:
        case 0x2028: case 0xFEFF:
            return true;
        default:
            break;
    }
    if (codePoint >= 0 && codePoint <= 0xA0) return false;
    // Only the separator categories count: marks, format characters and
    // private-use characters are text and must survive trimming.
    switch (JS_GetCharProperty(static_cast<uint32_t>(codePoint))->category) {
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
            return true;
        default:
            return false;
    }
}

int32_t Radix_DigitValue(int32_t character, int32_t radix) {
    int32_t limit = radix < 36 ? radix : 36;
    for (int32_t i = 0; i < limit; ++i) {
        if (character == g_radixDigitsLower[i] || character == g_radixDigitsUpper[i]) return i;
    }
    return -1;
}

bool Radix_IsDigit(int32_t character, int32_t radix) {
    return Radix_DigitValue(character, radix) >= 0;
}
