// Where the generated files go: plain folders (staging, and data folders the game reads without an
// archive) and the game's archives. Nothing is written over good data until the new data is complete.
#include "archive/archive.h"
#include "tools/archive_writer/archive_writer.h"
#include "tools/datagen/datagen.h"
#include "tools/destination/replace_file.h"
#include "tools/destination/signal_cleanup.h"

#include <iconv.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace datagen {

namespace {

bool WriteWholeFile(const fs::path& path, const Bytes& bytes, std::string& error)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// "RES\se\OK.wav" under root "RES" -> "se/OK.wav"; empty when the path is not under the root.
std::string RelativeToRoot(const std::string& path, const std::string& root)
{
    if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '\\')
        return std::string();
    std::string rel = path.substr(root.size() + 1);
    for (char& c : rel) {
        if (c == '\\') c = '/';
    }
    return rel;
}

// The file's name in a folder of the root ("" for the whole set), '/' between folders; empty when not under it.
std::string NameInFolder(const std::string& path, const std::string& root)
{
    if (!root.empty()) return RelativeToRoot(path, root);
    std::string rel = path;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    return rel;
}

// Each folder the generator makes lists what it wrote there, so that a later run still knows those files for
// its own once the set has changed. The game never looks for it.
constexpr const char kWrittenList[] = ".vq-datagen-files";

} // namespace

std::string FolderOfOthersProblem(const std::string& dir, const std::vector<std::string>& setPaths,
                                  const std::string& root)
{
    std::string name = dir;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) return std::string();
    if (!S_ISDIR(st.st_mode)) return name + " is not a folder: it is left as it is";
    std::set<std::string> files, folders;
    const auto own = [&](const std::string& file) {
        if (file.empty() || file[0] == '#') return;
        files.insert(file);
        for (size_t at = file.find('/'); at != std::string::npos; at = file.find('/', at + 1))
            folders.insert(file.substr(0, at));
    };
    for (const std::string& path : setPaths) own(NameInFolder(path, root));
    const fs::path list = fs::path(name) / kWrittenList;
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(list, ec))) {
        files.insert(kWrittenList);
        std::ifstream in(list);
        for (std::string line; std::getline(in, line);) own(line);
    }
    std::string first;
    size_t others = 0;
    fs::recursive_directory_iterator it(name, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string inside = it->path().lexically_relative(name).generic_string();
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        const bool isFolder = fs::is_directory(status);
        if (isFolder ? folders.count(inside) : fs::is_regular_file(status) && files.count(inside)) continue;
        if (others++ == 0) first = inside;
        if (isFolder) it.disable_recursion_pending();
    }
    if (ec) return "cannot look through " + name + ": " + ec.message();
    if (others == 0) return std::string();
    return name + " holds " + first + (others > 1 ? " and " + std::to_string(others - 1) + " more" : "") +
           " that vq-datagen did not write: the folder is left as it is (move them out or choose another)";
}

uint32_t HashName(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= uint8_t(c);
        h *= 16777619u;
    }
    return h;
}

bool Utf8ToShiftJis(const std::string& utf8, std::string& sjis)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return false;
    std::string in = utf8;
    std::string out(utf8.size() * 2 + 4, '\0');
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1) || inLeft != 0) return false;
    out.resize(out.size() - outLeft);
    sjis = out;
    return true;
}

