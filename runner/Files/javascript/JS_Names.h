#pragma once
// The fixed property names the object runtime looks up, each hashed once by
// the compiler: the lookups take these records, so no lookup hashes its
// name's text again (the internal names are read at every property access,
// call and Array write). Names that scripts supply are hashed as they come.

#include "Files/Code/Code_HashedName.h"

inline constexpr HashedName kJSNamePrototype{"[[Prototype]]"};
inline constexpr HashedName kJSNameClass{"[[Class]]"};
inline constexpr HashedName kJSNameExtensible{"[[Extensible]]"};
inline constexpr HashedName kJSNamePrimitiveValue{"[[PrimitiveValue]]"};
inline constexpr HashedName kJSNamePrimitiveValueUtf16{"[[PrimitiveValue_UTF16]]"};
inline constexpr HashedName kJSNameGetOwnProperty{"[[GetOwnProperty]]"};
inline constexpr HashedName kJSNameDefineOwnProperty{"[[DefineOwnProperty]]"};
inline constexpr HashedName kJSNameDelete{"[[Delete]]"};
inline constexpr HashedName kJSNameCallScript{"[[Call_Script]]"};
inline constexpr HashedName kJSNameCallCpp{"[[Call_Cpp]]"};
inline constexpr HashedName kJSNameCallCppBuiltin{"[[Call_Cpp_Builtin]]"};
inline constexpr HashedName kJSNameConstruct{"[[Construct]]"};
inline constexpr HashedName kJSNameScope{"[[Scope]]"};
inline constexpr HashedName kJSNameLength{"length"};
