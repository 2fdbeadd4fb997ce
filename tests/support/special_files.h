// Paths that are there and are not plain files, for the tests of what the tools refuse to write over: device
// nodes, a FIFO, a symbolic link, a folder. Each is made in a scratch folder and described before and after the
// tool ran, so that a test sees it left as it was.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace vqtest {

enum class SpecialFile { NullDevice, FullDevice, Fifo, SymbolicLink, Folder };

struct SpecialFileCase {
    const char* name;  // for the test's name: letters only
    SpecialFile kind;
    const char* words; // what a refusal calls it
};

inline constexpr SpecialFileCase kSpecialFiles[] = {
    {"NullDevice", SpecialFile::NullDevice, "is a device"},
    {"FullDevice", SpecialFile::FullDevice, "is a device"},
    {"Fifo", SpecialFile::Fifo, "is a pipe (FIFO)"},
    {"SymbolicLink", SpecialFile::SymbolicLink, "is a symbolic link"},
    {"Folder", SpecialFile::Folder, "is a folder"},
};

inline void PrintTo(const SpecialFileCase& c, std::ostream* out)
{
    *out << c.name;
}

// Makes it at `path`. A link points at a plain file beside it, named after the link, that holds a line of text;
// a folder holds a file. Empty when made; else why it cannot be made here (device nodes need root).
inline std::string MakeSpecialFile(SpecialFile kind, const std::string& path)
{
    const auto device = [&](unsigned minor) -> std::string {
        if (::geteuid() != 0) return "device nodes are made by root only";
        if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0)
            return std::string("mknod: ") + std::strerror(errno);
        return std::string();
    };
    switch (kind) {
    case SpecialFile::NullDevice: return device(3);
    case SpecialFile::FullDevice: return device(7);
    case SpecialFile::Fifo:
        return ::mkfifo(path.c_str(), 0644) == 0 ? std::string() : std::string("mkfifo: ") + std::strerror(errno);
    case SpecialFile::SymbolicLink: {
        const std::string target = std::filesystem::path(path).filename().string() + ".target";
        std::ofstream(std::filesystem::path(path).parent_path() / target) << "what the link points at\n";
        return ::symlink(target.c_str(), path.c_str()) == 0 ? std::string()
                                                             : std::string("symlink: ") + std::strerror(errno);
    }
    case SpecialFile::Folder:
        if (::mkdir(path.c_str(), 0755) != 0) return std::string("mkdir: ") + std::strerror(errno);
        std::ofstream(std::filesystem::path(path) / "kept.txt") << "a file of the folder\n";
        return std::string();
    }
    return "no such kind";
}

// The names in a folder, sorted: what a tool leaves beside its output shows here.
inline std::vector<std::string> FolderEntries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What is at the path, in words that change when it is replaced or written to: its type, the device it stands
// for, where a link points and what that holds, what a folder holds, what a plain file holds.
inline std::string DescribePath(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return "nothing";
    const auto contents = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    std::ostringstream out;
    if (S_ISCHR(st.st_mode)) {
        out << "character device " << major(st.st_rdev) << ":" << minor(st.st_rdev);
    } else if (S_ISFIFO(st.st_mode)) {
        out << "FIFO";
    } else if (S_ISLNK(st.st_mode)) {
        const std::filesystem::path target = std::filesystem::read_symlink(path);
        out << "link to " << target.string() << " holding \""
            << contents(std::filesystem::path(path).parent_path() / target) << "\"";
    } else if (S_ISDIR(st.st_mode)) {
        out << "folder of";
        for (const std::string& name : FolderEntries(path)) out << " " << name;
    } else if (S_ISREG(st.st_mode)) {
        out << "file of " << st.st_size << " bytes";
        if (st.st_size <= 100) out << " \"" << contents(path) << "\"";
    } else {
        out << "mode " << std::oct << st.st_mode;
    }
    return out.str();
}

} // namespace vqtest
