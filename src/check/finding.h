#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class Severity { Error, Warning, Note };

// A finding's name, such as "unknown-key": always one of the program's own
// literals, which a finding points to instead of holding a copy.
class FindingId {
  public:
    constexpr FindingId() = default;
    // Only a constant, so that the name outlives every finding.
    consteval FindingId(const char* name) : name_(name) {}

    constexpr std::string_view Name() const { return name_; }
    constexpr operator std::string_view() const { return name_; }
    friend constexpr bool operator==(FindingId a, FindingId b) { return a.name_ == b.name_; }

  private:
    std::string_view name_;
};

// One mistake found in the story file, at its physical line (1-based).
struct Finding {
    std::size_t line = 0;
    Severity severity = Severity::Warning;
    FindingId id;
    std::string message;
};

using Findings = std::vector<Finding>;

const char* SeverityName(Severity severity);

// Sorted by line (findings of one line keep their order), each finding once.
void SortFindings(Findings& findings);
