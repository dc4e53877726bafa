#pragma once
// SDL is opened on the first call of one of its functions (SdlLibrary.cpp).

// Whether it was opened: until it is, nothing can have started any of its parts.
bool SdlLibrary_IsOpen();
