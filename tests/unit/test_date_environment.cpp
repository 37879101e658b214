// DATE$ and TIME$ at fixed instants under fixed time zones, and against strftime on the live
// clock; ENVIRON$ and ENVIRON on the process's real environment.
#include "runtime/core/run_state.h"
#include "runtime/system/date_time.h"
#include "runtime/system/environment.h"
#include "test_numbers_fixture.h"
#include "test_strings_fixture.h"

#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// The POSIX process environment, walked directly to build the expected ENVIRON$ entries.
extern char** environ;

namespace {

// The instant forced_clock returns, set per row by the tests.
int64_t forced_now_s = 0;
int64_t forced_clock() {
    return forced_now_s;
}

// Sets TZ for one test and puts the old value back.
class DateTimeTest : public NumbersTest {
  protected:
    // Keeps TZ as it was, so TearDown can restore it.
    void SetUp() override {
        NumbersTest::SetUp();
        const char* tz = getenv("TZ");
        had_tz = tz != nullptr;
        if (had_tz) saved_tz = tz;
    }
    // Puts back the system clock hook and the saved TZ; tzset makes the C library read TZ again.
    void TearDown() override {
        date_time_use_system_clock();
        if (had_tz)
            setenv("TZ", saved_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        NumbersTest::TearDown();
    }
    // Tells an unset TZ apart from one set to an empty value.
    bool had_tz = false;
    std::string saved_tz;
};

using EnvironmentTest = NumbersTest;

} // namespace

// Each row fixes the instant and a POSIX TZ; in "<-01>1" the sign means one hour west of UTC, so
// 23:59:59 UTC shows as 22:59:59.
TEST_F(DateTimeTest, FixedInstantsInFixedZones) {
    struct row {
        int64_t epoch_s;
        const char* tz;
        const char* date;
        const char* time;
    } const rows[] = {
        {1783155907, "UTC0", "07-04-2026", "09:05:07"},
        {1783155907, "EST5EDT,M3.2.0,M11.1.0", "07-04-2026", "05:05:07"}, // summer time
        {1783155907, "<+0530>-5:30", "07-04-2026", "14:35:07"},
        {946684799, "UTC0", "12-31-1999", "23:59:59"},
        {946684799, "<-01>1", "12-31-1999", "22:59:59"},
        {946684799, "<+01>-1", "01-01-2000", "00:59:59"},
        {1709164800, "UTC0", "02-29-2024", "00:00:00"},
        {0, "<+14>-14", "01-01-1970", "14:00:00"},
        {253402300799, "UTC0", "12-31-9999", "23:59:59"},
        {253402300800, "UTC0", "01-01-0000", "00:00:00"}, // year 10000 keeps four digits
    };
    // The runtime's clock hook now returns forced_now_s, so each row chooses its own instant.
    date_time_now_s = forced_clock;
    for (const row& r : rows) {
        setenv("TZ", r.tz, 1);
        forced_now_s = r.epoch_s;
        // DATE$ is month-day-year with a four-digit year, and TIME$ is 24-hour.
        EXPECT_EQ(bytes_of(date_function()), r.date) << r.epoch_s << " " << r.tz;
        EXPECT_EQ(bytes_of(time_function()), r.time) << r.epoch_s << " " << r.tz;
        EXPECT_EQ(take_error(), 0);
    }
}

TEST_F(DateTimeTest, ClockOrConversionFailureIsError5) {
    setenv("TZ", "UTC0", 1);
    date_time_now_s = forced_clock;
    // -1 is the value time() returns on failure; the other two are beyond what a broken-down date
    // can hold.
    for (const int64_t epoch_s : {int64_t(-1), INT64_MAX, INT64_MIN}) {
        forced_now_s = epoch_s;
        EXPECT_EQ(bytes_of(date_function()), "") << epoch_s;
        EXPECT_EQ(take_error(), error_illegal_function_call) << epoch_s;
        EXPECT_EQ(bytes_of(time_function()), "") << epoch_s;
        EXPECT_EQ(take_error(), error_illegal_function_call) << epoch_s;
    }
}

// Compares DATE$ and TIME$ with strftime on the real clock under three zones.
TEST_F(DateTimeTest, LiveClockMatchesStrftime) {
    struct row {
        const char* tz;
    } const rows[] = {{"UTC0"}, {"<+0530>-5:30"}, {"EST5EDT,M3.2.0,M11.1.0"}};
    for (const row& r : rows) {
        setenv("TZ", r.tz, 1);
        tzset();
        // Read again if the second turned between the two reads.
        for (;;) {
            const time_t before = time(nullptr);
            const std::string date = bytes_of(date_function());
            const std::string clock_text = bytes_of(time_function());
            // If the second turned, the two reads may straddle it, so the reads are repeated until
            // they fall within one second.
            if (time(nullptr) != before) continue;
            tm local{};
            // localtime_r uses the TZ set above, the same as the runtime.
            localtime_r(&before, &local);
            char expected_date[16] = {}, expected_time[16] = {};
            strftime(expected_date, sizeof expected_date, "%m-%d-%Y", &local);
            strftime(expected_time, sizeof expected_time, "%H:%M:%S", &local);
            EXPECT_EQ(date, expected_date) << r.tz;
            EXPECT_EQ(clock_text, expected_time) << r.tz;
            break;
        }
    }
}

// Each row runs an ENVIRON statement and then reads a name back with ENVIRON$, in order, so a row
// sees what earlier rows left.
TEST_F(EnvironmentTest, SetReplaceAndRemove) {
    // Starts without QUIZVAR, whatever the test environment held.
    unsetenv("QUIZVAR");
    struct row {
        const char* statement; // given to ENVIRON
        const char* name;      // then read back by ENVIRON$
        const char* value;
    } const rows[] = {
        {"QUIZVAR=1", "QUIZVAR", "1"},
        {"QUIZVAR=two words = more", "QUIZVAR", "two words = more"}, // the first "=" splits
        {"QUIZVAR=", "QUIZVAR", ""},                                 // an empty value removes
        {"QUIZVAR", "QUIZVAR", ""},                                  // no "=": ignored
        {"=QUIZVAR", "QUIZVAR", ""},                                 // no name: ignored
        {"=", "", ""},
        {"", "", ""},
        {"quizvar=lower", "QUIZVAR", ""}, // names keep their case
        {"quizvar=lower", "quizvar", "lower"},
        {"quizvar=", "quizvar", ""},
    };
    for (const row& r : rows) {
        environ_statement(lit(r.statement));
        EXPECT_EQ(take_error(), 0) << r.statement;
        EXPECT_EQ(bytes_of(environ_by_name(lit(r.name))), r.value) << r.statement;
    }
    // The row "QUIZVAR=" removed the variable, so at the end the C environment no longer has it
    // either.
    EXPECT_EQ(getenv("QUIZVAR"), nullptr);
}

TEST_F(EnvironmentTest, TextsAreCutAtAZeroByte) {
    // The runtime string holds 18 bytes, but the variable ends at the zero byte, as the C
    // environment does.
    environ_statement(bytes_string(std::string("QUIZVAR=left\0right", 18)));
    EXPECT_STREQ(getenv("QUIZVAR"), "left");
    // The name is cut at its zero byte too, so "QUIZVAR\0X" reads QUIZVAR.
    EXPECT_EQ(bytes_of(environ_by_name(bytes_string(std::string("QUIZVAR\0X", 9)))), "left");
    // A name holding "=" names no variable, even though getenv would find QUIZVAR's value.
    setenv("QUIZVAR", "a=b", 1);
    EXPECT_EQ(bytes_of(environ_by_name(lit("QUIZVAR=a"))), "");
    unsetenv("QUIZVAR");
}

// A 1 MiB value goes in and comes back whole.
TEST_F(EnvironmentTest, HugeValuesAreCopied) {
    const std::string huge(1 << 20, 'x');
    environ_statement(lit("QUIZVAR=" + huge));
    EXPECT_EQ(bytes_of(environ_by_name(lit("QUIZVAR"))), huge);
    // The variable is a copy: the program's string may change and the value stays.
    rt_str* text = variable("QUIZVAR=kept");
    environ_statement(text);
    text->data[8] = 'X';
    EXPECT_STREQ(getenv("QUIZVAR"), "kept");
    unsetenv("QUIZVAR");
}

// ENVIRON$(n) counts from 1 in environ's own order.
TEST_F(EnvironmentTest, ByNumberWalksTheLiveEnvironment) {
    int count = 0;
    while (environ[count] != nullptr)
        ++count;
    // The rows below use environ[0], so an empty environment cannot run this test.
    ASSERT_GT(count, 0);
    struct row {
        int32_t n;
        std::string entry;
        int32_t error;
    } const rows[] = {
        {1, environ[0], 0},
        {count, environ[count - 1], 0},
        {count + 1, "", 0}, // past the end
        {INT32_MAX, "", 0},
        {0, "", error_illegal_function_call},
        {-1, "", error_illegal_function_call},
        {INT32_MIN, "", error_illegal_function_call},
    };
    for (const row& r : rows) {
        EXPECT_EQ(bytes_of(environ_by_number(r.n)), r.entry) << r.n;
        EXPECT_EQ(take_error(), r.error) << r.n;
    }
    // A variable set later is one entry more; removed again, the walk ends where it did.
    environ_statement(lit("QUIZVAR=new"));
    bool found = false;
    for (int32_t n = 1; n <= count + 1; ++n)
        found = found || bytes_of(environ_by_number(n)) == "QUIZVAR=new";
    EXPECT_TRUE(found);
    environ_statement(lit("QUIZVAR="));
    // Once removed, position count + 1 is past the end again and reads empty.
    EXPECT_EQ(bytes_of(environ_by_number(count + 1)), "");
}
