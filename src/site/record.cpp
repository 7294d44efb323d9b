#include "record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "link/frame.h"
#include "schedule/schedule_file.h"

namespace tarvex {
namespace {

constexpr const char* JOURNAL_NAME = "journal.jsonl";
constexpr const char* TABLES_NAME = "tables";
constexpr std::size_t SHA256_HEX = 64;

constexpr RecordKind KINDS[] = {RecordKind::Download, RecordKind::ClockSet};
constexpr RecordOutcome OUTCOMES[] = {RecordOutcome::Completed, RecordOutcome::Failed,
                                      RecordOutcome::NotOpened, RecordOutcome::Stopped,
                                      RecordOutcome::Cancelled};

bool MakeDirectory(const std::string& path, std::string& error) {
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    error = path + ": " + std::strerror(errno);
    return false;
}

// Makes every missing folder of `path`, as `mkdir -p` does.
bool MakeDirectories(const std::string& path, std::string& error) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (!MakeDirectory(path.substr(0, slash), error)) {
            return false;
        }
    }
    return MakeDirectory(path, error);
}

bool IsHex(const std::string& text) {
    if (text.size() != SHA256_HEX) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// Writes all of `text` with as few calls as the kernel allows; on a regular file opened with
// O_APPEND that is one call, so the line lands whole after whatever others appended.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A writer killed in the middle of its write can leave the journal ending in a cut line: the
// kernel gives up a write to a file between two pages when the writer is killed. Appends hold the
// journal's lock, so such a piece can only be at the end; it is cut off before the next line goes
// on, so that it never runs into that line. False only when the journal could not be read.
bool CutOffUnfinishedLine(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    off_t end = st.st_size;
    char buffer[4096];
    while (end > 0) {
        const off_t start =
            end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
        const ssize_t n = ::pread(fd, buffer, static_cast<std::size_t>(end - start), start);
        if (n != end - start) {
            return false;
        }
        for (ssize_t i = n; i > 0; --i) {
            if (buffer[i - 1] == '\n') {
                const off_t whole = start + i;
                return whole == st.st_size || ::ftruncate(fd, whole) == 0;
            }
        }
        end = start;
    }
    return st.st_size == 0 || ::ftruncate(fd, 0) == 0;
}

}  // namespace

void CTransferCount::Follow(const TransferProgress& progress) {
    switch (progress.event) {
        case TransferEvent::Started:
            *this = CTransferCount{};
            m_mode = progress.mode;
            break;
        case TransferEvent::BlockResent:
        case TransferEvent::ControlResent:
            ++m_resends;
            break;
        case TransferEvent::BlockSent:
            if (progress.program >= 1 && progress.block >= 1) {
                const unsigned place = (progress.program - 1) * BLOCKS_PER_PROGRAM + progress.block;
                m_blocks = place > m_blocks ? place : m_blocks;
            }
            break;
        case TransferEvent::ClockSent:
        case TransferEvent::Completed:
        case TransferEvent::EndedEarly:
        case TransferEvent::Failed:
        case TransferEvent::Cancelled:
            break;
    }
}

std::string TableSha256(const ProgramTable& table) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(table.bytes, sizeof table.bytes, digest, &length, EVP_sha256(), nullptr) != 1) {
        return "";
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(HEX[digest[i] >> 4]);
        text.push_back(HEX[digest[i] & 0x0F]);
    }
    return text;
}

std::string RecordTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // strftime's "+0100" as "+01:00", the form JSON readers take for a time with an offset.
    std::string result = text;
    if (result.size() >= 5) {
        result.insert(result.size() - 2, ":");
    }
    return result;
}

std::string RecordHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return "";
    }
    return name;
}

const char* RecordKindName(RecordKind kind) {
    switch (kind) {
        case RecordKind::Download:
            return "download";
        case RecordKind::ClockSet:
            return "clock-set";
    }
    return "";
}

