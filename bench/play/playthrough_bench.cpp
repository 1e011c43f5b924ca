// A 10,000-command script on the demo story through RunPlaythroughs, picture
// decoding included (each run decodes every picture it shows afresh), against
// its peer in the same run: decoding each of the demo's pictures once, the
// floor under any playthrough that shows them. The two alternate, seven rounds;
// medians are printed beside the goal of 1 s. Never fails on a timing.
//
//   playthrough_bench DEMO_FOLDER   (with the media made by demo_media)

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "check/playthrough.h"
#include "check/story_graph.h"
#include "median.h"
#include "pictures/picture_loader.h"
#include "story/story_loader.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCommands = 10000;
constexpr int kRounds = 7;

// A reader's long session: answers chosen at random among those that lead
// somewhere, restart at an ending, and now and then help, clear, save, load
// or a mistyped command.
std::string LongScript(const DialogTable& dialogs) {
    std::mt19937 random(11);
    std::string script;
    std::int32_t at = 0;
    std::int32_t saved = 0;
    const char* others[] = {"help", "clear", "save", "load", "look"};
    for (int k = 0; k < kCommands; ++k) {
        const AnswerTargetList targets =
            AnswerTargets(dialogs[static_cast<std::size_t>(at)], dialogs.size());
        std::vector<int> ways;
        for (int answer = 0; answer < 4; ++answer) {
            if (targets[static_cast<std::size_t>(answer)] >= 0) {
                ways.push_back(answer);
            }
        }
        if (random() % 10 == 0) {
            const std::string other = others[random() % 5];
            script += other + '\n';
            at = other == "load" ? saved : at;
            saved = other == "save" ? at : saved;
        } else if (ways.empty()) {
            script += "restart\n";
            at = 0;
        } else {
            const int answer = ways[random() % ways.size()];
            script += std::to_string(answer + 1) + '\n';
            at = targets[static_cast<std::size_t>(answer)];
        }
    }
    return script;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: playthrough_bench DEMO_FOLDER\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const fs::path demo = fs::absolute(argv[1]);
    const std::optional<DialogTable> dialogs = LoadStory((demo / "game.ini").string());
    if (!dialogs || dialogs->empty()) {
        std::fprintf(stderr, "%s: no story\n", demo.c_str());
        return 2;
    }
    std::vector<std::string> pictures;
    for (const TdialogClass& dialog : *dialogs) {
        if (!dialog.image.empty() &&
            std::find(pictures.begin(), pictures.end(), dialog.image) == pictures.end()) {
            pictures.push_back(dialog.image);
        }
    }

    const fs::path script = fs::temp_directory_path() / "quillmere-playthrough-bench.txt";
    std::ofstream(script, std::ios::binary) << LongScript(*dialogs);
    PlaythroughOptions options;
    options.scripts.push_back(script.string());
    options.coverage = true;
    options.coverageFile = (fs::temp_directory_path() / "quillmere-playthrough-bench.cov").string();

    std::vector<double> played;
    std::vector<double> decoded;
    const fs::path transcript = fs::temp_directory_path() / "quillmere-playthrough-bench.out";
    for (int round = 0; round < kRounds; ++round) {
        std::ostringstream err;
        const Clock::time_point start = Clock::now();
        int status = 0;
        {
            // As from the command line, into a file.
            std::ofstream out(transcript, std::ios::binary | std::ios::trunc);
            status = RunPlaythroughs(demo.string(), options, out, err);
        }
        played.push_back(SecondsSince(start));
        if (status != 0) {
            std::fprintf(stderr, "playthrough failed: %s\n", err.str().c_str());
            return 1;
        }

        const Clock::time_point decodeStart = Clock::now();
        for (const std::string& name : pictures) {
            LoadPictureFile(QString::fromStdString((demo / "pictures" / name).string()));
        }
        decoded.push_back(SecondsSince(decodeStart));
    }
    std::ifstream written(transcript, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(written),
                           std::istreambuf_iterator<char>()};
    std::size_t errors = 0;
    for (std::size_t at = text.find("[error "); at != std::string::npos;
         at = text.find("[error ", at + 1)) {
        ++errors;
    }
    fs::remove(transcript);
    fs::remove(script);
    fs::remove(*options.coverageFile);

    std::printf(
        "playthrough, %d commands on the demo (%zu pictures, %zu transcript bytes, "
        "%zu errors)\n",
        kCommands, pictures.size(), text.size(), errors);
    std::printf("  whole run, decoding included   %7.3f s   (goal: at most 1 s)\n", Median(played));
    std::printf("  peer: each picture decoded once %6.3f s   (%.1f x the peer)\n", Median(decoded),
                Median(played) / Median(decoded));
    return 0;
}
