// The tools write each output file beside its path and rename it into place. A rename replaces whatever has
// the name, so before any work is done the path is asked whether it is theirs to replace: nothing, or a plain
// file. A folder, a link, a device, a pipe or a socket is the user's or the system's and is left as it is.
#pragma once

#include <string>

// Empty when the path may take a file written over it (it does not exist, or it is a plain file); else what
// it is, in words for the error message ("a folder", "a symbolic link", "a device", ...). The path itself is
// looked at, not what a link points to.
std::string DestinationProblem(const std::string& path);