const char* RecordOutcomeName(RecordOutcome outcome) {
    switch (outcome) {
        case RecordOutcome::Completed:
            return "completed";
        case RecordOutcome::Failed:
            return "failed";
        case RecordOutcome::NotOpened:
            return "not-opened";
        case RecordOutcome::Stopped:
            return "stopped";
        case RecordOutcome::Cancelled:
            return "cancelled";
    }
    return "";
}

std::string RecordLine(const RecordEntry& entry) {
    nlohmann::ordered_json line;
    line["time"] = entry.time;
    line["host"] = entry.host;
    line["address"] = entry.address;
    line["unit"] =
        entry.unit.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(entry.unit);
    line["file"] = entry.file;
    line["sha256"] = entry.sha256;
    line["kind"] = RecordKindName(entry.kind);
    line["outcome"] = RecordOutcomeName(entry.outcome);
    line["blocks"] = entry.blocks;
    line["resends"] = entry.resends;
    // A file name need not be UTF-8; such bytes are replaced rather than refused, so the line is
    // still written.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<RecordEntry> ParseRecordLine(const std::string& line, std::string& why) {
    const nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    RecordEntry entry;
    const auto text = [&](const char* key, std::string& into, bool nullable) {
        const auto it = value.find(key);
        if (it != value.end() && it->is_string()) {
            into = it->get<std::string>();
            return true;
        }
        if (nullable && (it == value.end() || it->is_null())) {
            return true;
        }
        why = std::string("no text \"") + key + "\"";
        return false;
    };
    const auto count = [&](const char* key, unsigned& into) {
        const auto it = value.find(key);
        if (it != value.end() && it->is_number_unsigned()) {
            into = it->get<unsigned>();
            return true;
        }
        why = std::string("no count \"") + key + "\"";
        return false;
    };
    std::string kind;
    std::string outcome;
    if (!text("time", entry.time, false) || !text("host", entry.host, false) ||
        !text("address", entry.address, false) || !text("unit", entry.unit, true) ||
        !text("file", entry.file, false) || !text("sha256", entry.sha256, false) ||
        !text("kind", kind, false) || !text("outcome", outcome, false) ||
        !count("blocks", entry.blocks) || !count("resends", entry.resends)) {
        return std::nullopt;
    }
    bool known = false;
    for (RecordKind k : KINDS) {
        if (kind == RecordKindName(k)) {
            entry.kind = k;
            known = true;
        }
    }
    if (!known) {
        why = "unknown kind \"" + kind + "\"";
        return std::nullopt;
    }
    known = false;
    for (RecordOutcome o : OUTCOMES) {
        if (outcome == RecordOutcomeName(o)) {
            entry.outcome = o;
            known = true;
        }
    }
    if (!known) {
        why = "unknown outcome \"" + outcome + "\"";
        return std::nullopt;
    }
    if (!entry.sha256.empty() && !IsHex(entry.sha256)) {
        why = "a sha256 that is not 64 hex digits";
        return std::nullopt;
    }
    return entry;
}

std::string DefaultRecordDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/tarvex";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state/tarvex";
    }
    return "";
}

CRecord::CRecord(std::string directory) : m_directory(std::move(directory)) {}

std::string CRecord::JournalPath() const {
    return m_directory + "/" + JOURNAL_NAME;
}

std::string CRecord::TablePath(const std::string& sha256) const {
    return m_directory + "/" + TABLES_NAME + "/" + sha256 + ".tvx";
}

