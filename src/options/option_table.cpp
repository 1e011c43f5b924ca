/*
 * Parses a command line against a table of option rows and writes the usage texts from that same
 * table. ParseCommandLine walks the arguments once, sorting each into an operand or an option
 * matched by MatchOption. CheckModes then checks the options as a set. Parsed options refer to
 * their row by its index in the table given. The synopsis, help and mode listings each read the
 * table in row order.
 */
#include "options/option_table.h"

#include <algorithm>
#include <utility>

namespace {

// Help text starts at this column. A shown option of 23 characters or more gets a line of its own,
// and its help starts on the next line.
constexpr std::size_t kHelpColumn = 23;

struct Match {
    std::size_t row = 0;
    std::optional<std::string> value;
};

// Rows are tried in table order, and the first that fits wins. An exact name or alias matches;
// only the name takes the "=VALUE" form, and only for rows that take a value, so "--help=x" on a
// row without a value is unknown. A Required value given as the next argument is taken whatever it
// is, and next moves past it: "--map --help" gives --map the value "--help".
std::optional<Match> MatchOption(const std::vector<OptionSpec>& table, const std::string& argument,
                                 const std::vector<std::string>& arguments, std::size_t& next) {
    for (std::size_t row = 0; row < table.size(); ++row) {
        const OptionSpec& entry = table[row];
        const bool named =
            argument == entry.name || (!entry.alias.empty() && argument == entry.alias);
        if (named) {
            if (entry.value != OptionValue::Required) {
                return Match{row, std::nullopt};
            }
            if (next >= arguments.size()) {
                throw UsageError(std::string(entry.name) + " needs a value");
            }
            return Match{row, arguments[next++]};
        }
        const std::string withValue = std::string(entry.name) + "=";
        if (entry.value != OptionValue::None && argument.rfind(withValue, 0) == 0) {
            return Match{row, argument.substr(withValue.size())};
        }
    }
    return std::nullopt;
}

// The options that select one of the modes, as "--a or --b".
std::string SelectorsOf(const std::vector<OptionSpec>& table, OptionModes modes) {
    std::string names;
    for (const OptionSpec& entry : table) {
        if ((entry.selects & modes) != 0) {
            names += (names.empty() ? "" : " or ") + std::string(entry.name);
        }
    }
    return names;
}

// The first pass requires each selecting option to select the same modes as the one before it, so
// repeating one selector passes and two different selectors fail. The second pass requires each
// option, the selector included, to list the chosen mode in its modes. With no selector, the mode
// is kDefaultMode, and the message names the selectors of the modes the option does go with.
void CheckModes(const std::vector<OptionSpec>& table, const ParsedCommandLine& parsed) {
    const OptionSpec* selector = nullptr;
    for (const ParsedOption& option : parsed.options) {
        const OptionSpec& entry = table[option.row];
        if (entry.selects == 0) {
            continue;
        }
        if (selector != nullptr && selector->selects != entry.selects) {
            throw UsageError(std::string(entry.name) + " does not go with " +
                             std::string(selector->name));
        }
        selector = &entry;
    }
    const OptionModes mode = selector == nullptr ? kDefaultMode : selector->selects;
    for (const ParsedOption& option : parsed.options) {
        const OptionSpec& entry = table[option.row];
        if ((entry.modes & mode) != 0) {
            continue;
        }
        throw UsageError(std::string(entry.name) +
                         (selector == nullptr
                              ? " goes with " + SelectorsOf(table, entry.modes)
                              : " does not go with " + std::string(selector->name)));
    }
}

std::string Shown(const OptionSpec& entry) {
    std::string shown(entry.name);
    if (entry.value == OptionValue::Required) {
        shown += " " + std::string(entry.valueName);
    } else if (entry.value == OptionValue::Optional) {
        shown += "[=" + std::string(entry.valueName) + "]";
    }
    return shown;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<OptionSpec>& table,
                                   const std::vector<std::string>& arguments,
                                   CommandLineSyntax syntax) {
    ParsedCommandLine parsed;
    bool optionsEnded = false;
    std::size_t next = 0;
    while (next < arguments.size()) {
        const std::string& argument = arguments[next++];
        // When loneDashIsOperand is false, a lone "-" goes to MatchOption like any option and is
        // unknown unless a row names it.
        const bool loneDash = argument == "-" && syntax.loneDashIsOperand;
        if (optionsEnded || argument.empty() || argument.front() != '-' || loneDash) {
            parsed.operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (std::optional<Match> match = MatchOption(table, argument, arguments, next)) {
            parsed.options.push_back({match->row, std::move(match->value)});
        } else {
            throw UsageError("unknown option " + argument);
        }
    }
    CheckModes(table, parsed);
    return parsed;
}

std::string OptionsSynopsis(const std::vector<OptionSpec>& table) {
    std::string synopsis;
    for (const OptionSpec& entry : table) {
        synopsis += (synopsis.empty() ? "[" : " [") + Shown(entry) + "]";
    }
    return synopsis;
}

std::string OptionsHelp(const std::vector<OptionSpec>& table) {
    std::string help;
    for (const OptionSpec& entry : table) {
        std::string shown = "  " + Shown(entry);
        if (!entry.alias.empty()) {
            shown += ", " + std::string(entry.alias);
        }
        std::string_view lines = entry.help;
        bool first = true;
        // The loop runs at least once, so an option with empty help still gets its line. The last
        // piece, having no newline, ends the loop when remove_prefix empties the view, and a
        // trailing newline adds no blank line.
        while (first || !lines.empty()) {
            const std::size_t end = std::min(lines.find('\n'), lines.size());
            std::string line = first ? shown : std::string();
            if (first && line.size() + 1 > kHelpColumn) {
                help += line + "\n";
                line.clear();
            }
            line.resize(kHelpColumn, ' ');
            help += line + std::string(lines.substr(0, end)) + "\n";
            lines.remove_prefix(std::min(end + 1, lines.size()));
            first = false;
        }
    }
    return help;
}

std::string OptionsGoingTogether(const std::vector<OptionSpec>& table,
                                 std::string_view defaultModeName) {
    // The default mode comes first, then each distinct selected mode in the order of its first
    // selector.
    std::vector<OptionModes> modes = {kDefaultMode};
    for (const OptionSpec& entry : table) {
        if (entry.selects != 0 &&
            std::find(modes.begin(), modes.end(), entry.selects) == modes.end()) {
            modes.push_back(entry.selects);
        }
    }
    std::string lines;
    for (const OptionModes mode : modes) {
        std::string companions;
        for (const OptionSpec& entry : table) {
            // A row whose modes are kEveryMode, and the mode's own selector, are left out, so each
            // line names only the options particular to that mode.
            if ((entry.modes & mode) != 0 && entry.modes != kEveryMode && entry.selects != mode) {
                companions += (companions.empty() ? "" : ", ") + std::string(entry.name);
            }
        }
        const std::string name =
            mode == kDefaultMode ? std::string(defaultModeName) : SelectorsOf(table, mode);
        lines += "  " + name + ": " + (companions.empty() ? "no other option" : companions) + "\n";
    }
    return lines;
}
