#include "tools/destination/destination.h"

#include <sys/stat.h>

std::string DestinationProblem(const std::string& path)
{
    struct stat st;
    // Nothing there yet: the write makes it. A path that cannot be looked at (a folder on the way that cannot
    // be searched) the write itself reports.
    if (::lstat(path.c_str(), &st) != 0) return std::string();
    if (S_ISREG(st.st_mode)) return std::string();
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISFIFO(st.st_mode)) return "a pipe (FIFO)";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a plain file";
}
