// vq-pack: packs a folder into a data archive.
//
//   vq-pack [--version N] [--pack auto|on|off] [--key STRING | --no-key] [--code-page N] FOLDER ARCHIVE
//
// The folder's contents become the archive's root (folder RES -> RES.vud holding "gra\a.png"). Host names
// (UTF-8) are stored as Shift-JIS. The default key string is the one the game uses unless its settings
// name another. --help says what each option does.
#include "archive/archive.h"
#include "tools/archive_writer/archive_writer.h"
#include "tools/destination/replace_file.h"
#include "tools/destination/signal_cleanup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Converts one UTF-8 name to code page 932 through iconv. It returns false when iconv cannot open
// that conversion, meets a character with no CP932 form, or runs out of output room. *out is
// written only on full success, so a failed call leaves the caller's string as it was.
bool Utf8ToShiftJis(const std::string& in, std::string* out)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return false;
    // Room for twice the input plus four bytes. A conversion that needs more makes iconv fail, and
    // that is reported as a failure, not as a cut-off name.
    std::string result(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = result.data();
    size_t dstLeft = result.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // size_t(-1) covers an invalid or unconvertible sequence and a full buffer. Input left over
    // (srcLeft not zero) is also refused, so a partly converted name is never returned.
    if (r == size_t(-1) || srcLeft != 0) return false;
    // Drops the unused tail. For example "gra/a.png" is 9 bytes, so the buffer holds 22; ASCII
    // converts byte for byte, dstLeft ends at 13 and the result is cut to 9.
    result.resize(result.size() - dstLeft);
    *out = result;
    return true;
}

// 100 ns ticks since 1601 of a host file time.
uint64_t ToFileTime(const fs::file_time_type& t)
{
    // The host file clock is moved onto the system clock first, so the count below is in seconds
    // since the Unix epoch.
    auto system = std::chrono::file_clock::to_sys(t);
    // Whole seconds only: any part of a second is dropped, so the result is always a multiple of
    // 10,000,000 ticks.
    int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
    // Times before the Unix epoch, and the minimum value last_write_time gives on error, are
    // clamped to zero seconds. The result is then the Unix epoch itself in 1601-based ticks.
    if (seconds < 0) seconds = 0;
    // 11644473600 is the number of seconds from the 1601 epoch to the Unix epoch. For example, one
    // second after the Unix epoch gives (1 + 11644473600) * 10^7 ticks.
    return (uint64_t(seconds) + 11644473600ull) * 10000000ull;
}

constexpr const char kUsage[] =
    "usage: vq-pack [--version N] [--pack auto|on|off] [--key STRING | --no-key] [--code-page N]\n"
    "               FOLDER ARCHIVE\n";

// A wrong command line: the usage and what is wrong with it on the error stream, status 2.
int Usage(const std::string& why)
{
    // The usage text comes first, then the reason, then a pointer to --help, all on stderr. Status
    // 2 separates command-line mistakes from the status 1 used for I/O failures.
    std::fprintf(stderr, "%svq-pack: %s\nvq-pack --help tells what each option does.\n", kUsage, why.c_str());
    return 2;
}

// A number as the whole of the text, within [low, high].
bool ReadNumber(const char* text, unsigned long low, unsigned long high, unsigned long& out)
{
    // An empty text, or one with a leading sign, is refused here. strtoul would accept "-1" and
    // wrap it to ULONG_MAX, which the range check alone could not tell apart from a real large
    // value.
    if (!text[0] || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    // A nonzero *end means text followed the digits, as in "5x". A nonzero errno means overflow
    // (ERANGE). Either one, or a value outside [low, high], fails without touching out.
    if (*end || errno || value < low || value > high) return false;
    out = value;
    return true;
}

int Help()
{
    std::printf(
        "%s\n"
        "Packs FOLDER into the data archive ARCHIVE (such as RES.vud). What FOLDER holds becomes the archive's\n"
        "root: folder RES packed into RES.vud holds \"gra\\a.png\". Host names (UTF-8) are stored in Shift-JIS,\n"
        "and the folder is read in sorted order, so the same folder always gives the same archive. The archive\n"
        "is written under a temporary name of its own beside ARCHIVE and renamed into place; a failed or\n"
        "interrupted pack removes it and leaves an older ARCHIVE whole. An ARCHIVE that is there and is not a\n"
        "plain file (a link, a device, a pipe, a folder) is refused before FOLDER is read, and left as it is.\n"
        "\n"
        "  --version N     archive format version, 0 to 6 (default 5); versions 0 and 1 store every file\n"
        "                  unpacked, version 6 has 64-bit offsets\n"
        "  --pack MODE     auto: pack each file that comes out smaller (default); on: pack every file;\n"
        "                  off: store every file as it is\n"
        "  --key STRING    the key string the archive is scrambled with (default: the stand-in data's key,\n"
        "                  the one the game uses when its folder has no archive_key.txt)\n"
        "  --no-key        no key string: the archive opens under any key string\n"
        "  --code-page N   the code page written into the header of versions 4 and later, which also picks\n"
        "                  the character set the names are keyed in (default 932, Shift-JIS)\n"
        "  -h, --help      print this help and exit\n"
        "\n"
        "Exit status: 0 the archive is written; 1 the folder could not be read, ARCHIVE is not a plain file or\n"
        "the archive could not be written; 2 a wrong command line.\n",
        kUsage);
    return 0;
}

} // namespace

