#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A program's command line as one table of options. Each row names an
// option, says whether it takes a value, how the usage text shows it, which
// modes it goes with, and how it changes the program's settings; the parser
// and the usage text both read the table.
//
// - An argument beginning with "-" is an option; "--" ends the options, and
//   every argument after it is an operand. Whether a lone "-" is an operand is
//   the program's choice.
// - An option that takes a value is written "--name=VALUE" or "--name VALUE";
//   one whose value may be left out only "--name=VALUE" or "--name".
// - A mode is what the program does (check a story, play scripts, ...). An
//   option that selects a mode puts the program in it; every other option
//   given must go with that mode, or with the default mode when none is
//   selected. Two options selecting different modes do not go together.

// A command line the program cannot act on.
class UsageError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

enum class OptionValue { None, Required, Optional };

// A set of modes, one bit each.
using OptionModes = unsigned;
inline constexpr OptionModes kDefaultMode = 1U;
inline constexpr OptionModes kEveryMode = ~0U;

struct OptionSpec {
    std::string_view name;   // "--map"
    std::string_view alias;  // another spelling ("-h"), or empty
    OptionValue value = OptionValue::None;
    std::string_view valueName;  // "FILE"
    std::string_view help;       // its lines, separated by "\n"
    OptionModes modes = kDefaultMode;
    OptionModes selects = 0;  // the mode it selects, or 0
};

struct ParsedOption {
    std::size_t row = 0;
    std::optional<std::string> value;
};

struct ParsedCommandLine {
    std::vector<ParsedOption> options;  // in the order given
    std::vector<std::string> operands;
};

struct CommandLineSyntax {
    bool loneDashIsOperand = true;
};

// Reads the arguments after the program's name. Raises UsageError for an
// unknown option, a missing value and options that do not go together.
ParsedCommandLine ParseCommandLine(const std::vector<OptionSpec>& table,
                                   const std::vector<std::string>& arguments,
                                   CommandLineSyntax syntax = {});

// "[--help] [--map FILE] ...": every option as the synopsis shows it.
std::string OptionsSynopsis(const std::vector<OptionSpec>& table);

// One line per option with its help, for --help.
std::string OptionsHelp(const std::vector<OptionSpec>& table);

// One line per mode naming the options that go with it, for --help:
// "  --stats: --format, --wpm"; the default mode is named defaultModeName.
std::string OptionsGoingTogether(const std::vector<OptionSpec>& table,
                                 std::string_view defaultModeName);

// A row of a program's table: the option and what it does to the settings.
// apply raises UsageError for a value it cannot use.
template <typename Settings>
struct Option {
    OptionSpec entry;
    void (*apply)(Settings& settings, const std::optional<std::string>& value);
};

template <typename Settings, std::size_t N>
std::vector<OptionSpec> SpecsOf(const std::array<Option<Settings>, N>& table) {
    std::vector<OptionSpec> specs;
    specs.reserve(N);
    for (const Option<Settings>& option : table) {
        specs.push_back(option.entry);
    }
    return specs;
}

// Parses the arguments by the table and applies each option given, in order,
// to the settings. Returns the operands.
template <typename Settings, std::size_t N>
std::vector<std::string> ApplyCommandLine(const std::array<Option<Settings>, N>& table,
                                          const std::vector<std::string>& arguments,
                                          Settings& settings, CommandLineSyntax syntax = {}) {
    ParsedCommandLine parsed = ParseCommandLine(SpecsOf(table), arguments, syntax);
    for (const ParsedOption& option : parsed.options) {
        table[option.row].apply(settings, option.value);
    }
    return std::move(parsed.operands);
}
