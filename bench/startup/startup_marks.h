#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <initializer_list>

// Writes "mark <name> <nanoseconds>" to standard output, on the monotonic clock
// that the driver also reads, so the driver can place the mark after the
// moment it spawned this process; then "cpu <name> <nanoseconds>", the
// processor time the calling thread has used so far, which a busy machine
// changes far less than the wall time.
void StartupMark(const char* name);
// The same for a moment that has passed.
void StartupMarkAt(const char* name, std::chrono::steady_clock::time_point when);

// Once every watched widget has painted at least once while ready() holds,
// marks "painted" and quits the application as soon as the running paint
// cycle has ended. A process that has not got there within a few seconds
// ends with exit code 3.
void QuitAfterFirstPaint(std::initializer_list<QWidget*> watched, std::function<bool()> ready);
