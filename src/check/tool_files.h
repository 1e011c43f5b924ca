#pragma once

#include <string>

// The files the authors' tools read and write besides the story: scripts,
// transcripts, save files, earlier versions of a story, coverage reports.
// Stories may ship such files, so they are read by the rules the player reads
// the story's own files by.

// The bytes of the file at path. Only a regular file is read (through a link
// to one as well), opened without waiting on a pipe or a device, and one that
// reaches the story file's size limit is refused as "File too large", before
// and while it is read. "-" reads standard input, within the same limit.
// Raises std::runtime_error "PATH: REASON" ("<stdin>: ..." for standard input).
std::string ReadToolInput(const std::string& path);

// The name messages give the file: "<stdin>" for "-".
std::string ToolInputName(const std::string& path);

// Creates or replaces the file at path with bytes. Raises std::runtime_error
// "PATH: REASON" with the system's reason.
void WriteToolOutput(const std::string& path, const std::string& bytes);
