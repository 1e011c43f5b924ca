/*
 * Writes a story's numbers either as lines of text or as one JSON object, both built by hand on
 * the stream with the same fields. Small helpers turn a count into words with a plural s, a word
 * count into minutes at the given reading rate, and a list of dialogs into numbers split by
 * commas. The JSON side reuses that list and wraps it in brackets. An ending with no longest chain
 * is written as unbounded, with the dialogs of the loop on the way.
 */
#include "check/stats_report.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "check/play/coverage.h"

namespace {

// Minutes with one decimal: "1.6".
std::string Minutes(std::size_t words, int wordsPerMinute) {
    char text[32];
    // Words divided by words a minute, rounded to one decimal: 250 words at 160 a minute is
    // 1.5625, written "1.6".
    std::snprintf(text, sizeof text, "%.1f",
                  static_cast<double>(words) / static_cast<double>(wordsPerMinute));
    return text;
}

std::string Counted(std::size_t n, const char* word) {
    // Adds an s unless n is 1: "1 word", "0 words", "3 dialogs".
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string ChainText(const StoryChain& chain, int wordsPerMinute) {
    // For example "3 dialogs, 250 words, 1.6 min".
    return Counted(chain.dialogs.size(), "dialog") + ", " + Counted(chain.words, "word") + ", " +
           Minutes(chain.words, wordsPerMinute) + " min";
}

// "18, 21" for a list of dialogs.
std::string DialogList(const std::vector<std::int32_t>& dialogs) {
    std::string text;
    for (const std::int32_t dialog : dialogs) {
        // A comma goes before each number but the first; an empty list gives an empty string.
        text += (text.empty() ? "" : ", ") + std::to_string(dialog);
    }
    return text;
}

std::string JsonList(const std::vector<std::int32_t>& numbers) {
    // An empty list gives "[]", and 18 and 21 give "[18, 21]".
    return "[" + DialogList(numbers) + "]";
}

std::string JsonChain(const StoryChain& chain, int wordsPerMinute) {
    // Minutes go in as a bare JSON number, in the form Minutes writes them.
    return "{\"dialogs\": " + std::to_string(chain.dialogs.size()) +
           ", \"words\": " + std::to_string(chain.words) +
           ", \"minutes\": " + Minutes(chain.words, wordsPerMinute) +
           ", \"path\": " + JsonList(chain.dialogs) + "}";
}

}  // namespace

void WriteTextStats(const StoryStats& stats, int wordsPerMinute, std::ostream& out) {
    out << "dialogs: " << stats.dialogs << " read, " << stats.reachable << " reachable, "
        << stats.unreachable.size() << " unreachable";
    if (!stats.unreachable.empty()) {
        out << " (" << NumberRanges(stats.unreachable) << ")";
    }
    out << "\nanswers: " << stats.answersLeading << " leading somewhere, "
        << stats.answersLeadingNowhere << " leading nowhere\n"
        << "endings: " << stats.endings.size();
    if (!stats.endings.empty()) {
        out << " (" << NumberRanges(stats.endings) << ")";
    }
    out << "\nloops: " << stats.loops.size();
    for (std::size_t at = 0; at < stats.loops.size(); ++at) {
        // The first loop opens the bracket and the rest follow after "; ". The bracket is closed
        // below only when there was at least one loop.
        out << (at == 0 ? " (" : "; ") << "dialogs " << NumberRanges(stats.loops[at]);
    }
    out << (stats.loops.empty() ? "" : ")") << "\nwords: " << stats.totalWords
        << " in messages and answers\n"
        << "media: " << stats.media.named << " named, " << stats.media.missing << " missing, "
        << stats.media.unused << " unused\n";
    out << "chains from dialog 0 to each ending, read at " << wordsPerMinute
        << " words a minute:\n";
    for (const EndingChains& chains : stats.chains) {
        out << "  ending " << chains.ending << ": shortest "
            << ChainText(chains.shortest, wordsPerMinute) << "; longest ";
        if (chains.longest) {
            out << ChainText(*chains.longest, wordsPerMinute);
        } else {
            out << "unbounded: loop through dialogs " << DialogList(chains.loopOnTheWay);
        }
        out << '\n';
    }
    out << "words per dialog:\n";
    for (std::size_t at = 0; at < stats.words.size(); ++at) {
        // A dialog's number is its place in stats.words.
        out << "  dialog " << at << ": " << Counted(stats.words[at], "word") << '\n';
    }
}

void WriteJsonStats(const StoryStats& stats, int wordsPerMinute, std::ostream& out) {
    out << "{\n  \"dialogs\": {\"read\": " << stats.dialogs
        << ", \"reachable\": " << stats.reachable
        << ", \"unreachable\": " << JsonList(stats.unreachable) << "},\n"
        << "  \"answers\": {\"leadingSomewhere\": " << stats.answersLeading
        << ", \"leadingNowhere\": " << stats.answersLeadingNowhere << "},\n"
        << "  \"endings\": " << JsonList(stats.endings) << ",\n  \"loops\": [";
    for (std::size_t at = 0; at < stats.loops.size(); ++at) {
        // Commas go between entries, not before the first; the word counts and chains below follow
        // the same rule.
        out << (at == 0 ? "" : ", ") << JsonList(stats.loops[at]);
    }
    out << "],\n  \"words\": {\"total\": " << stats.totalWords << ", \"perDialog\": [";
    for (std::size_t at = 0; at < stats.words.size(); ++at) {
        out << (at == 0 ? "" : ", ") << stats.words[at];
    }
    out << "]},\n  \"media\": {\"named\": " << stats.media.named
        << ", \"missing\": " << stats.media.missing << ", \"unused\": " << stats.media.unused
        << "},\n  \"wordsPerMinute\": " << wordsPerMinute << ",\n  \"chains\": [";
    for (std::size_t at = 0; at < stats.chains.size(); ++at) {
        const EndingChains& chains = stats.chains[at];
        // Each chain object starts on its own line, indented under the array.
        out << (at == 0 ? "\n    " : ",\n    ") << "{\"ending\": " << chains.ending
            << ", \"shortest\": " << JsonChain(chains.shortest, wordsPerMinute)
            << ", \"longest\": ";
        if (chains.longest) {
            out << JsonChain(*chains.longest, wordsPerMinute);
        } else {
            out << "{\"unbounded\": true, \"loop\": " << JsonList(chains.loopOnTheWay) << "}";
        }
        out << '}';
    }
    // With no chains the array closes at once as "[]"; otherwise its bracket goes on a line of its
    // own.
    out << (stats.chains.empty() ? "]\n}\n" : "\n  ]\n}\n");
}
