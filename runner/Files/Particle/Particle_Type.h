#pragma once
// Particle types: the recipes particles are born from. A type says which
// picture its particles show (a built-in shape or a sprite), their size and
// how it changes, how long they live, how they move, how their colour and
// alpha change over their life, whether they are drawn additively and which
// particles they make while alive and when they die.
//
// Scripts hold types by id: an index into the type table, valid while its
// slot holds a record. Every operation on an id that is not valid does
// nothing (creation excepted). Setters store their arguments as given: no
// clamping, no ordering of a minimum and a maximum; what an odd value does is
// decided where it is used. A particle keeps only its type's id and reads the
// type at every step, so a change acts at once on every living particle.
// Main thread only.

#include <cstdint>

struct Particle;

// The built-in shapes, in the order of the shape pictures.
enum ParticleShape : int32_t {
    kParticleShapePixel = 0,
    kParticleShapeDisk,
    kParticleShapeSquare,
    kParticleShapeLine,
    kParticleShapeStar,
    kParticleShapeCircle,
    kParticleShapeRing,
    kParticleShapeSphere,
    kParticleShapeFlare,
    kParticleShapeSpark,
    kParticleShapeExplosion,
    kParticleShapeCloud,
    kParticleShapeSmoke,
    kParticleShapeSnow,
    kParticleShapeCount,
};

// How the six colour values are read.
enum ParticleColourMode : int32_t {
    kParticleColourOne = 0,    // value 1
    kParticleColourTwo = 1,    // values 1, 2: start, end
    kParticleColourThree = 2,  // values 1, 2, 3: start, middle, end
    kParticleColourRGB = 3,    // red min, red max, green min, green max, blue min, blue max (0-255)
    kParticleColourHSV = 4,    // hue, saturation and value ranges (0-255)
    kParticleColourMix = 5,    // a random mix of values 1 and 2
};

// How a value between a minimum and a maximum is picked.
enum ParticleDistribution : int32_t {
    kParticleDistrLinear = 0,
    kParticleDistrGaussian = 1,     // bell-shaped around the middle
    kParticleDistrInvGaussian = 2,  // most values near both ends
};

constexpr int32_t kParticleColourValues = 6;

struct ParticleType {
    int32_t sprite;        // -1, or a sprite that does not exist: the shape is drawn
    bool animate;          // sprite frames advance with age
    bool stretch;          // the frames are spread over the particle's life
    bool randomImage;      // each particle starts at a random frame
    int32_t shape;         // ParticleShape
    float sizeMin, sizeMax, sizeIncrement, sizeWiggle;
    float xScale, yScale;
    int32_t lifeMin, lifeMax;                    // steps
    int32_t deathType, deathNumber;              // made where a particle dies
    int32_t stepType, stepNumber;                // made every step a particle lives
    float speedMin, speedMax, speedIncrement, speedWiggle;                  // pixels a step
    float directionMin, directionMax, directionIncrement, directionWiggle;  // degrees, 0 right, counter-clockwise
    float gravityAmount;                         // pixels a step added every step
    float gravityDirection;                      // degrees, 270 down
    float orientationMin, orientationMax, orientationIncrement, orientationWiggle;  // drawing angle
    bool orientationRelative;                    // the drawing angle adds the motion direction
    int32_t colourMode;                          // ParticleColourMode
    int32_t colour[kParticleColourValues];
    float alphaStart, alphaMiddle, alphaEnd;
    bool additive;
};

// --- the table ---
// The first empty slot, or one slot appended; the record gets the defaults.
int32_t Particle_TypeCreate();
// Clears, frees and empties the slot (particles of the type stay in their systems).
void Particle_TypeDestroy(int32_t id);
bool Particle_TypeExists(int32_t id);
// The record of a valid id, or null.
ParticleType* Particle_TypeGet(int32_t id);
// Every field back to its default, except the additive flag and colour values 4 to 6.
void Particle_TypeClear(int32_t id);
// Frees every type, empties the table and makes the effect presets make their types again.
void Particle_TypeFreeAll();
// The table's length (slots, empty ones included).
int32_t Particle_TypeSlotCount();

// --- setters ---
void Particle_TypeShape(int32_t id, int32_t shape);  // the sprite becomes -1
void Particle_TypeSprite(int32_t id, int32_t sprite, bool animate, bool stretch, bool random);
void Particle_TypeSize(int32_t id, float min, float max, float increment, float wiggle);
void Particle_TypeScale(int32_t id, float xScale, float yScale);
void Particle_TypeLife(int32_t id, int32_t min, int32_t max);
void Particle_TypeStep(int32_t id, int32_t number, int32_t type);
void Particle_TypeDeath(int32_t id, int32_t number, int32_t type);
void Particle_TypeSpeed(int32_t id, float min, float max, float increment, float wiggle);
void Particle_TypeDirection(int32_t id, float min, float max, float increment, float wiggle);
void Particle_TypeOrientation(int32_t id, float min, float max, float increment, float wiggle, bool relative);
void Particle_TypeGravity(int32_t id, float amount, float direction);
// Each colour setter sets its mode and its values; the others keep theirs.
void Particle_TypeColour1(int32_t id, int32_t colour);
void Particle_TypeColour2(int32_t id, int32_t colour1, int32_t colour2);
void Particle_TypeColour3(int32_t id, int32_t colour1, int32_t colour2, int32_t colour3);
void Particle_TypeColourMix(int32_t id, int32_t colour1, int32_t colour2);
void Particle_TypeColourRGB(int32_t id, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                            int32_t bmax);
void Particle_TypeColourHSV(int32_t id, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                            int32_t vmax);
void Particle_TypeAlpha1(int32_t id, float alpha);
void Particle_TypeAlpha2(int32_t id, float start, float end);  // the middle is their mean
void Particle_TypeAlpha3(int32_t id, float start, float middle, float end);
void Particle_TypeBlend(int32_t id, bool additive);

// --- what particles read ---
// A value between min and max picked with the distribution (single
// precision, draws from the engine's generator); min when max - min <= 0.
float Particle_RandomInRange(float min, float max, int32_t distribution);
// The particle's colour from its type and age: the birth colour at age 0 (or
// for a life below 1; modes 3 to 5 draw here), the blend of modes 1 and 2
// afterwards. The particle's type must exist.
void Particle_UpdateColour(Particle* particle, const ParticleType* type);
// Alpha over life: start at birth, middle at half life, end at death; the
// middle for a life below 1.
float Particle_AlphaAt(const ParticleType* type, int32_t age, int32_t life);
