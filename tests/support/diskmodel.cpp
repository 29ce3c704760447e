// The power-cut model of the disk and the recorder that feeds it.
#include "tests/support/diskmodel.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An empty path stays empty, so a from field that is not set stays "". Any other path is made
// absolute against the current directory and normalised by text only, without resolving symlinks.
// Trailing slashes are then stripped, except for "/" itself: for example "d/./a/" becomes
// "<cwd>/d/a".
std::string absolutePath(std::string_view path) {
    if (path.empty())
        return {};
    std::string normal = fs::absolute(fs::path(path)).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

// Reads the file in binary mode, so the bytes come back without any newline translation.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Throws instead of guessing, so that a test never passes on a model that did not follow what the
// program did.
[[noreturn]] void cannotModel(const std::string& what) {
    throw std::logic_error("power-cut model: " + what);
}

} // namespace

// Produces text such as "write 3 bytes at 0 to /r/a (fd 4)". The fd is left out when it is
// negative, and the errno is added only when result is negative.
std::string describeOp(const RecordedOp& op) {
    std::string text = fileOpName(op.op);
    switch (op.op) {
    case FileOp::Write:
        text += " " + std::to_string(op.bytes.size()) + " bytes at " + std::to_string(op.offset) +
                " to";
        break;
    case FileOp::Rename:
        text += " " + op.from + " to";
        break;
    case FileOp::Truncate:
        text += " to " + std::to_string(op.offset) + " bytes";
        break;
    case FileOp::Flush:
        text += op.dataOnly ? " (data)" : "";
        break;
    default:
        break;
    }
    text += " " + op.path;
    if (op.fd >= 0)
        text += " (fd " + std::to_string(op.fd) + ")";
    if (op.result < 0)
        text += " failed with errno " + std::to_string(op.error);
    return text;
}

// ---- the recorder ------------------------------------------------------------------------------

FileOpRecorder::FileOpRecorder() {
    // The recorder is installed from construction on, which is why m_installed starts true.
    setFileOpObserver(this);
}

FileOpRecorder::~FileOpRecorder() {
    stop();
}

// Safe to call more than once, and the destructor calls it again: the observer is reset only the
// first time.
void FileOpRecorder::stop() {
    if (m_installed)
        setFileOpObserver(nullptr);
    m_installed = false;
}

// If an earlier operation is still waiting for its details, that is recorded as a problem before
// the new operation takes its place. Always returns 0.
int FileOpRecorder::beforeFileOp(FileOp op, const std::string& path) {
    if (m_awaiting)
        m_problems.push_back(std::string("no details reported for ") + fileOpName(m_awaitedOp) +
                             " " + m_awaitedPath);
    m_awaiting = true;
    m_awaitedOp = op;
    m_awaitedPath = path;
    return 0;
}

// A mismatch is recorded as a problem, but the details are stored anyway. Paths are made absolute
// now, against the current directory at the time the operation is reported.
void FileOpRecorder::afterFileOp(const FileOpDetails& d) {
    if (!m_awaiting || d.op != m_awaitedOp)
        m_problems.push_back(std::string("details of ") + fileOpName(d.op) + " " +
                             std::string(d.path) + " without the operation");
    m_awaiting = false;
    RecordedOp r;
    r.op = d.op;
    r.path = absolutePath(d.path);
    r.fd = d.fd;
    r.flags = d.flags;
    r.bytes = d.bytes;
    r.offset = d.offset;
    r.from = absolutePath(d.from);
    r.dataOnly = d.dataOnly;
    r.result = d.result;
    r.error = d.error;
    m_ops.push_back(std::move(r));
}

// Works on a copy, so asking between beforeFileOp and afterFileOp adds the open operation to the
// result without changing the recorder's state.
std::vector<std::string> FileOpRecorder::problems() const {
    std::vector<std::string> problems = m_problems;
    if (m_awaiting)
        problems.push_back(std::string("no details reported for ") + fileOpName(m_awaitedOp) + " " +
                           m_awaitedPath);
    return problems;
}

// ---- folders on disk ---------------------------------------------------------------------------