bool WriteFolder(const std::string& dir, const std::vector<GeneratedFile>& files,
                 const std::vector<std::string>& setPaths, const std::string& root, std::string& error)
{
    // Built beside the old folder under a name of its own, then swapped in: a failed or stopped run leaves the
    // old data whole and nothing beside it.
    std::string name = dir;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const fs::path target(name);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::string pattern = name + ".new-XXXXXX";
    char* recorded = vqtools::SignalLeftoverFolderPattern(pattern);
    const char* made = ::mkdtemp(recorded ? recorded : pattern.data());
    if (!made) {
        error = "cannot make a folder beside " + name + ": " + std::strerror(errno);
        vqtools::ForgetSignalLeftoverFolder();
        return false;
    }
    const fs::path fresh(made);
    const auto fail = [&](const std::string& why) {
        fs::remove_all(fresh, ec);
        vqtools::ForgetSignalLeftoverFolder();
        error = why;
        return false;
    };
    if (::chmod(made, mode_t(vqtools::ModeUnderUmask(0777))) != 0)
        return fail("cannot set the mode of " + fresh.string() + ": " + std::strerror(errno));
    std::string written = "# vq-datagen wrote these files into this folder; a later run replaces them\n";
    for (const GeneratedFile& file : files) {
        const std::string rel = NameInFolder(file.path, root);
        if (rel.empty()) continue;
        std::string why;
        if (!WriteWholeFile(fresh / rel, file.bytes, why)) return fail(why);
        written += rel + "\n";
    }
    std::string why;
    if (!WriteWholeFile(fresh / kWrittenList, Bytes(written.begin(), written.end()), why)) return fail(why);
    // Asked again: something may have been put there while the assets were made.
    if (why = FolderOfOthersProblem(name, setPaths, root); !why.empty()) return fail(why);

    // No signal ends the run between the renames: it waits until the handler's record names what is left.
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    std::string aside;
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) {
        // Aside under a name of the run's own: whatever else stands beside the folder is the user's.
        std::string asidePattern = name + ".old-XXXXXX";
        char* asideRecorded = vqtools::SignalLeftoverFolderPattern(asidePattern);
        if (const char* asideMade = ::mkdtemp(asideRecorded ? asideRecorded : asidePattern.data()); !asideMade) {
            why = "cannot make a folder beside " + name + ": " + std::strerror(errno);
        } else if (::rename(name.c_str(), asideMade) != 0) {
            why = "cannot move " + name + " aside: " + std::strerror(errno);
            ::rmdir(asideMade);
        } else {
            aside = asideMade;
        }
    }
    // Not `made`: that is the handler's record, which names the folder aside by now.
    if (why.empty() && ::rename(fresh.c_str(), name.c_str()) != 0) {
        why = "cannot move " + fresh.string() + " into place: " + std::strerror(errno);
        if (!aside.empty() && ::rename(aside.c_str(), name.c_str()) == 0) aside.clear();
        if (!aside.empty()) why += "; the old folder is kept as " + aside;
    }
    if (!why.empty() || aside.empty()) vqtools::ForgetSignalLeftoverFolder();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!why.empty()) return fail(why);
    // The old folder held nothing but the generator's files (asked above): it goes whole.
    if (!aside.empty()) fs::remove_all(aside, ec);
    vqtools::ForgetSignalLeftoverFolder();
    return true;
}

bool WriteArchive(const std::string& archivePath, const std::vector<GeneratedFile>& files, const std::string& root,
                  std::string& error)
{
    ArchiveWriter writer;
    size_t count = 0;
    for (const GeneratedFile& file : files) {
        const std::string rel = RelativeToRoot(file.path, root);
        if (rel.empty()) continue;
        std::string name;
        if (!Utf8ToShiftJis(rel, name)) {
            error = file.path + ": the name has no Shift-JIS form";
            return false;
        }
        // Pictures and compressed sound would not get smaller: store them as they are.
        const std::string ext = fs::path(rel).extension().string();
        // So would the font, slowly: packing its glyph data costs seconds for a third off.
        const bool compressed = ext == ".png" || ext == ".ogg" || ext == ".mp3" || ext == ".ttf";
        if (!writer.AddFile(name, file.bytes, compressed ? ArchivePacking::Store : ArchivePacking::Auto)) {
            error = file.path + ": the archive writer refused it";
            return false;
        }
        ++count;
    }
    if (count == 0) {
        error = "nothing to pack under " + root;
        return false;
    }
    ArchiveWriterOptions options;
    options.keyString = std::string(kDefaultArchiveKeyString);
    std::string why;
    if (!writer.WriteFile(archivePath, options, &why)) {
        error = archivePath + ": " + why;
        return false;
    }
    return true;
}

} // namespace datagen
