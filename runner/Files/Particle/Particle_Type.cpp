/*
 * Keeps the type records behind the ids in one table and turns their ranges into the colours,
 * alphas and random values that particles show. Creation resets a zeroed record to its defaults,
 * setters look the id up and overwrite fields, and the functions at the end read a record handed
 * to them. Colour ranges are picked through the same range function that other callers can use,
 * with a rejection-sampled bell curve behind two of its distributions. Emptying the whole table
 * must also notify the effects, so that their preset types are made again.
 */
#include "Files/Particle/Particle_Type.h"

#include <cmath>

#include "Files/Graphics_API/GR_Colour.h"
#include "Files/Particle/Particle_Effect.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Table.h"
#include "Platform/Random.h"

namespace {

// Owns the records. Slots hold pointers, so growing the table moves no record, and a pointer from
// Particle_TypeGet lasts until its type is freed.
cARRAY_MEMORY<ParticleType> s_types;

constexpr uint32_t kWhite = 0xFFFFFF;

// A range bound of the RGB and HSV modes: the colour value as an unsigned 32-bit number.
float RangeBound(int32_t value) { return static_cast<float>(static_cast<uint32_t>(value)); }

// The low byte of a pick from a bound range (picks lie in 0 .. 2^32, so they fit 64 bits).
uint8_t PickByte(int32_t min, int32_t max) {
    // A negative bound counts as a huge one: -1 becomes about 2^32, not a value below 0.
    const float pick = Particle_RandomInRange(RangeBound(min), RangeBound(max), kParticleDistrLinear);
    // The cast drops the fraction and the mask wraps: a pick of 300.7 becomes 300, then 44.
    return static_cast<uint8_t>(static_cast<int64_t>(pick) & 0xFF);
}

// One try of the bell-shaped pick: x in [-3, 3) accepted with chance e^(-x^2 / 2).
float GaussianDraw() {
    // Rejection sampling: x = 0 has y = 1 and passes at once, while x near 3 has y = e^-4.5, about
    // 0.011, and mostly is drawn again. A try takes two random numbers, so how many a pick
    // consumes varies.
    float x = 0.0f;
    float y = 0.0f;
    do {
        x = (static_cast<float>(Random_Real(1.0)) - 0.5f) * 6.0f;
        y = std::exp(-x * x / 2.0f);
    } while (!(static_cast<float>(Random_Real(1.0)) < y));
    return x;
}

}  // namespace

// --- the table ---

int32_t Particle_TypeCreate() {
    const int32_t id = ParticleTable_Add(&s_types);
    // The zeroed record is not yet the default one (its size, scale and life would be 0). The
    // fields that clearing preserves are still zero here, so a new type starts without additive
    // drawing.
    Particle_TypeClear(id);
    return id;
}

// The emptied slot can be handed out by a later Particle_TypeCreate; particles that still carry
// the old id then read the new type.
void Particle_TypeDestroy(int32_t id) {
    Particle_TypeClear(id);
    ParticleTable_Remove(&s_types, id);
}

bool Particle_TypeExists(int32_t id) { return Particle_TypeGet(id) != nullptr; }

ParticleType* Particle_TypeGet(int32_t id) { return ParticleTable_Get(s_types, id); }

// An upper bound for walking the ids, not a count of types: a slot below it may be empty, so a
// loop still has to test for null.
int32_t Particle_TypeSlotCount() { return s_types.length; }

void Particle_TypeClear(int32_t id) {
    ParticleType* t = Particle_TypeGet(id);
    if (t == nullptr) return;
    // Built aside from zeros, so fields not named below (speeds, increments, wiggles, orientation,
    // step and death) end up 0, while the old record stays readable for the values carried over.
    ParticleType d{};
    d.sprite = -1;
    d.animate = true;
    d.shape = kParticleShapePixel;
    d.sizeMin = d.sizeMax = 1.0f;
    d.xScale = d.yScale = 1.0f;
    d.lifeMin = d.lifeMax = 100;
    // Has no effect by itself, as the gravity amount is reset to 0.
    d.gravityDirection = 270.0f;
    d.colourMode = kParticleColourOne;
    d.colour[0] = d.colour[1] = d.colour[2] = static_cast<int32_t>(kWhite);
    // Indices 3 to 5 survive a clear, though a one-colour type does not read them; they matter
    // again once an RGB or HSV mode is chosen.
    d.colour[3] = t->colour[3];
    d.colour[4] = t->colour[4];
    d.colour[5] = t->colour[5];
    d.alphaStart = d.alphaMiddle = d.alphaEnd = 1.0f;
    d.additive = t->additive;
    *t = d;
}

