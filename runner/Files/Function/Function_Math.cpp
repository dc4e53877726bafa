#include "Files/Function/Function_Math.h"
