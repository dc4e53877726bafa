#include "Files/Buffer/Buffer_CRC32.h"
