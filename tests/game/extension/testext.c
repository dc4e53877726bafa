/* The test extension: a small shared library the test game declares and the
 * tests load. Its functions take and return reals and texts, count their
 * calls, and post a map to the game through the callbacks the runner hands
 * to RegisterCallbacks. Plain C, as an extension author would write it. */

#include <pthread.h>
#include <stdio.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

typedef void (*PostMapEventFn)(int map, int eventNumber);
typedef int (*CreateMapFn)(int count, ...);
typedef void (*AddRealFn)(int map, const char* key, double value);
typedef void (*AddTextFn)(int map, const char* key, const char* value);

static int s_calls;  /* calls of the counted functions */
static int s_inits;
static int s_finals;
static char s_text[256];

static PostMapEventFn s_post;
static CreateMapFn s_createMap;
static AddRealFn s_addReal;
static AddTextFn s_addText;

EXPORT double testext_add(double a, double b) {
    ++s_calls;
    return a + b;
}

EXPORT const char* testext_greet(const char* name) {
    ++s_calls;
    snprintf(s_text, sizeof s_text, "Hello, %s", name != NULL ? name : "(null)");
    return s_text;
}

/* A text function that returns no text at all. */
EXPORT const char* testext_nothing(void) {
    ++s_calls;
    return NULL;
}

/* (real, text, real): each argument lands in its own decimal place; -1 for a null text. */
EXPORT double testext_mix(double a, const char* text, double b) {
    ++s_calls;
    if (text == NULL) return -1.0;
    return a * 100.0 + (double)strlen(text) * 10.0 + b;
}

/* Four texts joined with '+', so their order shows. */
EXPORT const char* testext_join4(const char* a, const char* b, const char* c, const char* d) {
    ++s_calls;
    snprintf(s_text, sizeof s_text, "%s+%s+%s+%s", a ? a : "-", b ? b : "-", c ? c : "-", d ? d : "-");
    return s_text;
}

/* Each argument weighted by its position (1, 2, 3 ...): a swapped pair changes the sum. */
EXPORT double testext_weighted5(double a1, double a2, double a3, double a4, double a5) {
    ++s_calls;
    return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5;
}

EXPORT double testext_weighted16(double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                                 double a8, double a9, double a10, double a11, double a12, double a13, double a14,
                                 double a15, double a16) {
    ++s_calls;
    return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 9 * a9 + 10 * a10 + 11 * a11 +
           12 * a12 + 13 * a13 + 14 * a14 + 15 * a15 + 16 * a16;
}

/* Five reals, a text result: the count of arguments that are above zero. */
EXPORT const char* testext_positives5(double a1, double a2, double a3, double a4, double a5) {
    ++s_calls;
    snprintf(s_text, sizeof s_text, "%d positive", (a1 > 0) + (a2 > 0) + (a3 > 0) + (a4 > 0) + (a5 > 0));
    return s_text;
}

/* The counters, not counted themselves: 1 initialisations, 2 finalisations, else calls. */
EXPORT double testext_counter(double which) {
    if (which == 1.0) return s_inits;
    if (which == 2.0) return s_finals;
    return s_calls;
}

EXPORT double testext_init(void) {
    ++s_inits;
    return 0.0;
}

/* Says so on standard output, where a test of a whole run sees that the game's end ran it. */
EXPORT double testext_final(void) {
    ++s_finals;
    printf("testext: finalised after %d calls\n", s_calls);
    fflush(stdout);
    return 0.0;
}

EXPORT void RegisterCallbacks(void* post, void* createMap, void* addReal, void* addText) {
    s_post = (PostMapEventFn)post;
    s_createMap = (CreateMapFn)createMap;
    s_addReal = (AddRealFn)addReal;
    s_addText = (AddTextFn)addText;
}

/* A map {"source": "testext", "value": 42, "extra": 7, "note": "posted"} posted
 * as the given asynchronous event; its index, or -1 before RegisterCallbacks. */
EXPORT double testext_post_map(double eventNumber) {
    if (s_post == NULL) return -1.0;
    const int map = s_createMap(2, "source", 0.0, "testext", "value", 42.0, (const char*)NULL);
    s_addReal(map, "extra", 7.0);
    s_addText(map, "note", "posted");
    s_post(map, (int)eventNumber);
    return map;
}

/* Every map callback with a map index that names no map. */
EXPORT double testext_post_bad(double mapIndex) {
    if (s_post == NULL) return -1.0;
    s_addReal((int)mapIndex, "extra", 7.0);
    s_addText((int)mapIndex, "note", "lost");
    s_post((int)mapIndex, 70);
    return 0.0;
}

static void* PostFromThread(void* result) {
    const int map = s_createMap(1, "source", 0.0, "thread");
    s_addReal(map, "extra", 1.0);
    s_post(map, 70);
    *(int*)result = map;
    return NULL;
}

/* The callbacks from a thread of the library's own: the map index the create
 * callback answered there (-1 before RegisterCallbacks or without a thread). */
EXPORT double testext_post_from_thread(void) {
    if (s_post == NULL) return -1.0;
    int map = -1;
    pthread_t thread;
    if (pthread_create(&thread, NULL, PostFromThread, &map) != 0) return -1.0;
    pthread_join(thread, NULL);
    return map;
}