bool CRecord::Append(const RecordEntry& entry, const ProgramTable* table,
                     std::string& error) const {
    if (m_directory.empty()) {
        error = "no folder for the record: neither XDG_STATE_HOME nor HOME is set";
        return false;
    }
    if (!MakeDirectories(m_directory, error)) {
        return false;
    }
    if (table != nullptr && entry.kind == RecordKind::Download &&
        entry.outcome == RecordOutcome::Completed && IsHex(entry.sha256)) {
        if (!MakeDirectory(m_directory + "/" + TABLES_NAME, error)) {
            return false;
        }
        const std::string path = TablePath(entry.sha256);
        struct stat st {};
        // Kept once: the same bytes under the same name need not be written again.
        const bool kept = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                          static_cast<std::size_t>(st.st_size) == TABLE_SIZE;
        if (!kept && WriteScheduleFile(path, *table) != FileStatus::Ok) {
            error = path + ": the table could not be written";
            return false;
        }
    }
    const std::string line = RecordLine(entry) + "\n";
    const std::string journal = JournalPath();
    const int fd = ::open(journal.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = journal + ": " + std::strerror(errno);
        return false;
    }
    // The lock keeps the lines of writers side by side (the threads of a site run, the window
    // and a timer job) one after the other; it goes with the descriptor, also when the writer
    // is killed.
    const bool written = ::flock(fd, LOCK_EX) == 0 && CutOffUnfinishedLine(fd) &&
                         WriteAll(fd, line) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        error = journal + ": " + std::strerror(savedErrno);
        return false;
    }
    return true;
}

std::vector<RecordEntry> CRecord::Read(std::vector<std::string>& warnings) const {
    std::vector<RecordEntry> entries;
    EachEntry(warnings, [&entries](RecordEntry&& entry) { entries.push_back(std::move(entry)); });
    return entries;
}

std::optional<RecordEntry> CRecord::FindLastCompleted(const std::string& unit,
                                                      const std::string& address, RecordKind kind,
                                                      std::vector<std::string>& warnings) const {
    std::optional<RecordEntry> last;
    EachEntry(warnings, [&](RecordEntry&& entry) {
        const std::vector<RecordEntry> one{std::move(entry)};
        if (LastCompleted(one, unit, address, kind) != nullptr) {
            last = one.front();
        }
    });
    return last;
}

void CRecord::EachEntry(std::vector<std::string>& warnings,
                        const std::function<void(RecordEntry&&)>& take) const {
    std::ifstream in(JournalPath(), std::ios::binary);
    if (!in) {
        return;
    }
    std::string line;
    unsigned number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) {
            continue;
        }
        if (in.eof()) {
            // No newline after it: a line still being written, or one cut short by a writer
            // that was killed (the next append cuts it off).
            warnings.push_back(JournalPath() + ":" + std::to_string(number) +
                               ": an unfinished line, left out");
            break;
        }
        std::string why;
        if (std::optional<RecordEntry> entry = ParseRecordLine(line, why)) {
            take(std::move(*entry));
        } else {
            warnings.push_back(JournalPath() + ":" + std::to_string(number) +
                               ": a damaged line, left out (" + why + ")");
        }
    }
}

bool CRecord::ReadTable(const std::string& sha256, ProgramTable& table) const {
    if (!IsHex(sha256)) {
        return false;
    }
    ProgramTable read;
    if (ReadScheduleFile(TablePath(sha256), read) != FileStatus::Ok) {
        return false;
    }
    // A kept table that does not match its name was damaged on the disk; it is not what the
    // unit got.
    if (TableSha256(read) != sha256) {
        return false;
    }
    table = read;
    return true;
}

const RecordEntry* LastCompleted(const std::vector<RecordEntry>& entries, const std::string& unit,
                                 const std::string& address, RecordKind kind) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->kind != kind || it->outcome != RecordOutcome::Completed) {
            continue;
        }
        const bool byName = !unit.empty() && it->unit == unit;
        // A transfer made without a unit's name (the window, a plain download) still reached the
        // unit at that address.
        const bool byAddress = !address.empty() && it->address == address &&
                               (it->unit.empty() || unit.empty() || it->unit == unit);
        if (byName || byAddress) {
            return &*it;
        }
    }
    return nullptr;
}

}  // namespace tarvex
