#include "Files/Base/IniFile.h"
