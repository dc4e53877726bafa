#include "Files/IO/Linux/LoadSave.h"
