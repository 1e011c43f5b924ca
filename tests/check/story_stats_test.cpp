/*
 * Checks ComputeStoryStats against a brute-force model built in ExpectStatsOf from the same
 * dialogs: direct targets, a transitive reachability table, a breadth-first search from dialog 0
 * and an enumeration of chains with no repeated dialog. RandomStory makes the inputs from fixed
 * seeds, forward only for stories without loops and free for stories with them. CountWords has its
 * own table of cases, and the hand-built SmallStory pins the exact text and JSON reports.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "check/stats_report.h"
#include "check/story_graph.h"
#include "check/story_stats.h"

namespace {

struct WordCase {
    const char* name;
    const char* text;
    std::size_t words;
};

class CountWordsTest : public testing::TestWithParam<WordCase> {};

TEST_P(CountWordsTest, CountsByUnicodeWordBoundaries) {
    EXPECT_EQ(CountWords(GetParam().text), GetParam().words) << GetParam().text;
}

// Apostrophes inside a word keep it one word and numbering such as "2." counts as one, while
// dashes and blanks alone make none.
INSTANTIATE_TEST_SUITE_P(
    Texts, CountWordsTest,
    testing::Values(WordCase{"Empty", "", 0}, WordCase{"Punctuation", "Hello, world!", 2},
                    WordCase{"ApostropheInsideAWord", "It's two o'clock", 3},
                    WordCase{"NumberingCounts", "2. Order a coffee", 4},
                    WordCase{"AccentedLetters", "Ji\xC5\x99\xC3\xAD Dvo\xC5\x99\xC3\xA1k", 2},
                    WordCase{"DashesAndBlanksAlone", " \xE2\x80\x94 -- ", 0}),
    [](const testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

// Words as a simple splitter sees them on ASCII text: runs of letters and
// digits.
std::size_t AsciiWords(const std::string& text) {
    std::size_t words = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool part = std::isalnum(static_cast<unsigned char>(c)) != 0;
        // A word is counted where an alphanumeric byte follows the start or a non-alphanumeric
        // one, so "opens, and" gives 2; this matches CountWords here because RandomStory's words
        // hold no apostrophes or non-ASCII letters.
        words += part && !inWord ? 1 : 0;
        inWord = part;
    }
    return words;
}

std::vector<std::int32_t> Targets(const TdialogClass& dialog, std::size_t count) {
    std::vector<std::int32_t> targets;
    for (const std::int32_t d : {dialog.firstDirection, dialog.secondDirection,
                                 dialog.thirdDirection, dialog.fourthDirection}) {
        // Direction 0 and anything at or past count are dropped, while repeated directions are
        // kept, so two answers to one dialog count twice.
        if (d > 0 && static_cast<std::size_t>(d) < count) {
            targets.push_back(d);
        }
    }
    return targets;
}

DialogTable RandomStory(std::mt19937& random, std::size_t count, bool forwardOnly) {
    static const std::array<const char*, 8> kWords = {"the", "door", "opens,", "and",
                                                      "a",   "gull", "cries!", "42"};
    // text(most) picks between 0 and most words from kWords, joined by single spaces.
    const auto text = [&](int most) {
        std::string words;
        for (int w = static_cast<int>(random() % (most + 1)); w > 0; --w) {
            words += std::string(words.empty() ? "" : " ") + kWords[random() % kWords.size()];
        }
        return words;
    };
    DialogTable dialogs(count);
    for (std::size_t at = 0; at < count; ++at) {
        TdialogClass& dialog = dialogs[at];
        dialog.id = static_cast<std::int32_t>(at);
        dialog.message = text(12);
        for (auto [answer, direction] :
             {std::pair{&dialog.firstAnswer, &dialog.firstDirection},
              std::pair{&dialog.secondAnswer, &dialog.secondDirection},
              std::pair{&dialog.thirdAnswer, &dialog.thirdDirection},
              std::pair{&dialog.fourthAnswer, &dialog.fourthDirection}}) {
            // About one answer in three is left unset.
            if (random() % 3 == 0) {
                continue;
            }
            *answer = text(4);
            // Directions are drawn from low to count inclusive, so count itself leads outside the
            // table; forward-only stories lead only to higher dialogs and cannot loop. With count
            // 12, dialog 11 can only lead to 12.
            const std::size_t low = forwardOnly ? at + 1 : 1;
            *direction =
                low > count ? 0 : static_cast<std::int32_t>(low + random() % (count + 1 - low));
        }
    }
    return dialogs;
}

// Checks the numbers against what a breadth-first search, a reachability
// table and an enumeration of every chain without a repeated dialog say.
void ExpectStatsOf(const DialogTable& dialogs) {
    const std::size_t n = dialogs.size();
    const StoryStats stats = ComputeStoryStats(dialogs, AnalyseStory(dialogs));
    // next lists each dialog's targets; reaches starts with the direct links and becomes their
    // closure.
    std::vector<std::vector<std::int32_t>> next(n);
    std::vector<std::vector<bool>> reaches(n, std::vector<bool>(n, false));
    std::size_t leading = 0;
    std::size_t words = 0;
    for (std::size_t at = 0; at < n; ++at) {
        next[at] = Targets(dialogs[at], n);
        leading += next[at].size();
        for (const std::int32_t to : next[at]) {
            reaches[at][to] = true;
        }
        const TdialogClass& d = dialogs[at];
        const std::size_t own = AsciiWords(d.message) + AsciiWords(d.firstAnswer) +
                                AsciiWords(d.secondAnswer) + AsciiWords(d.thirdAnswer) +
                                AsciiWords(d.fourthAnswer);
        EXPECT_EQ(stats.words[at], own) << "dialog " << at;
        words += own;
    }
    EXPECT_EQ(stats.totalWords, words);
    EXPECT_EQ(stats.answersLeading, leading);
    // k must be the outer loop: after round k, reaches covers every chain whose inner dialogs all
    // have indices up to k.
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                reaches[i][j] = reaches[i][j] || (reaches[i][k] && reaches[k][j]);
            }
        }
    }
    // Dialog 0 counts as reachable even when no chain leads back to it.
    const auto reachable = [&](std::size_t at) { return at == 0 || reaches[0][at]; };
    // Breadth-first distances from dialog 0, in dialogs shown.
    std::vector<std::size_t> shown(n, 0);
    // 0 in shown marks a dialog not yet seen; pending is the queue and ends holding each reachable
    // dialog once, so its size is the reachable count.
    std::vector<std::int32_t> pending = {0};
    shown[0] = 1;
    for (std::size_t head = 0; head < pending.size(); ++head) {
        for (const std::int32_t to : next[pending[head]]) {
            if (shown[to] == 0) {
                shown[to] = shown[pending[head]] + 1;
                pending.push_back(to);
            }
        }
    }
    std::vector<std::int32_t> endings;
    for (std::size_t at = 0; at < n; ++at) {
        // Endings are reachable dialogs with no answer leading into the table, in index order,
        // which the stats must match.
        if (reachable(at) && next[at].empty()) {
            endings.push_back(static_cast<std::int32_t>(at));
        }
    }
    EXPECT_EQ(stats.endings, endings);
    EXPECT_EQ(stats.reachable, pending.size());
    ASSERT_EQ(stats.chains.size(), endings.size());
    for (const EndingChains& chains : stats.chains) {
        const std::int32_t ending = chains.ending;
        EXPECT_EQ(chains.shortest.dialogs.size(), shown[ending]) << "ending " << ending;
        // A loop on the way: a dialog between dialog 0 and the ending that
        // leads back to itself through another.
        bool loopOnTheWay = false;
        for (std::size_t at = 0; at < n; ++at) {
            const bool between =
                reachable(at) && (at == static_cast<std::size_t>(ending) || reaches[at][ending]);
            // other must differ from at, so an answer leading a dialog to itself does not alone
            // make a loop here.
            bool onLoop = false;
            for (std::size_t other = 0; other < n; ++other) {
                onLoop = onLoop || (other != at && reaches[at][other] && reaches[other][at]);
            }
            loopOnTheWay = loopOnTheWay || (between && onLoop);
        }
        ASSERT_EQ(chains.longest.has_value(), !loopOnTheWay) << "ending " << ending;
        if (!chains.longest) {
            continue;
        }
        std::size_t most = 0;
        std::vector<bool> used(n, false);
        // Depth-first walk over chains with no repeated dialog, counting dialogs from 1 for dialog
        // 0; used marks the current chain and is cleared on the way back, and with at most 12
        // dialogs enumerating every chain stays small.
        std::function<void(std::int32_t, std::size_t)> walk = [&](std::int32_t at,
                                                                  std::size_t length) {
            if (at == ending) {
                most = std::max(most, length);
                return;
            }
            used[at] = true;
            for (const std::int32_t to : next[at]) {
                if (!used[to]) {
                    walk(to, length + 1);
                }
            }
            used[at] = false;
        };
        walk(0, 1);
        EXPECT_EQ(chains.longest->dialogs.size(), most) << "ending " << ending;
        // Each step of a chain must be reachable from the one before, and its words must be the
        // sum of its dialogs' words.
        for (const StoryChain* chain : {&chains.shortest, &*chains.longest}) {
            std::size_t chainWords = 0;
            for (std::size_t step = 0; step < chain->dialogs.size(); ++step) {
                chainWords += stats.words[chain->dialogs[step]];
                if (step > 0) {
                    EXPECT_TRUE(reaches[chain->dialogs[step - 1]][chain->dialogs[step]]);
                }
            }
            EXPECT_EQ(chain->words, chainWords);
        }
    }
}

TEST(StoryStatsTest, AgreesWithASearchWrittenHereOnStoriesWithoutLoops) {
    // Forward-only stories have no loops, so every ending has a longest chain to compare.
    std::mt19937 random(7);
    for (int story = 0; story < 40; ++story) {
        SCOPED_TRACE("story " + std::to_string(story));
        ExpectStatsOf(RandomStory(random, 12, true));
    }
}

TEST(StoryStatsTest, AgreesWithASearchWrittenHereOnStoriesWithLoops) {
    // Answers in any direction, so loops and answers to the same dialog come up.
    std::mt19937 random(11);
    for (int story = 0; story < 40; ++story) {
        SCOPED_TRACE("story " + std::to_string(story));
        ExpectStatsOf(RandomStory(random, 10, false));
    }
}

// 0 -> 1 -> 2 -> 1 (a loop), 2 -> 3 (an ending behind the loop); 0 -> 4, an
// ending with no loop before it; 5 is never reached; 0's fourth answer leads
// outside.
DialogTable SmallStory() {
    DialogTable dialogs(6);
    for (std::size_t at = 0; at < dialogs.size(); ++at) {
        dialogs[at].id = static_cast<std::int32_t>(at);
        // Every message is three words, so dialogs 1 to 5 hold 3 words each.
        dialogs[at].message = "Dialog number " + std::to_string(at) + ".";
    }
    dialogs[0].firstAnswer = "1. On";
    dialogs[0].firstDirection = 1;
    dialogs[0].secondAnswer = "2. Home";
    dialogs[0].secondDirection = 4;
    dialogs[0].fourthAnswer = "4. Away";
    // Direction 9 lies outside the six dialogs: the one answer leading nowhere.
    dialogs[0].fourthDirection = 9;
    dialogs[1].firstDirection = 2;
    dialogs[2].firstDirection = 1;
    dialogs[2].secondDirection = 3;
    return dialogs;
}

TEST(StoryStatsTest, TextSaysTheNumbers) {
    StoryStats stats = ComputeStoryStats(SmallStory(), AnalyseStory(SmallStory()));
    // media is filled in by hand so its line has numbers to show.
    stats.media = {3, 1, 2};
    std::ostringstream text;
    // At 2 words a minute, ending 3's chain 0, 1, 2, 3 holds 9 + 3 + 3 + 3 = 18 words, 9.0 min;
    // dialog 0's 9 are its message's 3 and 2 for each answer, and the total is 9 + 5 × 3 = 24.
    WriteTextStats(stats, 2, text);
    // Five answers lead somewhere, 0 to 1 and 4, 1 to 2, 2 to 1 and 3; dialog 5 is unreachable, so
    // only 3 and 4 are endings.
    EXPECT_EQ(text.str(),
              "dialogs: 6 read, 5 reachable, 1 unreachable (5)\n"
              "answers: 5 leading somewhere, 1 leading nowhere\n"
              "endings: 2 (3-4)\n"
              "loops: 1 (dialogs 1-2)\n"
              "words: 24 in messages and answers\n"
              "media: 3 named, 1 missing, 2 unused\n"
              "chains from dialog 0 to each ending, read at 2 words a minute:\n"
              "  ending 3: shortest 4 dialogs, 18 words, 9.0 min; longest unbounded: loop "
              "through dialogs 1, 2\n"
              "  ending 4: shortest 2 dialogs, 12 words, 6.0 min; longest 2 dialogs, 12 words, "
              "6.0 min\n"
              "words per dialog:\n"
              "  dialog 0: 9 words\n"
              "  dialog 1: 3 words\n"
              "  dialog 2: 3 words\n"
              "  dialog 3: 3 words\n"
              "  dialog 4: 3 words\n"
              "  dialog 5: 3 words\n");
}

TEST(StoryStatsTest, JsonHoldsTheSameFields) {
    const StoryStats stats = ComputeStoryStats(SmallStory(), AnalyseStory(SmallStory()));
    std::ostringstream json;
    // The 200 words a minute come back unchanged as wordsPerMinute.
    WriteJsonStats(stats, 200, json);
    QJsonParseError error;
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.str()), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.str();
    EXPECT_EQ(object["dialogs"].toObject()["reachable"].toInt(), 5);
    EXPECT_EQ(object["dialogs"].toObject()["unreachable"].toArray(), QJsonArray({5}));
    EXPECT_EQ(object["answers"].toObject()["leadingNowhere"].toInt(), 1);
    EXPECT_EQ(object["endings"].toArray(), QJsonArray({3, 4}));
    EXPECT_EQ(object["loops"].toArray(), QJsonArray({QJsonArray({1, 2})}));
    EXPECT_EQ(object["words"].toObject()["total"].toInt(), 24);
    EXPECT_EQ(object["wordsPerMinute"].toInt(), 200);
    const QJsonArray chains = object["chains"].toArray();
    ASSERT_EQ(chains.size(), 2);
    // Chains follow the order of endings, so the first is ending 3, behind the 1-2 loop.
    const QJsonObject behindTheLoop = chains[0].toObject();
    EXPECT_EQ(behindTheLoop["shortest"].toObject()["path"].toArray(), QJsonArray({0, 1, 2, 3}));
    EXPECT_TRUE(behindTheLoop["longest"].toObject()["unbounded"].toBool());
    EXPECT_EQ(behindTheLoop["longest"].toObject()["loop"].toArray(), QJsonArray({1, 2}));
    EXPECT_EQ(chains[1].toObject()["longest"].toObject()["words"].toInt(), 12);
}

}  // namespace
