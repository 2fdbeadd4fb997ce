// A tool's output file is written beside its path and renamed over it: a run that fails or is stopped leaves
// an older file at the path whole, and the path is replaced only when it is the tool's to replace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vqtools {

// Empty when the path may take a file written over it; else the sentence that refuses it, for the error
// message.
std::string DestinationRefusal(const std::string& path);

// The mode a file or folder made with `full` gets under the process's umask: what mkstemp and mkdtemp, which
// make theirs for the owner alone, are given afterwards.
unsigned ModeUnderUmask(unsigned full);

// Makes and opens a new file beside `path` under a name of its own (path.XXXXXX), in the signal handler's
// record until the next one is recorded (or ForgetSignalLeftoverFile); its name in `temp`. The descriptor, or -1
// with errno.
int OpenTempBeside(const std::string& path, std::string& temp);

// Writes the bytes into a new file of a name of its own beside the path, with the mode any new file of the
// user gets, flushes it to the disk and renames it over the path. The file is in the signal handler's record
// while it exists (one file at a time: call it from one thread). False with the reason in `error` when the path
// is not the tool's to replace, checked before the write and again before the rename, or when anything
// fails; nothing is then left beside the path. `written`, when given, runs between the two checks, once the
// file beside the path is whole: what the path may become meanwhile, a test makes it there.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
                        const std::function<void()>& written = nullptr);

} // namespace vqtools
