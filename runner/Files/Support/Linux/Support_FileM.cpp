#include "Files/Support/Linux/Support_FileM.h"