// Options are read left to right, so a later --key or --no-key replaces an earlier one. Then the
// destination is checked, every folder entry is listed and sorted, each entry is added to the
// writer under its Shift-JIS name, and the archive is written in one call at the end.
int main(int argc, char** argv)
{
    ArchiveWriterOptions options;
    // A key string is set by default; --no-key clears it and --key replaces it.
    options.keyString = std::string(kDefaultArchiveKeyString);
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Fetching a value also advances i, so the loop does not read the value again as an option
        // or a positional. It returns null when the option is the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        unsigned long number = 0;
        if (a == "--version") {
            const char* v = value();
            if (!v) return Usage("--version needs a value");
            // The upper bound is the archive library's highest version, so the message and the
            // check follow it if it changes.
            if (!ReadNumber(v, 0, unsigned(ArchiveMaxVersion), number))
                return Usage("--version is 0.." + std::to_string(ArchiveMaxVersion) + ", not \"" + v + "\"");
            options.version = int(number);
        } else if (a == "--pack") {
            const char* v = value();
            if (!v) return Usage("--pack needs a value");
            std::string m = v;
            if (m == "auto") options.packing = ArchivePacking::Auto;
            else if (m == "on") options.packing = ArchivePacking::Pack;
            else if (m == "off") options.packing = ArchivePacking::Store;
            else return Usage("--pack is auto, on or off, not \"" + m + "\"");
        } else if (a == "--key") {
            const char* v = value();
            if (!v) return Usage("--key needs a value");
            options.keyString = std::string(v);
        } else if (a == "--no-key") {
            // Clearing the optional means no key at all, which differs from an empty key string. A
            // --key given after this sets a key again.
            options.keyString.reset();
        } else if (a == "--code-page") {
            const char* v = value();
            if (!v) return Usage("--code-page needs a value");
            // Any 32-bit value is accepted; the cast below cannot lose bits because of this range.
            if (!ReadNumber(v, 0, 0xFFFFFFFFul, number))
                return Usage(std::string("--code-page is a number, not \"") + v + "\"");
            options.codePage = uint32_t(number);
        } else if (a == "-h" || a == "--help") {
            return Help();
        } else if (a.size() > 1 && a[0] == '-') {
            // Only arguments longer than one character that start with '-' count as options here.
            // A lone "-" falls through and is kept as a positional name.
            return Usage("no option " + a);
        } else {
            positional.push_back(a);
        }
    }
    // Exactly two positionals are required: the folder to read, then the archive to write.
    if (positional.size() != 2) return Usage("give a FOLDER and an ARCHIVE");
    if (positional[0].empty() || positional[1].empty()) return Usage("FOLDER and ARCHIVE need names, not empty ones");
    // Asked before the folder is read: a refused archive costs no work.
    if (const std::string refusal = vqtools::DestinationRefusal(positional[1]); !refusal.empty()) {
        // DestinationRefusal returns an empty string when the destination may be written. This
        // check runs before the folder is listed or read, so a refused ARCHIVE ends the run with
        // status 1 having touched nothing.
        std::fprintf(stderr, "vq-pack: %s\n", refusal.c_str());
        return 1;
    }
    // Set up only after the destination has been accepted, just before any work begins.
    vqtools::RemoveLeftoversOnSignal();
    const fs::path folder = positional[0];
    std::error_code ec;
    // With an error_code this does not throw. A missing or unreadable path gives false and is
    // reported the same way as a path that is not a folder.
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "vq-pack: %s is not a folder\n", folder.c_str());
        return 1;
    }

    // Sorted, so the same folder always gives the same archive.
    std::vector<fs::path> paths;
    // Listing stops at the first error, and the error is checked after the loop. A folder that can
    // be listed only in part therefore fails as a whole instead of packing a partial archive.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        paths.push_back(it->path());
    if (ec) {
        std::fprintf(stderr, "vq-pack: cannot list %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    // Paths compare element by element, so a folder sorts before everything inside it ("gra" <
    // "gra/a.png"). As a result the writer always receives a directory before its contents.
    std::sort(paths.begin(), paths.end());

    // The writer collects every entry in memory; nothing is written to disk until WriteFile.
    ArchiveWriter writer;
    for (const fs::path& p : paths) {
        // Relative to FOLDER, with '/' separators, so FOLDER itself never appears in a stored
        // name.
        std::string relative = fs::relative(p, folder).generic_string();
        std::string name;
        if (!Utf8ToShiftJis(relative, &name)) {
            std::fprintf(stderr, "vq-pack: %s has no Shift-JIS form\n", relative.c_str());
            return 1;
        }
        // An error reading the time is not reported: ec is only reused here, and the clamped time
        // from ToFileTime is stored.
        uint64_t time = ToFileTime(fs::last_write_time(p, ec));
        bool ok;
        // Directories and regular files are checked through links. Every other kind of entry
        // (pipes, sockets, broken links) reaches the continue below and is left out of the
        // archive.
        if (fs::is_directory(p)) {
            ok = writer.AddDirectory(name, time);
        } else if (fs::is_regular_file(p)) {
            std::ifstream in(p, std::ios::binary);
            // Reads the whole file into memory at once.
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Catches a stream left in a failed state without having reached end of file, as
            // happens when the file could not be opened.
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "vq-pack: cannot read %s\n", p.c_str());
                return 1;
            }
            ok = writer.AddFile(name, std::move(bytes), std::nullopt, time);
        } else {
            continue;
        }
        // The writer reports a rejected name only as false, so one message covers both causes it
        // gives.
        if (!ok) {
            std::fprintf(stderr, "vq-pack: cannot add %s (a name the archive cannot hold, or twice by case)\n",
                         relative.c_str());
            return 1;
        }
    }
    std::string error;
    // Options such as version, packing, key and code page take effect only here, when the
    // collected entries are encoded and written.
    if (!writer.WriteFile(positional[1], options, &error)) {
        std::fprintf(stderr, "vq-pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
