// URL opening: only http, https and mailto reach xdg-open, as one argument;
// file references and file URLs are refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "Files/Extension/Vexa_Url.h"
#include "Linux/PlatformServicesM.h"

namespace {

// Checks which URLs are handed to the program launcher and which are refused with a script error.
// UrlTest installs RecordSpawn in place of the real launcher, so no process starts and every
// argument list ends up in s_started for the test to inspect. Open wraps the call to the built-in
// and returns its numeric answer. The list is shared, so it is cleared before each test and again
// between cases that count launches.
std::vector<std::vector<std::string>> s_started;

bool RecordSpawn(const char* const* argv) {
    std::vector<std::string> args;
    // The argument list ends with a null pointer, which is not recorded. The strings are copied,
    // so they stay readable after the caller's array is gone.
    for (const char* const* a = argv; *a != nullptr; ++a) args.emplace_back(*a);
    s_started.push_back(args);
    return true;
}

class UrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_started.clear();
        Platform_SetSpawner(RecordSpawn);
    }
    void TearDown() override { Platform_SetSpawner(nullptr); }

    // url_open with one argument: its real result (NaN when not set).
    static double Open(const char* url, int32_t argc = 1) {
        ScriptValue args[3];
        // All three slots hold a valid value, so the call with argc 3 has real arguments to read
        // behind the URL.
        for (ScriptValue& a : args) a = ScriptValue_Real(0);
        ScriptValue_InitString(&args[0], url);
        ScriptValue result = ScriptValue_Undefined();
        F_UrlOpen(&result, nullptr, nullptr, argc, args);
        ScriptValue_Free(&args[0]);
        return result.Kind() == VALUE_REAL ? result.real : NAN;
    }
};

TEST_F(UrlTest, WebAndMailLinksStartXdgOpenWithTheUrlAsOneArgument) {
    ErrorCapture errors;
    // The first URL holds a space, quotes and an ampersand, and must still arrive as one unchanged
    // element. The second shows that the scheme is matched without regard to case.
    for (const char* url : {"https://example.org/a b?c=\"d\"&e", "HTTP://example.org", "mailto:me@example.org"}) {
        s_started.clear();
        EXPECT_EQ(Open(url), 0.0) << url;
        ASSERT_EQ(s_started.size(), 1u) << url;
        EXPECT_EQ(s_started[0], (std::vector<std::string>{"xdg-open", url})) << "no shell, no quoting";
    }
    s_started.clear();
    EXPECT_EQ(Open("https://example.org", 3), 0.0) << "url_open_full passes on its first argument only";
    EXPECT_EQ(s_started.size(), 1u);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(UrlTest, OtherSchemesAreRefusedWithoutStartingAnything) {
    // Refusals come in two forms: 1 when a scheme is present but not allowed, and 0 for a file URL
    // or a missing protocol. "C:/missing.txt" counts as the latter, despite its colon.
    const struct {
        const char* url;
        double result;
        const char* report;
    } cases[] = {
        {"javascript:alert(1)", 1, "Could not launch openUrl"},
        {"ftp://example.org", 1, "Could not launch openUrl"},
        {"-e https://x", 1, "Could not launch openUrl"},  // no option can reach xdg-open
        {"FILE:/etc/passwd", 0, "file URI protocol not support."},
        {"file:///etc/passwd", 0, "file URI protocol not support."},
        {"C:/missing.txt", 0, "Protocol missing from URL."},
        {"missing; rm -rf ~", 0, "Protocol missing from URL."},
    };
    for (const auto& c : cases) {
        ErrorCapture errors;
        EXPECT_EQ(Open(c.url), c.result) << c.url;
        EXPECT_TRUE(errors.Says(c.report)) << c.url << ": " << errors.Report();
    }
    EXPECT_TRUE(s_started.empty());
    // The prefix adds 20 characters to kUrlMaxLength, so the URL is certain to exceed the limit.
    const std::string longUrl = "https://example.org/" + std::string(kUrlMaxLength, 'a');
    ErrorCapture errors;
    EXPECT_EQ(Open(longUrl.c_str()), 1.0) << "a URL too long is refused, not cut";
    EXPECT_TRUE(s_started.empty());
}

TEST_F(UrlTest, ArgumentChecks) {
    ErrorCapture errors;
    ScriptValue number = ScriptValue_Real(3);
    ScriptValue result = ScriptValue_Undefined();
    F_UrlOpen(&result, nullptr, nullptr, 1, &number);
    EXPECT_EQ(result.real, 0.0);
    EXPECT_TRUE(errors.Says("Illegal argument type"));
    errors.Reset();
    // The array still holds a value, but a count of 0 must be refused on the count alone.
    F_UrlOpen(&result, nullptr, nullptr, 0, &number);
    EXPECT_TRUE(errors.Says("Illegal argument count"));
    ScriptValue domain = ScriptValue_Undefined();
    F_UrlGetDomain(&domain, nullptr, nullptr, 1, &number);
    // The domain is "localhost" even when the argument is a number.
    EXPECT_STREQ(ScriptValue_GetText(&domain), "localhost");
    ScriptValue_Free(&domain);
}

TEST(OpenUrlText, SlashesAreNormalisedBeforeOpening) {
    // Runs of slashes shrink to one, except right after a colon, where two remain: ":///" becomes
    // "://" and "//" before "c" becomes "/".
    EXPECT_EQ(OpenURL_Normalise("a:///b//c"), "a://b/c");
    // Backslashes turn into slashes first, giving "//server/share", and the leading pair then
    // shrinks to one.
    EXPECT_EQ(OpenURL_Normalise("\\\\server\\share"), "/server/share");
    EXPECT_EQ(OpenURL_Normalise("http://h//p///q"), "http://h/p/q");
    EXPECT_EQ(OpenURL_Normalise("//"), "/");
}

}  // namespace