void Particle_TypeFreeAll() {
    s_types.SetLength(0);  // frees every record
    // Without this the effects would go on using ids whose slots are gone or, later, belong to
    // other types.
    Effect_ForgetTypes();
}

// --- setters ---

void Particle_TypeShape(int32_t id, int32_t shape) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->shape = shape;
        // An existing sprite takes precedence over the shape, so it has to be dropped for the
        // shape to show.
        t->sprite = -1;
    }
}

void Particle_TypeSprite(int32_t id, int32_t sprite, bool animate, bool stretch, bool random) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        // The shape is left alone and is what gets drawn if this sprite does not exist.
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->randomImage = random;
    }
}

void Particle_TypeSize(int32_t id, float min, float max, float increment, float wiggle) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->sizeMin = min;
        t->sizeMax = max;
        t->sizeIncrement = increment;
        t->sizeWiggle = wiggle;
    }
}

void Particle_TypeScale(int32_t id, float xScale, float yScale) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->xScale = xScale;
        t->yScale = yScale;
    }
}

void Particle_TypeLife(int32_t id, int32_t min, int32_t max) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->lifeMin = min;
        t->lifeMax = max;
    }
}

void Particle_TypeStep(int32_t id, int32_t number, int32_t type) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        // The number comes before the type here and in Particle_TypeDeath, the reverse of the
        // record's field order; both are int32_t, so a swapped call still compiles.
        t->stepNumber = number;
        t->stepType = type;
    }
}

void Particle_TypeDeath(int32_t id, int32_t number, int32_t type) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->deathNumber = number;
        t->deathType = type;
    }
}

void Particle_TypeSpeed(int32_t id, float min, float max, float increment, float wiggle) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->speedMin = min;
        t->speedMax = max;
        t->speedIncrement = increment;
        t->speedWiggle = wiggle;
    }
}

void Particle_TypeDirection(int32_t id, float min, float max, float increment, float wiggle) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->directionMin = min;
        t->directionMax = max;
        t->directionIncrement = increment;
        t->directionWiggle = wiggle;
    }
}

void Particle_TypeOrientation(int32_t id, float min, float max, float increment, float wiggle, bool relative) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->orientationMin = min;
        t->orientationMax = max;
        t->orientationIncrement = increment;
        t->orientationWiggle = wiggle;
        t->orientationRelative = relative;
    }
}

void Particle_TypeGravity(int32_t id, float amount, float direction) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->gravityAmount = amount;
        t->gravityDirection = direction;
    }
}

void Particle_TypeColour1(int32_t id, int32_t colour) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->colourMode = kParticleColourOne;
        t->colour[0] = colour;
    }
}

void Particle_TypeColour2(int32_t id, int32_t colour1, int32_t colour2) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->colourMode = kParticleColourTwo;
        t->colour[0] = colour1;
        t->colour[1] = colour2;
    }
}

void Particle_TypeColour3(int32_t id, int32_t colour1, int32_t colour2, int32_t colour3) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->colourMode = kParticleColourThree;
        t->colour[0] = colour1;
        t->colour[1] = colour2;
        t->colour[2] = colour3;
    }
}

void Particle_TypeColourMix(int32_t id, int32_t colour1, int32_t colour2) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->colourMode = kParticleColourMix;
        t->colour[0] = colour1;
        t->colour[1] = colour2;
    }
}

namespace {

// Overwrites all six values as three min, max pairs; the modes with fewer colours then find the
// first of these in their own places.
void SetSixValues(int32_t id, int32_t mode, const int32_t (&values)[kParticleColourValues]) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->colourMode = mode;
        for (int32_t i = 0; i < kParticleColourValues; ++i) t->colour[i] = values[i];
    }
}

}  // namespace

void Particle_TypeColourRGB(int32_t id, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                            int32_t bmax) {
    SetSixValues(id, kParticleColourRGB, {rmin, rmax, gmin, gmax, bmin, bmax});
}

void Particle_TypeColourHSV(int32_t id, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                            int32_t vmax) {
    SetSixValues(id, kParticleColourHSV, {hmin, hmax, smin, smax, vmin, vmax});
}

void Particle_TypeAlpha1(int32_t id, float alpha) { Particle_TypeAlpha3(id, alpha, alpha, alpha); }

void Particle_TypeAlpha2(int32_t id, float start, float end) {
    // The mean makes both halves of life one straight line: from 1 to 0 the middle is 0.5, and at
    // a quarter of life alpha is 0.75.
    Particle_TypeAlpha3(id, start, (start + end) / 2.0f, end);
}

void Particle_TypeAlpha3(int32_t id, float start, float middle, float end) {
    if (ParticleType* t = Particle_TypeGet(id)) {
        t->alphaStart = start;
        t->alphaMiddle = middle;
        t->alphaEnd = end;
    }
}

