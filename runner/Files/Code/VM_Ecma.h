#pragma once
// Inside the interpreter: the ECMAScript forms of the operator instructions
// (the instruction's mode nibble, or the conversion's form bits, selects
// them). Operands are taken as values, right first; an unset operand throws a
// ReferenceError and a failed conversion a TypeError, both catchable, after
// which the operands are gone and nothing is pushed. A conversion that left
// an exception pending ends the instruction the same way.

#include <cstdint>

#include "Files/Code/VM_Stack.h"

enum class VMEcmaArith { Add, AddNumbers, Sub, Mul, Div, Mod };
enum class VMEcmaBit { And, Or, Xor, Shl, Shr, ShrUnsigned };

uint8_t* VM_EcmaArithmetic(VMEcmaArith op, uint32_t word, uint8_t* sp, VMFrame* f);
uint8_t* VM_EcmaBitwise(VMEcmaBit op, uint32_t word, uint8_t* sp, VMFrame* f);
// neg mode 1 (minus) and 2 (plus); not mode 1 (logical) and 2 (complement).
uint8_t* VM_EcmaUnary(bool negate, uint32_t mode, uint32_t word, uint8_t* sp, VMFrame* f);
// conv bit 8 (to a bool item) or bit 9 (to a real).
uint8_t* VM_EcmaConvert(bool toBoolean, uint32_t word, uint8_t* sp, VMFrame* f);
// set kinds 7 to 15.
uint8_t* VM_EcmaCompare(uint32_t kind, uint32_t word, uint8_t* sp, VMFrame* f);

// The ECMAScript remainder (NaN for a zero divisor, the dividend for an infinite one).
double VM_EcmaRemainder(double n, double d);
