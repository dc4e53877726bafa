// The steam built-ins: the 80 names in their order with their argument
// counts, each one's answer while the service is not initialised, and on
// the initialised side the kinds of the exceptions table, 64-bit ids read
// whole, single-precision statistics and the texts of a tag array.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../Function/BuiltinByName.h"
#include "Files/Code/Code_Array.h"
#include "Files/Steam/Steam_Friends.h"
#include "SteamServiceFixture.h"

namespace {

// What a call gives, as text: "real <n>", "text '<t>'", "int64 <n>" or "undefined".
std::string Answer(const ScriptValue& v) {
    // The kind is part of the text, so a real -1 and a 64-bit -1 do not compare equal, which
    // comparing numbers alone would miss.
    switch (v.Kind()) {
        // The cast drops the fraction: 2.5 would read "real 2". Statistics with fractions are
        // therefore compared through RealByName instead.
        case VALUE_REAL: return "real " + std::to_string(static_cast<int64_t>(v.real));
        case VALUE_INT64: return "int64 " + std::to_string(v.v64);
        case VALUE_STRING: {
            // A string value without text reads the same as an empty one.
            const char* t = ScriptValue_GetText(&v);
            return std::string("text '") + (t != nullptr ? t : "") + "'";
        }
        case VALUE_UNDEFINED: return "undefined";
        // Other kinds are shown by number, so a mismatch can be read from the failure message.
        default: return "kind " + std::to_string(v.Kind());
    }
}

// One row for each built-in; the row's position is its place in the registration order.
struct Expected {
    const char* name;
    int32_t argumentCount;
    const char* answer;
};

// The most common answer in the table below, a real and not a 64-bit number.
constexpr const char* kM1 = "real -1";

// The order matters, because row i is compared with the i-th Steam entry; a new built-in goes in
// at its registered place, and the count in the test changes with it. The answers are not uniform:
// functions that give text answer with an empty one, the user id and the query handles are 64-bit
// -1, the two resets and the start of an update give undefined, and several overlay calls give 0
// instead of -1.
const Expected kSteamBuiltins[] = {
    {"steam_activate_overlay", 1, kM1},
    {"steam_is_overlay_enabled", 0, kM1},
    {"steam_is_overlay_activated", 0, kM1},
    {"steam_get_persona_name", 0, "text ''"},
    {"steam_initialised", 0, "real 0"},
    {"steam_is_cloud_enabled_for_app", 0, kM1},
    {"steam_is_cloud_enabled_for_account", 0, kM1},
    {"steam_file_persisted", 1, kM1},
    {"steam_get_quota_total", 0, kM1},
    {"steam_get_quota_free", 0, kM1},
    {"steam_file_write", 3, kM1},
    {"steam_file_write_file", 2, kM1},
    {"steam_file_read", 1, "text ''"},
    {"steam_file_delete", 1, kM1},
    {"steam_file_exists", 1, kM1},
    {"steam_file_size", 1, kM1},
    {"steam_file_share", 1, kM1},
    {"steam_publish_workshop_file", 4, kM1},
    {"steam_is_screenshot_requested", 0, kM1},
    {"steam_send_screenshot", 3, kM1},
    {"steam_is_user_logged_on", 0, kM1},
    {"steam_get_user_steam_id", 0, "int64 -1"},
    {"steam_current_game_language", 1, "text ''"},
    {"steam_available_languages", 1, "text ''"},
    {"steam_activate_overlay_browser", 1, "real 0"},
    {"steam_activate_overlay_user", 2, "real 0"},
    {"steam_activate_overlay_store", 1, "real 0"},
    {"steam_get_user_persona_name", 1, "real 0"},
    {"steam_set_achievement", 1, kM1},
    {"steam_get_achievement", 1, kM1},
    {"steam_clear_achievement", 1, kM1},
    {"steam_set_stat_int", 2, kM1},
    {"steam_set_stat_float", 2, kM1},
    {"steam_set_stat_avg_rate", 3, kM1},
    {"steam_get_stat_int", 1, kM1},
    {"steam_get_stat_float", 1, kM1},
    {"steam_get_stat_avg_rate", 1, kM1},
    {"steam_reset_all_stats", 0, "undefined"},
    {"steam_reset_all_stats_achievements", 0, "undefined"},
    {"steam_stats_ready", 0, kM1},
    {"steam_create_leaderboard", 3, kM1},
    {"steam_upload_score", 2, kM1},
    {"steam_download_scores_around_user", 3, kM1},
    {"steam_download_scores", 3, kM1},
    {"steam_download_friends_scores", 1, kM1},
    {"steam_upload_score_buffer", 3, kM1},
    {"steam_get_app_id", 0, kM1},
    {"steam_get_user_account_id", 0, kM1},
    {"steam_ugc_download", 2, kM1},
    {"steam_ugc_create_item", 2, kM1},
    {"steam_ugc_start_item_update", 2, "undefined"},
    {"steam_ugc_set_item_title", 2, kM1},
    {"steam_ugc_set_item_description", 2, kM1},
    {"steam_ugc_set_item_visibility", 2, kM1},
    {"steam_ugc_set_item_tags", 2, kM1},
    {"steam_ugc_set_item_content", 2, kM1},
    {"steam_ugc_set_item_preview", 2, kM1},
    {"steam_ugc_submit_item_update", 2, kM1},
    {"steam_ugc_get_item_update_progress", 2, kM1},
    {"steam_ugc_subscribe_item", 1, kM1},
    {"steam_ugc_unsubscribe_item", 1, kM1},
    {"steam_ugc_num_subscribed_items", 0, kM1},
    {"steam_ugc_get_subscribed_items", 1, kM1},
    {"steam_ugc_get_item_install_info", 2, kM1},
    {"steam_ugc_get_item_update_info", 2, kM1},
    {"steam_ugc_request_item_details", 2, kM1},
    {"steam_ugc_create_query_user", 4, "int64 -1"},
    {"steam_ugc_create_query_user_ex", 7, "int64 -1"},
    {"steam_ugc_create_query_all", 3, "int64 -1"},
    {"steam_ugc_create_query_all_ex", 5, "int64 -1"},
    {"steam_ugc_query_set_cloud_filename_filter", 2, kM1},
    {"steam_ugc_query_set_match_any_tag", 2, kM1},
    {"steam_ugc_query_set_search_text", 2, kM1},
    {"steam_ugc_query_set_ranked_by_trend_days", 2, kM1},
    {"steam_ugc_query_add_required_tag", 2, kM1},
    {"steam_ugc_query_add_excluded_tag", 2, kM1},
    {"steam_ugc_query_set_return_long_description", 2, kM1},
    {"steam_ugc_query_set_return_total_only", 2, kM1},
    {"steam_ugc_query_set_allow_cached_response", 2, kM1},
    {"steam_ugc_send_query", 1, kM1},
};

using SteamBuiltinsTest = SteamServiceTest;

TEST_F(SteamBuiltinsTest, TheEightyRegisterInOrderWithTheirCountsAndFlagZero) {
    // An entry placed ahead of the Steam ones shows that registering appends to the table. They
    // begin at index 1, and the total is 1 + 80 = 81.
    Code_Function_Add("before", nullptr, 0, true);
    Function_Steam_Register();
    ASSERT_EQ(std::size(kSteamBuiltins), 80u);
    EXPECT_EQ(Function_Steam_Count(), 80);
    // Stops the test if the total is wrong, since the loop below indexes the table up to entry 80.
    ASSERT_EQ(g_BuiltinFunctionCount, 81);
    for (size_t i = 0; i < std::size(kSteamBuiltins); ++i) {
        const BuiltinFunctionEntry& entry = g_pBuiltinFunctions[i + 1];
        EXPECT_STREQ(entry.name, kSteamBuiltins[i].name) << "entry " << i;
        EXPECT_EQ(entry.argumentCount, kSteamBuiltins[i].argumentCount) << entry.name;
        EXPECT_EQ(entry.flag, 0) << entry.name;
    }
}

// Each answer is the not-initialised one, for app id 0 and for an app id whose
// service refused to start alike; arguments of any kind change nothing.
TEST_F(SteamBuiltinsTest, EveryBuiltinAnswersAsTheServiceNotInitialised) {
    // Two ways to end up not initialised: app id 0, where nothing is started, and 480, where the
    // start is made to fail.
    for (const uint32_t appId : {0u, 480u}) {
        // The second pass begins with an empty function table and a reset service, so nothing
        // carries over from the first.
        Code_Function_Free();
        Steam_ResetForTests();
        // With app id 0 Start is not called, so the test registers the built-ins itself. On the
        // other path they must be there once Start returns, even though it fails, or the lookup
        // below stops the test.
        if (appId == 0) Function_Steam_Register();
        else ASSERT_FALSE(Start("init_safe_fails\n"));
        for (const Expected& e : kSteamBuiltins) {
            int32_t id = -1;
            ASSERT_TRUE(Code_Function_FindId(e.name, &id)) << e.name;
            std::vector<ScriptValue> args;
            // Arguments alternate between the text "x" and the number 7, so three of them are "x",
            // 7, "x". Many are of the wrong kind for their function, which must not change the
            // answer.
            for (int32_t i = 0; i < e.argumentCount; ++i) {
                ScriptValue text = ScriptValue_Undefined();
                ScriptValue_InitString(&text, "x");
                args.push_back(i % 2 == 0 ? text : ScriptValue_Real(7));
                // On odd positions the text was not stored and is released here. On even ones args
                // holds it, and the loop at the end releases it.
                if (i % 2 != 0) ScriptValue_Free(&text);
            }
            // The result starts as undefined, so a built-in that answers undefined may simply
            // leave it alone.
            ScriptValue result = ScriptValue_Undefined();
            // The handler is called straight from the table, with null for the two pointers
            // between the result and the argument count.
            g_pBuiltinFunctions[id].handler(&result, nullptr, nullptr, e.argumentCount, args.data());
            EXPECT_EQ(Answer(result), e.answer) << e.name << " with app id " << appId;
            // Some answers are strings, so the result needs releasing in each round.
            ScriptValue_Free(&result);
            for (ScriptValue& a : args) ScriptValue_Free(&a);
        }
    }
}

TEST_F(SteamBuiltinsTest, InitialisedAnswersTakeTheKindsOfTheExceptionsTable) {
    ASSERT_TRUE(Start());
    Step();  // the statistics arrive
    // The name is asked of the service, so the test does not depend on which one the fixture uses.
    const std::string persona = SteamFriends_GetPersonaName();
    // The rows run in order and some lean on earlier ones. The file has to be written before it is
    // read back, and a length of 3 stores "abc" out of "abcdef". The started update gets handle 0,
    // which the next row uses with a number where an array of tags belongs, and that is answered
    // with 0.
    const struct {
        const char* name;
        std::vector<Val> args;
        std::string answer;
    } cases[] = {
        {"steam_initialised", {}, "real 1"},
        {"steam_stats_ready", {}, "real 1"},
        {"steam_get_persona_name", {}, "text '" + persona + "'"},
        {"steam_current_game_language", {0}, "text 'english'"},
        {"steam_available_languages", {0}, "text 'english'"},
        {"steam_get_app_id", {}, "real 480"},
        {"steam_file_read", {"missing.txt"}, "text ''"},
        {"steam_file_write", {"f.txt", "abcdef", 3}, "real 1"},
        {"steam_file_read", {"f.txt"}, "text 'abc'"},
        {"steam_activate_overlay", {6}, "real 0"},
        {"steam_activate_overlay_browser", {"https://example.org/"}, "real 1"},
        {"steam_activate_overlay_store", {480}, "real 1"},
        {"steam_reset_all_stats", {}, "undefined"},
        {"steam_reset_all_stats_achievements", {}, "undefined"},
        {"steam_ugc_start_item_update", {480, 5}, "int64 0"},
        {"steam_ugc_set_item_tags", {0, 7}, "real 0"},
    };
    for (const auto& c : cases) {
        const Val r = CallByName(c.name, c.args);
        EXPECT_EQ(Answer(r.v), c.answer) << c.name;
    }
    const Val user = CallByName("steam_get_user_steam_id");
    ASSERT_EQ(user.v.Kind(), VALUE_INT64);
    // The script value is signed and the service's id unsigned, so the comparison is made on the
    // unsigned form.
    EXPECT_EQ(static_cast<uint64_t>(user.v.v64), SteamUser_GetSteamId());
    const Val query = CallByName("steam_ugc_create_query_all", {0, 0, 1});
    ASSERT_EQ(query.v.Kind(), VALUE_INT64);
    // The exact handle does not matter, but it must not be the -1 of a failed call.
    EXPECT_GT(query.v.v64, 0);
}

TEST_F(SteamBuiltinsTest, IdsAreReadWholeStatisticsInSinglePrecisionAndTagsFromTheArraysTexts) {
    ASSERT_TRUE(Start());
    Step();
    // A Steam id does not fit a double: a reader that went through one would lose its low bits.
    const Val user = CallByName("steam_get_user_steam_id");
    // The id goes back in as the value it came out as. The name request is answered by an event,
    // and the id recorded there shows whether every bit survived the trip.
    CallByName("steam_get_user_persona_name", {user});
    const std::vector<SteamEvent> persona = OfType(Deliver(), "user_persona_name");
    ASSERT_EQ(persona.size(), 1u);
    // Event fields are text, with "i64:" in front of a 64-bit number.
    EXPECT_EQ(persona[0]["steamid"], "i64:" + std::to_string(user.v.v64));

    EXPECT_EQ(Answer(CallByName("steam_set_stat_float", {"ratio", 2.5}).v), "real 1");
    // 2.5 has an exact binary form, so it comes back unchanged whatever the precision.
    EXPECT_EQ(RealByName("steam_get_stat_float", {"ratio"}), 2.5);
    EXPECT_EQ(Answer(CallByName("steam_set_stat_float", {"third", 1.0 / 3}).v), "real 1");
    // A third has no exact form, so a float and a double of it differ. Comparing with 1.0f / 3
    // widened to double fails if the value was kept as a double.
    EXPECT_EQ(RealByName("steam_get_stat_float", {"third"}), static_cast<double>(1.0f / 3)) << "kept as a float";

    CallByName("steam_ugc_create_item", {480, 0});
    Step();
    const std::vector<SteamEvent> created = OfType(Deliver(), "ugc_create_item");
    ASSERT_EQ(created.size(), 1u);
    // substr(4) drops the four characters of "i64:" before the number is parsed. It is parsed as
    // unsigned and then cast to the signed type that script values hold.
    const Val item(ScriptValue_Int64(static_cast<int64_t>(std::stoull(created[0]["published_file_id"].substr(4)))));
    // From here the order counts: start the update, set the tags on its handle, submit it, let it
    // run, and ask for the details after that.
    const Val update = CallByName("steam_ugc_start_item_update", {480, item});
    ASSERT_EQ(update.v.Kind(), VALUE_INT64);
    Val tags;
    // The number comes first, so a reader that stopped at an element that is not text would lose
    // both tags.
    const Val elements[] = {Val(7), Val("red"), Val("blue")};
    for (int32_t i = 0; i < 3; ++i) ScriptArray_SetElement(tags.get(), elements[i].p(), i);
    EXPECT_EQ(Answer(CallByName("steam_ugc_set_item_tags", {update, tags}).v), "real 1");
    CallByName("steam_ugc_submit_item_update", {update, "tags"});
    // The submission is given six steps before the details are requested, so the answer shows the
    // item with its new tags.
    Step(6);
    CallByName("steam_ugc_request_item_details", {item, 0});
    Step();
    const std::vector<SteamEvent> details = OfType(Deliver(), "ugc_item_details");
    ASSERT_EQ(details.size(), 1u);
    // The two texts are joined with a comma in array order, and the 7 leaves no empty place
    // behind.
    EXPECT_EQ(details[0]["tags"], "red,blue") << "the number is passed over";
}

}  // namespace
