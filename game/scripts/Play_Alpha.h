#pragma once
// An instance keeps image_alpha in single precision, so a bound such as 0.6
// or 0.49 reads back a little off the double the code stored. A pulse that
// turns when its alpha meets a bound compares at that precision: compared as
// doubles the bound is never met and the pulse sticks there.

inline bool Play_AlphaAtBound(double alpha, double bound) {
    return static_cast<float>(alpha) == static_cast<float>(bound);
}
