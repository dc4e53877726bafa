#include "Files/Buffer/Buffer_Standard.h"

// The base destructor frees the owned block.
Buffer_Standard::~Buffer_Standard() = default;
