#pragma once
// The block that buffers standard error for the default log sink (setLogBuffered), and what
// empties it before the process dies. Callers hold the log's lock, except the crash paths.

#include <cstddef>

namespace engine::log_block {

// Installs the exit, signal and sanitizer flushes on first use, then turns the block on or off
// (off flushes).
void setEnabled(bool enabled);
bool enabled();
// Keeps the text for the next flush; writes what is held first when it would not fit or is old.
void append(const char* text, size_t size);
// Writes what is held to standard error.
void flush();

}  // namespace engine::log_block
