#include "Files/Function/Function_Utf8.h"