void Particle_TypeBlend(int32_t id, bool additive) {
    if (ParticleType* t = Particle_TypeGet(id)) t->additive = additive;
}

// --- what particles read ---

float Particle_RandomInRange(float min, float max, int32_t distribution) {
    const float d = max - min;
    // Equal or reversed bounds give min and draw nothing, so the generator's sequence does not
    // advance.
    if (d <= 0.0f) return min;
    // Shifts the draw from [-3, 3) to [0, 6) and scales it: between 10 and 20, a draw of 0 gives
    // 10 + 10 * 3 / 6 = 15.
    if (distribution == kParticleDistrGaussian) return min + d * (GaussianDraw() + 3.0f) / 6.0f;
    if (distribution == kParticleDistrInvGaussian) {
        float x = GaussianDraw();
        // Moves the negative half of the bell to the far end, splitting its peak: between 10 and
        // 20, a draw of 0.6 gives 11 and -0.6 becomes 5.4 and gives 19.
        if (x < 0.0f) x += 6.0f;
        return min + d * x / 6.0f;
    }
    // Any unknown distribution is also picked linearly.
    return min + d * static_cast<float>(Random_Real(1.0));
}

void Particle_UpdateColour(Particle* p, const ParticleType* t) {
    const uint32_t c1 = static_cast<uint32_t>(t->colour[0]), c2 = static_cast<uint32_t>(t->colour[1]),
                   c3 = static_cast<uint32_t>(t->colour[2]);
    if (p->age > 0 && p->life > 0) {
        if (t->colourMode == kParticleColourTwo) {
            // Capped so that an age beyond the life holds the end colour.
            const float f = std::fmin(static_cast<float>(p->age) / static_cast<float>(p->life), 1.0f);
            p->colour = static_cast<int32_t>(GR_Colour_Merge(c1, c2, f));
        } else if (t->colourMode == kParticleColourThree) {
            // Runs from 0 to 2, one unit for each half of life: age 75 of 100 gives 1.5, a
            // half-and-half blend of the second and third colours.
            const float f = 2.0f * static_cast<float>(p->age) / static_cast<float>(p->life);
            if (f > 2.0f) p->colour = static_cast<int32_t>(c3);
            else if (f >= 1.0f) p->colour = static_cast<int32_t>(GR_Colour_Merge(c2, c3, f - 1.0f));
            else p->colour = static_cast<int32_t>(GR_Colour_Merge(c1, c2, f));
        }
        // The other modes keep their birth colour; drawing again here would make the particle
        // flicker, and a changed first colour does not reach particles already past age 0.
        return;
    }
    switch (t->colourMode) {
        case kParticleColourOne:
        case kParticleColourTwo:
        case kParticleColourThree:
            p->colour = static_cast<int32_t>(c1);
            break;
        case kParticleColourRGB: {
            // Separate statements fix the order of the draws as red, green, blue; inside one
            // expression it would be unspecified.
            const uint32_t r = PickByte(t->colour[0], t->colour[1]);
            const uint32_t g = PickByte(t->colour[2], t->colour[3]);
            const uint32_t b = PickByte(t->colour[4], t->colour[5]);
            // Red sits in the low byte: red 255, green 128, blue 0 gives 0x0080FF.
            p->colour = static_cast<int32_t>(b << 16 | g << 8 | r);
            break;
        }
        case kParticleColourHSV: {
            // A braced list is evaluated left to right, so hue, saturation and value are drawn in
            // that order.
            const uint8_t hsv[3] = {PickByte(t->colour[0], t->colour[1]), PickByte(t->colour[2], t->colour[3]),
                                    PickByte(t->colour[4], t->colour[5])};
            p->colour = static_cast<int32_t>(GR_Colour_FromHSV(hsv));
            break;
        }
        case kParticleColourMix:
            p->colour = static_cast<int32_t>(GR_Colour_Merge(c1, c2, static_cast<float>(Random_Real(1.0))));
            break;
        default:
            break;
    }
}

float Particle_AlphaAt(const ParticleType* t, int32_t age, int32_t life) {
    // Also keeps the division below from dividing by zero.
    if (life < 1) return t->alphaMiddle;
    // Runs from 0 at birth through 1 at half life to 2 at death: age 75 of 100 gives 1.5, half the
    // middle alpha plus half the end alpha.
    const float c = 2.0f * static_cast<float>(age) / static_cast<float>(life);
    if (c < 1.0f) return (1.0f - c) * t->alphaStart + c * t->alphaMiddle;
    return (2.0f - c) * t->alphaMiddle + (c - 1.0f) * t->alphaEnd;
}
