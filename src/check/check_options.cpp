#include "check/check_options.h"

#include <stdexcept>

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class ArgumentReader {
  public:
    explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool Done() const { return at_ >= arguments_.size(); }
    const std::string& Next() { return arguments_[at_++]; }

    // The value of an option written "--name=VALUE" or "--name VALUE"; nothing
    // when the argument is not this option.
    std::optional<std::string> ValueOf(const std::string& argument, const std::string& name) {
        if (argument == name) {
            if (Done()) {
                throw std::invalid_argument(name + " needs a value");
            }
            return Next();
        }
        if (argument.rfind(name + "=", 0) == 0) {
            return argument.substr(name.size() + 1);
        }
        return std::nullopt;
    }

  private:
    const std::vector<std::string>& arguments_;
    std::size_t at_ = 0;
};

}  // namespace

CheckCommandLine ParseCheckCommandLine(const std::vector<std::string>& arguments) {
    CheckCommandLine line;
    ArgumentReader reader(arguments);
    bool storyGiven = false;
    bool optionsEnded = false;
    while (!reader.Done()) {
        const std::string& argument = reader.Next();
        const bool option = !optionsEnded && argument.size() > 1 && argument.front() == '-';
        if (!option) {
            if (storyGiven) {
                throw std::invalid_argument("more than one story: " + argument);
            }
            line.story = argument;
            storyGiven = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == "--werror") {
            line.werror = true;
        } else if (argument == "--lsp") {
            line.lsp = true;
        } else if (argument == "--decode") {
            line.decode = true;
        } else if (argument == "--coverage") {
            line.play.coverage = true;
        } else if (argument.rfind("--coverage=", 0) == 0) {
            line.play.coverage = true;
            line.play.coverageFile = argument.substr(std::string("--coverage=").size());
        } else if (const auto format = reader.ValueOf(argument, "--format")) {
            if (*format == "text") {
                line.format = ReportFormat::Text;
            } else if (*format == "json") {
                line.format = ReportFormat::Json;
            } else {
                throw std::invalid_argument("--format is text or json, not " + *format);
            }
        } else if (const auto map = reader.ValueOf(argument, "--map")) {
            if (!EndsWith(*map, ".svg") && !EndsWith(*map, ".dot")) {
                throw std::invalid_argument("--map writes a .svg or a .dot file, not " + *map);
            }
            line.mapFile = *map;
        } else if (const auto script = reader.ValueOf(argument, "--play")) {
            line.play.scripts.push_back(*script);
        } else if (const auto expect = reader.ValueOf(argument, "--expect")) {
            line.play.expectFile = *expect;
        } else if (const auto save = reader.ValueOf(argument, "--save")) {
            line.play.saveFile = *save;
        } else {
            throw std::invalid_argument("unknown option " + argument);
        }
    }
    const bool playOnly = line.play.expectFile || line.play.saveFile || line.play.coverage;
    if (playOnly && line.play.scripts.empty()) {
        throw std::invalid_argument("--expect, --save and --coverage go with --play");
    }
    return line;
}

std::string CheckUsage() {
    return "usage: quillmere-check [OPTIONS] [STORY]\n"
           "Checks a story folder (or its game.ini; default: the working directory)\n"
           "for the mistakes the player would meet, with the lines they stand on.\n"
           "\n"
           "  --format=text|json   findings as FILE:LINE: SEVERITY: MESSAGE [ID] lines\n"
           "                       (the default) or as a JSON array\n"
           "  --werror             warnings count as errors\n"
           "  --decode             decode every picture fully, not only its header\n"
           "  --map FILE           also write the story map, FILE.svg or FILE.dot\n"
           "  --play SCRIPT        type the script's lines into the player and print the\n"
           "                       transcript (repeatable; - reads standard input)\n"
           "  --expect FILE        compare the transcript with FILE\n"
           "  --save FILE          start the playthroughs from a copy of this save file\n"
           "  --coverage[=FILE]    print which dialogs and answers the scripts visited\n"
           "  --lsp                run as a language server for editors, on standard\n"
           "                       input and output\n"
           "  --help, --version\n"
           "\n"
           "Exit status: 0 no errors, 1 errors (or a differing transcript),\n"
           "2 the story cannot be read or the command line is wrong.\n";
}
