#pragma once

#include <iosfwd>
#include <string>

#include "check/finding.h"

struct FindingCounts {
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::size_t notes = 0;
};

FindingCounts CountFindings(const Findings& findings);

// One line a finding: "FILE:LINE: SEVERITY: MESSAGE [ID]".
void WriteTextReport(const Findings& findings, const std::string& file, std::ostream& out);

// A JSON array of objects with file, line, severity, id and message.
void WriteJsonReport(const Findings& findings, const std::string& file, std::ostream& out);

// "N errors, M warnings".
std::string SummaryLine(const FindingCounts& counts);
