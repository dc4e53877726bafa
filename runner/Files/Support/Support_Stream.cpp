#include "Files/Support/Support_Stream.h"
