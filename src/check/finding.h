#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class Severity { Error, Warning, Note };

// One mistake found in the story file, at its physical line (1-based).
struct Finding {
    std::size_t line = 0;
    Severity severity = Severity::Warning;
    std::string id;
    std::string message;
};

using Findings = std::vector<Finding>;

const char* SeverityName(Severity severity);

// Sorted by line (findings of one line keep their order), each finding once.
void SortFindings(Findings& findings);
