/*
 * Checks SortFindings against a reference result. Expected stable-sorts a copy by line and then
 * drops each finding whose line, id and message all equal those of the finding right before it.
 * Shown turns findings into "line id message" strings, so a failed comparison prints readably. One
 * test pins a small case by hand, and the other compares random inputs of many sizes and inputs
 * built as several ascending runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "check/finding.h"

namespace {

// Severity is left out of the string, so two findings that differ only in severity show alike
// here.
std::vector<std::string> Shown(const Findings& findings) {
    std::vector<std::string> shown;
    for (const Finding& finding : findings) {
        shown.push_back(std::to_string(finding.line) + " " + std::string(finding.id) + " " +
                        finding.message.Text());
    }
    return shown;
}

// What the sort must give: the order of a stable sort by line, each finding
// once.
Findings Expected(Findings findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    // std::unique only removes neighbours, so after the sort an equal finding survives whenever a
    // different one on the same line stands between the two.
    findings.erase(std::unique(findings.begin(), findings.end(),
                               [](const Finding& a, const Finding& b) {
                                   return std::tie(a.line, a.id, a.message) ==
                                          std::tie(b.line, b.id, b.message);
                               }),
                   findings.end());
    return findings;
}

// Only a finding next to its equal is dropped.
TEST(SortFindingsTest, MergesRunsInLineOrderKeepingTheOrderOfOneLine) {
    Findings findings = {{3, Severity::Warning, "unknown-key", "c"},
                         {4, Severity::Warning, "unknown-key", "d"},
                         {9, Severity::Note, "answer-leads-nowhere", "i"},
                         {2, Severity::Note, "answer-leads-nowhere", "b"},
                         {4, Severity::Warning, "unreachable", "d2"},
                         {1, Severity::Error, "no-dialog0", "a"},
                         {4, Severity::Warning, "unknown-key", "d"}};
    SortFindings(findings);
    // Stable by line, the three line-4 findings keep their input order d, d2, d, so neither d is
    // next to the other and both stay.
    EXPECT_EQ(Shown(findings),
              (std::vector<std::string>{"1 no-dialog0 a", "2 answer-leads-nowhere b",
                                        "3 unknown-key c", "4 unknown-key d", "4 unreachable d2",
                                        "4 unknown-key d", "9 answer-leads-nowhere i"}));
}

TEST(SortFindingsTest, GivesAStableSortForAnyNumberOfRuns) {
    std::mt19937 random(7);
    // Sizes include empty and single inputs. With lines below 40 and only three messages, equal
    // neighbours are common, so the duplicate removal is exercised.
    for (const std::size_t count : {0, 1, 2, 3, 17, 64, 500}) {
        Findings findings;
        for (std::size_t at = 0; at < count; ++at) {
            findings.push_back(
                {random() % 40, Severity::Warning, "unknown-key", std::to_string(random() % 3)});
        }
        const Findings expected = Expected(findings);
        SortFindings(findings);
        // The streamed count names which input size failed.
        EXPECT_EQ(Shown(findings), Shown(expected)) << count << " findings";
    }
    // A few long runs, as a check gives, with lines shared between runs.
    for (const std::size_t runs : {2, 5, 8, 9}) {
        Findings findings;
        for (std::size_t run = 0; run < runs; ++run) {
            // Within a run, lines rise strictly from a start below 5 by steps of 1 to 4, so no run
            // repeats a line. The message tags the run, which shows whether findings on a shared
            // line keep their run order.
            for (std::size_t line = random() % 5; line < 300; line += 1 + random() % 4) {
                findings.push_back({line, Severity::Note, "answer-leads-nowhere",
                                    std::to_string(run) + "/" + std::to_string(random() % 2)});
            }
        }
        const Findings expected = Expected(findings);
        SortFindings(findings);
        EXPECT_EQ(Shown(findings), Shown(expected)) << runs << " runs";
    }
}

}  // namespace