FolderFiles readFolder(const std::string& root) {
    // Keys are relative to root, and folders get a trailing '/'. A symlink or any special file
    // throws, because the model can only follow regular files and folders.
    FolderFiles files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (e.is_symlink())
            cannotModel("a link in the folder: " + rel);
        if (e.is_directory())
            files[rel + "/"] = "";
        else if (e.is_regular_file())
            files[rel] = readWhole(e.path());
        else
            cannotModel("neither a file nor a folder: " + rel);
    }
    return files;
}

// Each file is written with trunc and checked afterwards, so a file that cannot be written throws
// rather than leaving the folder partly written without notice.
void writeFolder(const std::string& root, const FolderFiles& files) {
    // A folder sorts before what it holds ("a/" < "a/b").
    for (const auto& [name, bytes] : files) {
        const fs::path path = fs::path(root) / name;
        if (name.back() == '/') {
            fs::create_directories(path);
            continue;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    }
}

// ---- the model ---------------------------------------------------------------------------------

DiskModel::DiskModel(const std::string& root) : m_root(absolutePath(root)) {
    // The root folder is created first because locate needs it. Since the map is sorted, each
    // folder comes before the files it holds. Each file gets one inode whose stable and seen
    // content are the same, and both name maps point to it.
    m_folders[""];
    for (const auto& [name, bytes] : readFolder(m_root)) {
        if (name.back() == '/') {
            m_folders[name.substr(0, name.size() - 1)];
            continue;
        }
        const auto [folder, base] = locate(m_root + "/" + name);
        m_inodes.push_back({bytes, bytes, name});
        m_folders.at(folder).stable[base] = m_folders.at(folder).seen[base] = m_inodes.size() - 1;
    }
}

// The character after the root must be '/', so a root "/r" does not match "/rx/a". A path that is
// a known folder gives that folder and an empty name. Otherwise the path is split at its last
// slash: "/r/d/f.txt" gives {"d", "f.txt"}.
std::pair<std::string, std::string> DiskModel::locate(const std::string& path) const {
    if (path == m_root)
        return {"", ""};
    if (path.size() <= m_root.size() || path.compare(0, m_root.size(), m_root) != 0 ||
        path[m_root.size()] != '/')
        cannotModel("a path outside the folder: " + path);
    const std::string rel = path.substr(m_root.size() + 1);
    if (m_folders.count(rel))
        return {rel, ""};
    const size_t slash = rel.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : rel.substr(0, slash);
    if (!m_folders.count(folder))
        cannotModel("a file in a folder the model does not have: " + path);
    return {folder, slash == std::string::npos ? rel : rel.substr(slash + 1)};
}

// Updates the seen view right away and queues each change that a sync has not yet made stable.
// Operations that failed change nothing. The handle lambda throws for an fd that no recorded open
// produced.
void DiskModel::apply(const RecordedOp& op) {
    const auto handle = [&]() -> Handle& {
        const auto it = m_handles.find(op.fd);
        if (it == m_handles.end())
            cannotModel("a descriptor opened before the recording: " + describeOp(op));
        return it->second;
    };
    switch (op.op) {
    case FileOp::Open:
    case FileOp::Create: {
        if (op.result < 0)
            return;
        if (m_handles.count(op.fd))
            cannotModel("a descriptor given twice: " + describeOp(op));
        // Opening a folder gives a folder handle, which is needed so that a later sync of that
        // folder can make its names stable.
        const auto [folder, name] = locate(op.path);
        if (name.empty()) {
            m_handles[op.fd] = {true, folder, 0};
            return;
        }
        auto& seen = m_folders.at(folder).seen;
        auto it = seen.find(name);
        if (it == seen.end()) {
            // A new name is accepted only from Create with O_CREAT. It gets a new empty inode and
            // a pending Link, so the name is not on disk until its folder is synced.
            if (op.op == FileOp::Open || (op.flags & O_CREAT) == 0)
                cannotModel("a file opened that the model does not have: " + describeOp(op));
            m_inodes.push_back({"", "", op.path});
            it = seen.emplace(name, m_inodes.size() - 1).first;
            m_pending.push_back({Kind::Link, it->second, folder, name, "", 0, ""});
        } else if ((op.flags & O_CREAT) && (op.flags & O_EXCL)) {
            cannotModel("an exclusive create of a name that exists: " + describeOp(op));
        } else if ((op.flags & O_TRUNC) && (op.flags & O_ACCMODE) != O_RDONLY) {
            m_inodes[it->second].seen.clear();
            m_pending.push_back({Kind::Truncate, it->second, folder, name, "", 0, ""});
        }
        m_handles[op.fd] = {false, folder, it->second};
        return;
    }
    case FileOp::Read:
        handle();
        return;
    case FileOp::Write: {
        const Handle& h = handle();
        // The offset comes from the recorded operation. A write past the end fills the gap with
        // zeros: seen "abc" and "XY" at 5 gives "abc\0\0XY".
        if (op.result <= 0)
            return;
        if (h.isFolder || op.offset < 0)
            cannotModel("a write the model cannot place: " + describeOp(op));
        std::string& seen = m_inodes[h.inode].seen;
        const size_t at = static_cast<size_t>(op.offset);
        if (seen.size() < at + op.bytes.size())
            seen.resize(at + op.bytes.size(), '\0');
        seen.replace(at, op.bytes.size(), op.bytes);
        m_pending.push_back({Kind::Write, h.inode, h.folder, "", "", at, op.bytes});
        return;
    }
    case FileOp::Truncate: {
        const Handle& h = handle();
        if (op.result < 0)
            return;
        if (h.isFolder || op.offset < 0)
            cannotModel("a truncation the model cannot place: " + describeOp(op));
        // For a truncation, offset holds the new length.
        const size_t length = static_cast<size_t>(op.offset);
        m_inodes[h.inode].seen.resize(length, '\0');
        m_pending.push_back({Kind::Truncate, h.inode, h.folder, "", "", length, ""});
        return;
    }
    case FileOp::Flush: {
        const Handle& h = handle();
        if (op.result < 0)
            return;
        // A folder's sync puts its names on disk; a file's (fsync or fdatasync alike) its data
        // and size. Neither touches the other's pending changes.
        const bool folderSync = h.isFolder;
        if (folderSync)
            m_folders.at(h.folder).stable = m_folders.at(h.folder).seen;
        else
            m_inodes[h.inode].stable = m_inodes[h.inode].seen;
        // A file sync removes only the Write and Truncate changes for its inode. A folder sync
        // removes only the Link, Unlink and Rename changes in that folder.
        std::erase_if(m_pending, [&](const Change& c) {
            const bool nameChange =
                c.kind == Kind::Link || c.kind == Kind::Unlink || c.kind == Kind::Rename;
            return folderSync ? nameChange && c.folder == h.folder
                              : !nameChange && c.inode == h.inode;
        });
        return;
    }
    // Closing drops the handle but keeps the file's pending changes, because closing puts nothing
    // on disk.
    case FileOp::Close:
        handle();
        m_handles.erase(op.fd);
        return;
    case FileOp::Rename: {
        if (op.result < 0)
            return;
        const auto [folder, name] = locate(op.path);
        const auto [fromFolder, fromName] = locate(op.from);
        // Only renames within a single folder are modelled. If a file already has the new name, it
        // loses that name in the seen view.
        if (folder != fromFolder || name.empty() || fromName.empty())
            cannotModel("a rename across folders or of a folder: " + describeOp(op));
        auto& seen = m_folders.at(folder).seen;
        const auto it = seen.find(fromName);
        if (it == seen.end())
            cannotModel("a rename of a name the model does not have: " + describeOp(op));
        const size_t inode = it->second;
        seen.erase(it);
        seen[name] = inode;
        m_inodes[inode].name = op.path;
        m_pending.push_back({Kind::Rename, inode, folder, name, fromName, 0, ""});
        return;
    }
    case FileOp::Remove: {
        if (op.result < 0)
            return;
        const auto [folder, name] = locate(op.path);
        auto& seen = m_folders.at(folder).seen;
        const auto it = seen.find(name);
        if (name.empty() || it == seen.end())
            cannotModel("a removal of a name the model does not have: " + describeOp(op));
        // The Unlink is queued before the erase because it needs the inode that the iterator
        // points to.
        m_pending.push_back({Kind::Unlink, it->second, folder, name, "", 0, ""});
        seen.erase(it);
        return;
    }
    }
    // A new kind of operation must be taught to the model before a test can rely on it.
    cannotModel(std::string("an operation it does not know: ") + describeOp(op));
}

std::string DiskModel::describePending(size_t index) const {
    const Change& c = m_pending.at(index);
    // Names in the root folder are shown without a folder prefix.
    const std::string where = c.folder.empty() ? "" : c.folder + "/";
    switch (c.kind) {
    case Kind::Write:
        return "write " + std::to_string(c.bytes.size()) + " bytes at " + std::to_string(c.offset) +
               " to " + m_inodes[c.inode].name;
    case Kind::Truncate:
        return "truncation of " + m_inodes[c.inode].name;
    case Kind::Link:
        return "new name " + where + c.name;
    case Kind::Unlink:
        return "removal of " + where + c.name;
    case Kind::Rename:
        return "rename of " + where + c.fromName + " to " + where + c.name;
    }
    return "?";
}

bool DiskModel::pendingIsWrite(size_t index) const {
    return m_pending.at(index).kind == Kind::Write;
}

size_t DiskModel::pendingWriteSize(size_t index) const {
    return m_pending.at(index).bytes.size();
}

// Starts from the stable name maps and applies only the reached changes, in order. A change whose
// index is beyond the end of reached counts as not reached.
FolderFiles DiskModel::afterCut(const std::vector<bool>& reached, size_t tornChange,
                                size_t tornBytes) const {
    std::map<std::string, std::map<std::string, size_t>> names;
    for (const auto& [key, folder] : m_folders)
        names[key] = folder.stable;
    // Only the files a change reaches are copied; the others are read in place.
    std::map<size_t, std::string> changed;
    const auto content = [&](size_t inode) -> std::string& {
        auto it = changed.find(inode);
        if (it == changed.end())
            it = changed.emplace(inode, m_inodes[inode].stable).first;
        return it->second;
    };
    for (size_t i = 0; i < m_pending.size(); ++i) {
        if (i >= reached.size() || !reached[i])
            continue;
        const Change& c = m_pending[i];
        auto& entries = names[c.folder];
        switch (c.kind) {
        case Kind::Write: {
            // For a torn write, n = min(tornBytes, size): with 8 bytes and tornBytes 3, only the
            // first 3 bytes land.
            const size_t n = i == tornChange ? std::min(tornBytes, c.bytes.size()) : c.bytes.size();
            std::string& bytes = content(c.inode);
            if (bytes.size() < c.offset + n)
                bytes.resize(c.offset + n, '\0');
            bytes.replace(c.offset, n, c.bytes, 0, n);
            break;
        }
        case Kind::Truncate:
            // When a truncation makes the file longer, the new bytes are zeros.
            content(c.inode).resize(c.offset);
            break;
        case Kind::Link:
            entries[c.name] = c.inode;
            break;
        case Kind::Unlink:
            entries.erase(c.name);
            break;
        case Kind::Rename: {
            // The old name goes if it is on disk at all; the new one names the file either way.
            const auto it = entries.find(c.fromName);
            if (it != entries.end() && it->second == c.inode)
                entries.erase(it);
            entries[c.name] = c.inode;
            break;
        }
        }
    }
    FolderFiles files;
    // Every folder of the model is listed, even an empty one. A file that no reached change
    // touched is read from its stable content.
    for (const auto& [key, entries] : names) {
        if (!key.empty())
            files[key + "/"] = "";
        for (const auto& [name, inode] : entries) {
            const auto it = changed.find(inode);
            files[key.empty() ? name : key + "/" + name] =
                it != changed.end() ? it->second : m_inodes[inode].stable;
        }
    }
    return files;
}

// Gives the same layout as afterCut, but built from the seen views, so every change is applied
// whether or not it is on disk.
FolderFiles DiskModel::current() const {
    FolderFiles files;
    for (const auto& [key, folder] : m_folders) {
        if (!key.empty())
            files[key + "/"] = "";
        for (const auto& [name, inode] : folder.seen)
            files[key.empty() ? name : key + "/" + name] = m_inodes[inode].seen;
    }
    return files;
}
