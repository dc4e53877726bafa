#include "Files/Function/Function_String.h"
