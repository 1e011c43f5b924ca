#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "check/finding.h"
#include "check/report.h"
#include "check/terminal_text.h"

namespace {

std::string TextReport(const Findings& findings, const std::string& file = "game.ini") {
    std::ostringstream text;
    WriteTextReport(findings, file, text);
    return text.str();
}

// The report's line of a finding, put together piece by piece.
std::string LineOf(const Finding& finding, const std::string& file = "game.ini") {
    return TerminalText(file) + ":" + std::to_string(finding.line) + ": " +
           SeverityName(finding.severity) + ": " + TerminalText(finding.message.Text()) + " [" +
           std::string(finding.id) + "]\n";
}

std::string LinesOf(const Findings& findings) {
    std::string lines;
    for (const Finding& finding : findings) {
        lines += LineOf(finding);
    }
    return lines;
}

TEST(TextReportTest, WritesEachFindingOnALineOfItsOwn) {
    const Findings findings = {
        {3, Severity::Error, "no-dialog0", "there is no [dialog0]"},
        {7, Severity::Warning, "unknown-key", "author is not a dialog key"},
        {12, Severity::Note, "answer-leads-nowhere", "firstAnswer leads nowhere"},
    };
    EXPECT_EQ(TextReport(findings),
              "game.ini:3: error: there is no [dialog0] [no-dialog0]\n"
              "game.ini:7: warning: author is not a dialog key [unknown-key]\n"
              "game.ini:12: note: firstAnswer leads nowhere [answer-leads-nowhere]\n");
    EXPECT_EQ(TextReport({}), "");
    EXPECT_EQ(TextReport({findings[0]}, "st\x1bory/game.ini"),
              "st<U+001B>ory/game.ini:3: error: there is no [dialog0] [no-dialog0]\n");
}

// Line numbers of every length, in and out of order, on both sides of the
// largest 32-bit number and as large as they come.
TEST(TextReportTest, WritesEveryLineNumberAsItIs) {
    const std::size_t most = std::numeric_limits<std::size_t>::max();
    const std::vector<std::size_t> lines = {1,       9,          10,         99,   100, 5, 999999,
                                            1000000, 4294967295, 4294967296, most, 0,   3};
    Findings findings;
    for (const std::size_t line : lines) {
        findings.push_back({line, Severity::Warning, "unknown-key", "m"});
    }
    EXPECT_EQ(TextReport(findings), LinesOf(findings));
}

// A report many times its writer's block, with messages of every length,
// controls among them and one message longer than a block, shows each
// message as the terminal text of it.
TEST(TextReportTest, WritesLongReportsAndMessagesWhole) {
    Findings findings;
    std::string message = "a";
    for (std::size_t line = 1; line <= 3000; ++line) {
        message += line % 7 == 0 ? "\x1b" : line % 11 == 0 ? "\xe2\x80\xae" : "b";
        findings.push_back({line, Severity::Note, "unreachable", message.substr(line % 500)});
    }
    std::string longMessage;
    for (int k = 0; k < 40000; ++k) {
        longMessage += "ab\x07\xff";
    }
    findings.push_back({3001, Severity::Error, "unknown-key", longMessage});
    findings.push_back({3002, Severity::Error, "unknown-key", std::string(200000, 'x')});
    EXPECT_EQ(TextReport(findings), LinesOf(findings));
    // A folder's name longer than a block, on every line.
    const std::string file = std::string(70000, 'd') + "/game.ini";
    EXPECT_EQ(TextReport({findings[0], findings[1]}, file),
              LineOf(findings[0], file) + LineOf(findings[1], file));
}

}  // namespace
