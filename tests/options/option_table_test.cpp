/*
 * Tests ParseCommandLine, OptionsSynopsis and OptionsHelp against a small option table. Each row
 * gives a name, an alias, a value kind, a value name, help text, the modes the option goes with
 * and, for selectors, the mode it selects. Outcome turns a parse into one line of text, or into
 * the UsageError message, so each test row states its whole expected result as a single string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/option_table.h"
#include "support/table_rows.h"

namespace {

// Modes are bits, so a row can go with several at once, as --out does with kRun | kServe. --serve
// and --watch select kServe and kWatch; --help takes kEveryMode and fits any of them.
constexpr OptionModes kRun = kDefaultMode;
constexpr OptionModes kServe = 2U;
constexpr OptionModes kWatch = 4U;

// A small program: runs by default; --serve and --watch each select a mode.
const std::vector<OptionSpec> kTable = {
    {"--fast", "-f", OptionValue::None, "", "go fast", kRun},
    {"--out", "", OptionValue::Required, "FILE", "write FILE", kRun | kServe},
    {"--log", "", OptionValue::Optional, "FILE", "log, to FILE when given", kRun},
    {"--serve", "", OptionValue::None, "", "serve", kServe, kServe},
    {"--port", "", OptionValue::Required, "N", "listen on N", kServe},
    {"--watch", "", OptionValue::Required, "DIR", "watch DIR", kWatch, kWatch},
    {"--help", "", OptionValue::None, "", "help", kEveryMode},
};

// Each option given as NAME or NAME=VALUE, then the operands after "|".
std::string Outcome(const std::vector<std::string>& arguments, bool loneDashIsOperand) {
    // Each option is shown by its row's first name, so the alias "-f" appears as "--fast". A value
    // appears only when given, so "--log" without one prints bare.
    try {
        const ParsedCommandLine parsed =
            ParseCommandLine(kTable, arguments, {.loneDashIsOperand = loneDashIsOperand});
        std::string shown;
        for (const ParsedOption& option : parsed.options) {
            shown += std::string(kTable[option.row].name) +
                     (option.value ? "=" + *option.value : "") + " ";
        }
        shown += "|";
        for (const std::string& operand : parsed.operands) {
            shown += " " + operand;
        }
        return shown;
    } catch (const UsageError& error) {
        return std::string("error: ") + error.what();
    }
}

// loneDashIsOperand defaults to true; only the "lone dash as option" row turns it off, and then
// "-" becomes an unknown option.
struct ParseCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* outcome;
    bool loneDashIsOperand = true;
};

// gtest prints a failing row by its name rather than dumping the struct.
void PrintTo(const ParseCase& row, std::ostream* out) {
    *out << row.name;
}

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, ReadsTheArgumentsByTheTable) {
    const ParseCase& row = GetParam();
    EXPECT_EQ(Outcome(row.arguments, row.loneDashIsOperand), row.outcome);
}

// The value splits off at the first '=', so "--out=a=b" gives "a=b". A Required value is taken
// even when it starts with a dash. Mode checks cover the whole line, not the order: --port before
// --serve is accepted. A default-mode option or a second selector next to --serve is refused,
// naming the selector.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseCommandLineTest,
    testing::Values(
        ParseCase{"flag and alias", {"--fast", "-f", "x"}, "--fast --fast | x"},
        ParseCase{"value after a blank", {"--out", "a.txt"}, "--out=a.txt |"},
        ParseCase{"value after equals", {"--out=a=b"}, "--out=a=b |"},
        ParseCase{"value may begin with a dash", {"--out", "-"}, "--out=- |"},
        ParseCase{"missing value", {"--out"}, "error: --out needs a value"},
        ParseCase{"optional value left out", {"--log", "x"}, "--log | x"},
        ParseCase{"optional value given", {"--log=l.txt"}, "--log=l.txt |"},
        ParseCase{"flag with a value is unknown", {"--fast=1"}, "error: unknown option --fast=1"},
        ParseCase{"unknown option", {"-style", "fusion"}, "error: unknown option -style"},
        ParseCase{"prefix of an option is unknown", {"--fa"}, "error: unknown option --fa"},
        ParseCase{"two dashes end the options", {"--", "--fast", "-"}, "| --fast -"},
        ParseCase{"lone dash as operand", {"-"}, "| -"},
        ParseCase{"lone dash as option", {"-"}, "error: unknown option -", false},
        ParseCase{"selector with its options",
                  {"--serve", "--port", "8", "--out", "o"},
                  "--serve --port=8 --out=o |"},
        ParseCase{
            "mode option before its selector", {"--port", "8", "--serve"}, "--port=8 --serve |"},
        ParseCase{
            "mode option without its selector", {"--port", "8"}, "error: --port goes with --serve"},
        ParseCase{"default option refused by a mode",
                  {"--serve", "--fast"},
                  "error: --fast does not go with --serve"},
        ParseCase{
            "two modes", {"--serve", "--watch", "d"}, "error: --watch does not go with --serve"},
        ParseCase{"option of every mode", {"--watch", "d", "--help"}, "--watch=d --help |"}),
    RowNamed());

// The synopsis brackets every option. A Required value follows after a blank, and an Optional one
// inside "[=...]". In the help, a second help line is indented to the help column. A name too wide
// for that column puts its help on the next line.
TEST(OptionTableTest, SynopsisAndHelpShowEveryOptionWithItsValue) {
    EXPECT_EQ(OptionsSynopsis(kTable),
              "[--fast] [--out FILE] [--log[=FILE]] [--serve] [--port N] [--watch DIR] [--help]");
    const std::vector<OptionSpec> table = {
        {"--out", "-o", OptionValue::Required, "FILE", "write FILE\nand more"},
        {"--a-very-long-option", "", OptionValue::Optional, "VALUE", "long"},
    };
    EXPECT_EQ(OptionsHelp(table),
              "  --out FILE, -o       write FILE\n"
              "                       and more\n"
              "  --a-very-long-option[=VALUE]\n"
              "                       long\n");
}

}  // namespace
