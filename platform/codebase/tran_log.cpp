// The file views under the log (pending and committed layers over the disk),
// the file system that hands them out, and the log writer.

#include "platform/codebase/tran_log.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/codebase/data_file.h"

namespace nbcb::internal {

namespace {

// A view handed to the table file objects; several may share one state.
class CNBLoggedFile : public CNBFile {
public:
    explicit CNBLoggedFile(std::shared_ptr<CNBFileState> state) : m_state(std::move(state)) {}
    // Gives the lock back first, since another view may keep the state alive and would go on
    // finding it locked. The reference to the log is taken before the move because m_state is
    // empty afterwards.
    ~CNBLoggedFile() override {
        Unlock();
        CNBLog& log = m_state->m_log;
        log.Release(std::move(m_state));
    }

    int64_t ReadAt(uint64_t offset, void* data, size_t size) override {
        return m_state->ReadAt(offset, data, size);
    }
    int32_t WriteAt(uint64_t offset, const void* data, size_t size) override {
        return m_state->WriteAt(offset, data, size);
    }
    int64_t Size() override { return m_state->Size(); }
    int32_t Truncate(uint64_t size) override { return m_state->Truncate(size); }
    int32_t Sync() override { return m_state->Sync(); }
    // One flock per state: a second opener in this context is refused as a
    // second open file would be.
    int32_t TryLock(NBLockKind kind) override {
        // A view that already owns the lock may ask again, and its request goes to the file; only
        // a different view is turned away here. Ownership is recorded after the file grants the
        // lock, so a refused request leaves the state without an owner.
        if (m_state->m_pLockOwner != nullptr && m_state->m_pLockOwner != this) {
            return kErrInUse;
        }
        int32_t rc = m_state->m_file->TryLock(kind);
        if (rc == kOk) {
            m_state->m_pLockOwner = this;
        }
        return rc;
    }
    int32_t Unlock() override {
        // A view that does not own the lock answers kOk and changes nothing. The destructor calls
        // this for every view, so closing a second view of a file must not drop the lock held by
        // the first.
        if (m_state->m_pLockOwner != this) {
            return kOk;
        }
        m_state->m_pLockOwner = nullptr;
        return m_state->m_file->Unlock();
    }
    const std::string& Path() const override { return m_state->m_strPath; }

private:
    std::shared_ptr<CNBFileState> m_state;
};

class CNBLogFileSystem : public CNBFileSystem {
public:
    explicit CNBLogFileSystem(CNBLog& log) : m_log(log) {}

    int32_t Open(const std::string& path, NBOpenMode mode,
                 std::unique_ptr<CNBFile>& file) override {
        // Read-only opens bypass the layers and see what the disk holds, without committed pages
        // that are not written through yet.
        if (mode == NBOpenMode::kRead) {
            return m_log.Base().Open(path, mode, file);
        }
        if (mode == NBOpenMode::kReadWrite) {
            // All read-write views of one path share its state, so a write through one is read
            // back through the others. Opening the file afresh would show only the disk under the
            // layers.
            if (CNBFileState* state = m_log.Find(path)) {
                file = std::make_unique<CNBLoggedFile>(state->shared_from_this());
                return kOk;
            }
        } else {
            m_log.Orphan(path);
        }
        std::unique_ptr<CNBFile> raw;
        int32_t rc = m_log.Base().Open(path, mode, raw);
        if (rc != kOk) {
            return rc;
        }
        // A file opened in any mode but kReadWrite starts direct: its writes go straight to disk
        // and produce no frames until EndDirect clears the flag. A plain read-write open is
        // layered from the start.
        auto state = std::make_shared<CNBFileState>(m_log, path, std::move(raw),
                                                    mode != NBOpenMode::kReadWrite);
        file = std::make_unique<CNBLoggedFile>(std::move(state));
        return kOk;
    }
    // The disk is renamed first, so a failure leaves the table of states as it was. Orphan(to) has
    // to come before Rekey: the other way round it would find the state just moved to that name
    // and discard its changes.
    int32_t Rename(const std::string& from, const std::string& to) override {
        int32_t rc = m_log.Base().Rename(from, to);
        if (rc == kOk) {
            m_log.Orphan(to);
            m_log.Rekey(from, to);
        }
        return rc;
    }
    int32_t Remove(const std::string& path) override {
        int32_t rc = m_log.Base().Remove(path);
        if (rc == kOk) {
            m_log.Orphan(path);
        }
        return rc;
    }
    bool Exists(const std::string& path) override { return m_log.Base().Exists(path); }
    int32_t SyncDirectory(const std::string& directory) override {
        return m_log.Base().SyncDirectory(directory);
    }
    int32_t ListDirectory(const std::string& directory, std::vector<std::string>& names) override {
        return m_log.Base().ListDirectory(directory, names);
    }

private:
    CNBLog& m_log;
};

// Index and pages are rewritten whole for a few changed bytes: the scans
// compare a block at a time (memcmp is vectorised) before narrowing down.
constexpr size_t kCompareBlock = 64;

// Gives the index of the first differing byte, or n when the ranges are equal, which WriteAt takes
// to mean that nothing has changed.
size_t FirstDifference(const char* a, const char* b, size_t n) {
    size_t i = 0;
    while (i + kCompareBlock <= n && std::memcmp(a + i, b + i, kCompareBlock) == 0) {
        i += kCompareBlock;
    }
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// One past the last byte of [from, n) where a and b differ; a[from] != b[from].
size_t EndOfDifference(const char* a, const char* b, size_t from, size_t n) {
    // Works back from the end, by blocks and then by bytes. With n = 200 and differences at 10 and
    // 100, the block 136..199 is equal, the block 72..135 is not, and the byte loop goes down from
    // 136 to 101.
    size_t end = n;
    while (end >= from + kCompareBlock &&
           std::memcmp(a + end - kCompareBlock, b + end - kCompareBlock, kCompareBlock) == 0) {
        end -= kCompareBlock;
    }
    while (end > from && a[end - 1] == b[end - 1]) {
        --end;
    }
    return end;
}

// The chunks of [at, at + n) of a page where a and b (both starting at
// `at`) differ.
uint64_t DirtyChunks(const char* a, const char* b, size_t at, size_t n) {
    // Chunk numbers count from the start of the page while a and b begin at `at`, hence the from -
    // at in the comparison. The first and last chunk may be covered only in part; one differing
    // byte marks the whole chunk.
    uint64_t dirty = 0;
    for (size_t from = at; from < at + n;) {
        const size_t chunk = from / kDirtyChunk;
        const size_t to = std::min(at + n, (chunk + 1) * kDirtyChunk);
        if (std::memcmp(a + (from - at), b + (from - at), to - from) != 0) {
            dirty |= uint64_t{1} << chunk;
        }
        from = to;
    }
    return dirty;
}

// The ranges of a page to log, in order, into out; their number. Without
// chunks, the changed range whole.
size_t LoggedRanges(const CNBFileState::CPage& page, bool whole,
                    std::pair<uint32_t, uint32_t> (&out)[32]) {
    if (whole || page.m_nDirty == 0) {
        out[0] = {page.m_nFrom, page.m_nTo};
        return 1;
    }
    size_t count = 0;
    uint64_t dirty = page.m_nDirty;
    while (dirty != 0) {
        const int first = std::countr_zero(dirty);
        const int run = std::countr_one(dirty >> first);
        // Clears the run just taken. For bits 1, 2, 4, 5 and 6 the first pass gives first = 1 and
        // run = 2, the second first = 4 and run = 3. A run that reaches bit 63 is handled apart
        // because shifting a 64-bit value by 64 is undefined.
        dirty = run + first >= 64 ? 0 : dirty & ~((uint64_t{1} << (first + run)) - 1);
        // Chunks are coarser than the changed range, so the outer runs are trimmed to it. CutLayer
        // lowers m_nTo without clearing chunk bits, so a run beyond the cut comes out empty here
        // and is dropped by the test below.
        const uint32_t from = std::max<uint32_t>(page.m_nFrom, first * kDirtyChunk);
        const uint32_t to = std::min<uint32_t>(page.m_nTo, (first + run) * kDirtyChunk);
        // 64 chunks hold at most 32 runs.
        if (from < to) {
            out[count++] = {from, to};
        }
    }
    return count;
}

uint64_t PageOf(uint64_t offset) {
    return offset / kViewPage;
}

// Splits a path into its names, made absolute by the working directory. Empty parts and "." are
// dropped, so "/a//b/./c" gives a, b, c. A ".." stays as a part and links are not resolved, so two
// spellings of one folder can compare as different.
std::vector<std::string> PathParts(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[4096];
        full = std::string(::getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + full;
    }
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= full.size()) {
        size_t next = full.find('/', pos);
        if (next == std::string::npos) {
            next = full.size();
        }
        std::string part = full.substr(pos, next - pos);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    return parts;
}

// What a restart keeps of the file: never less than the header.
uint64_t KeepBytesOf(uint64_t keep, uint64_t limit) {
    // The limit caps what is kept, and the header size is the floor: a limit of 1 still keeps the
    // whole header.
    return std::max<uint64_t>(std::min(keep, limit), kLogHeaderSize);
}

uint64_t NowMicros() {
    timeval tv{};
    ::gettimeofday(&tv, nullptr);
    return static_cast<uint64_t>(tv.tv_sec) * 1000000u + static_cast<uint64_t>(tv.tv_usec);
}

}  // namespace

// --- CNBFileState ---

CNBFileState::CNBFileState(CNBLog& log, std::string path, std::unique_ptr<CNBFile> file,
                           bool direct)
    : m_log(log), m_strPath(std::move(path)), m_file(std::move(file)), m_bDirect(direct) {
    // The log stores a bare pointer and does not own the state through it. The destructor takes
    // the entry out again, so the log has to outlive its states.
    m_log.Register(this);
}

CNBFileState::~CNBFileState() {
    m_log.Unregister(this);
}

// Level 0 is the disk, 1 the committed layer, 2 the spilled one and 3 the pending one. The highest
// changed layer at or below `level` decides the size. The disk size is cached, with a negative
// value meaning unknown; a failed query counts as 0 here and is asked again next time.
uint64_t CNBFileState::SizeAt(int level) {
    if (level >= 3 && m_pending.m_bChanged) {
        return m_pending.m_nSize;
    }
    if (level >= 2 && m_spilled.m_bChanged) {
        return m_spilled.m_nSize;
    }
    if (level >= 1 && m_committed.m_bChanged) {
        return m_committed.m_nSize;
    }
    if (m_nDiskSize < 0) {
        m_nDiskSize = m_file->Size();
    }
    return m_nDiskSize < 0 ? 0 : static_cast<uint64_t>(m_nDiskSize);
}

// The page as seen at `level`: the highest layer that holds it, with the
// truncations of the layers above that one applied. A spilled page is its
// changed range from the log over the page as the committed layer sees it.
int32_t CNBFileState::Compose(int level, uint64_t page, char* out) {
    int source = 0;
    for (int l = level; l >= 1; --l) {
        auto it = Layer(l).m_pages.find(page);
        if (it == Layer(l).m_pages.end()) {
            continue;
        }
        source = l;
        const CPage& found = it->second;
        if (l != 2) {
            std::memcpy(out, found.m_bytes.data(), kViewPage);
            break;
        }
        // Spilled pages keep only a range in the log, so the rest is built from the level below.
        // The spilled layer's own cut is applied before that range is read, because the range
        // holds bytes as they stood after the cut.
        int32_t rc = Compose(1, page, out);
        const uint64_t start = page * kViewPage;
        if (rc == kOk && m_spilled.m_nCut < start + kViewPage) {
            const uint64_t from = m_spilled.m_nCut > start ? m_spilled.m_nCut - start : 0;
            std::memset(out + from, 0, kViewPage - from);
        }
        if (rc == kOk && found.m_nFrom < found.m_nTo) {
            rc = m_log.ReadSpilled(found.m_nAt, out + found.m_nFrom, found.m_nTo - found.m_nFrom);
        }
        if (rc != kOk) {
            return rc;
        }
        break;
    }
    if (source == 0) {
        // Cleared first because a read at or past the end of the file returns fewer bytes than a
        // page, and the remainder has to read as zeros.
        std::memset(out, 0, kViewPage);
        int64_t got = m_file->ReadAt(page * kViewPage, out, kViewPage);
        if (got < 0) {
            return static_cast<int32_t>(got);
        }
    }
    // Only cuts of layers above the source count, as the source's own cut is already in its bytes.
    // The lowest one wins: a cut 10 bytes into the page keeps those 10 and zeroes the rest, and a
    // cut before the page zeroes all of it.
    uint64_t cut = UINT64_MAX;
    for (int l = source + 1; l <= level; ++l) {
        cut = std::min(cut, Layer(l).m_nCut);
    }
    const uint64_t start = page * kViewPage;
    if (cut < start + kViewPage) {
        const uint64_t from = cut > start ? cut - start : 0;
        std::memset(out + from, 0, kViewPage - from);
    }
    return kOk;
}

int64_t CNBFileState::ReadAt(uint64_t offset, void* data, size_t size) {
    if (m_bDirect || (!HasPending() && !m_committed.m_bChanged)) {
        return m_file->ReadAt(offset, data, size);
    }
    const uint64_t end = SizeAt(3);
    // Reads stop at the size the layers give, not at the size of the disk file. With 40 bytes
    // left, a request for 100 returns 40; at or past the end it returns 0.
    if (offset >= end) {
        return 0;
    }
    size = static_cast<size_t>(std::min<uint64_t>(size, end - offset));
    auto* out = static_cast<char*>(data);
    std::vector<char> page(kViewPage);
    size_t done = 0;
    while (done < size) {
        const uint64_t at = offset + done;
        const size_t in = static_cast<size_t>(at % kViewPage);
        const size_t n = std::min(size - done, kViewPage - in);
        int32_t rc = Compose(3, PageOf(at), page.data());
        if (rc != kOk) {
            return rc;
        }
        std::memcpy(out + done, page.data() + in, n);
        done += n;
    }
    return static_cast<int64_t>(size);
}

int32_t CNBFileState::WriteAt(uint64_t offset, const void* data, size_t size) {
    // Views of a removed or replaced file may still be open. Their writes are accepted and
    // dropped, so that they cannot reach a file now standing under the same name.
    if (m_bOrphan) {
        return kOk;
    }
    if (m_bDirect) {
        m_nDiskSize = -1;
        return m_file->WriteAt(offset, data, size);
    }
    if (!m_pending.m_bChanged) {
        // The first change of a unit notes the size as seen below the pending layer. m_nBaseSize
        // stays at that value while m_nSize moves, and AppendFrames compares the two to decide
        // whether the size has to be logged.
        m_pending.m_nSize = SizeAt(2);
        m_pending.m_nBaseSize = m_pending.m_nSize;
        m_pending.m_bChanged = true;
    }
    const auto* in = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const uint64_t at = offset + done;
        const uint64_t p = PageOf(at);
        const size_t from = static_cast<size_t>(at % kViewPage);
        const size_t n = std::min(size - done, kViewPage - from);
        auto it = m_pending.m_pages.find(p);
        if (it == m_pending.m_pages.end()) {
            // TakePage may return a buffer with another page's old bytes. Compose fills all of it,
            // and the page enters the layer only once that has succeeded, so a failed read leaves
            // no half-built page behind.
            CPage page{m_log.TakePage()};
            int32_t rc = Compose(3, p, page.m_bytes.data());
            if (rc != kOk) {
                return rc;
            }
            it = m_pending.m_pages.emplace(p, std::move(page)).first;
        }
        // Only the bytes that really change go to the log.
        CPage& page = it->second;
        const char* had = page.m_bytes.data() + from;
        // If a write of 200 bytes differs from the page only in bytes 50 to 59, first is 50 and
        // last is 60, and just those ten are copied and marked. Rewriting identical bytes marks
        // nothing, though the page stays in the layer.
        const size_t first = FirstDifference(had, in + done, n);
        if (first < n) {
            const size_t last = EndOfDifference(had, in + done, first, n);
            page.m_nDirty |=
                DirtyChunks(had + first, in + done + first, from + first, last - first);
            std::memcpy(page.m_bytes.data() + from + first, in + done + first, last - first);
            page.m_nFrom = std::min<uint32_t>(page.m_nFrom, static_cast<uint32_t>(from + first));
            page.m_nTo = std::max<uint32_t>(page.m_nTo, static_cast<uint32_t>(from + last));
        }
        done += n;
    }
    // Growth is recorded apart from the bytes. Zeros written past the end equal what the composed
    // page already shows, so they leave no changed range, and the new size alone carries them into
    // the log.
    m_pending.m_nSize = std::max<uint64_t>(m_pending.m_nSize, offset + size);
    return kOk;
}

int64_t CNBFileState::Size() {
    if (m_bDirect) {
        return m_file->Size();
    }
    return static_cast<int64_t>(SizeAt(3));
}

// Keeps the lowest cut of the layer's life beside its current size. After a cut to 100, growth to
// 500 and a cut to 300, m_nCut is 100 and m_nSize 300, so old bytes from 100 on stay hidden unless
// written anew.
void CNBFileState::CutLayer(CLayer& layer, uint64_t size) {
    layer.m_nCut = std::min(layer.m_nCut, size);
    layer.m_nSize = size;
    for (auto it = layer.m_pages.lower_bound(PageOf(size)); it != layer.m_pages.end();) {
        const uint64_t start = it->first * kViewPage;
        if (start >= size) {
            it = layer.m_pages.erase(it);
            continue;
        }
        // The page holding the new end keeps its front part and gets a zeroed tail, so that a
        // later growth does not bring old bytes back. Spilled pages have no buffer; for them only
        // the range is shortened.
        const size_t keep = static_cast<size_t>(size - start);
        if (!it->second.m_bytes.empty()) {
            std::memset(it->second.m_bytes.data() + keep, 0, kViewPage - keep);
        }
        it->second.m_nTo = std::min<uint32_t>(it->second.m_nTo, static_cast<uint32_t>(keep));
        ++it;
    }
}

int32_t CNBFileState::Truncate(uint64_t size) {
    if (m_bOrphan) {
        return kOk;
    }
    if (m_bDirect) {
        m_nDiskSize = -1;
        return m_file->Truncate(size);
    }
    if (!m_pending.m_bChanged) {
        m_pending.m_nSize = SizeAt(2);
        m_pending.m_nBaseSize = m_pending.m_nSize;
        m_pending.m_bChanged = true;
    }
    // Only shrinking needs a cut. Growing changes the size alone, and the new stretch reads as
    // zeros.
    if (size < m_pending.m_nSize) {
        CutLayer(m_pending, size);
    }
    m_pending.m_nSize = size;
    return kOk;
}

int32_t CNBFileState::Sync() {
    // For a logged file this does nothing and still answers kOk: its writes become durable through
    // the log's flush, not through the table file.
    return m_bDirect ? m_file->Sync() : kOk;
}

uint64_t CNBFileState::FileId() {
    char id[8] = {};
    // Read through the layers, so an id written in the current unit counts. A file too short to
    // hold one gives 0.
    if (ReadAt(kFileIdAt, id, sizeof id) != static_cast<int64_t>(sizeof id)) {
        return 0;
    }
    return GetLe(id, 8);
}

void CNBFileState::AppendFrames(uint64_t tran, std::vector<CNBFrame>& frames, bool bSpill) {
    if (!m_pending.m_bChanged) {
        return;
    }
    // A file is named once per round, before its first other frame, and later frames carry only
    // the number. Restart, Rekey and a failed append set the number back to 0, which makes the
    // next call name the file again.
    if (m_nFileNo == 0) {
        m_nFileNo = m_log.NextFileNo();
        CNBFrame file;
        file.m_type = NBFrameType::kFile;
        file.m_nFileNo = m_nFileNo;
        file.m_nValue = FileId();
        file.m_strBytes = m_log.LoggedPath(m_strPath);
        frames.push_back(std::move(file));
    }
    auto truncate = [&](uint64_t size) {
        CNBFrame frame;
        frame.m_type = NBFrameType::kTruncate;
        frame.m_nTran = tran;
        frame.m_nFileNo = m_nFileNo;
        frame.m_nValue = size;
        frames.push_back(std::move(frame));
    };
    // Replay order matters: lowest cut, then writes, then final size. A file of 1000 bytes cut to
    // 200 and then given 50 new non-zero bytes at 400 logs truncate 200, write 400..449, truncate
    // 450. With the cut after the write, the new bytes would be lost.
    if (m_pending.m_nCut != UINT64_MAX) {
        truncate(m_pending.m_nCut);
    }
    // Ranges that run on across page ends go into one frame.
    CNBFrame* open = nullptr;
    uint64_t openEnd = 0;
    std::pair<uint32_t, uint32_t> ranges[32];
    std::pair<uint32_t, uint32_t> nextRanges[32];
    const auto pagesEnd = m_pending.m_pages.end();
    for (auto it = m_pending.m_pages.begin(); it != pagesEnd; ++it) {
        const uint64_t p = it->first;
        const CPage& page = it->second;
        if (page.m_nFrom >= page.m_nTo) {
            continue;
        }
        const size_t count = LoggedRanges(page, bSpill, ranges);
        for (size_t r = 0; r < count; ++r) {
            const auto [from, to] = ranges[r];
            const uint64_t start = p * kViewPage + from;
            const size_t n = to - from;
            if (open != nullptr && openEnd == start &&
                open->m_strBytes.size() + n <= kFrameMaxBody) {
                open->m_strBytes.append(page.m_bytes.data() + from, n);
            } else {
                CNBFrame frame;
                frame.m_type = NBFrameType::kWrite;
                frame.m_nTran = tran;
                frame.m_nFileNo = m_nFileNo;
                frame.m_nValue = start;
                // Sized once for the pages that run on, not regrown page by page.
                size_t run = n;
                // This look-ahead only adds up how much the frame will receive, for the reserve
                // below; the bytes are appended when the outer loop reaches those pages. It stops
                // at a gap in page numbers, a range not starting at 0, a page not changed to its
                // end, or the body limit.
                uint64_t last = p;
                bool runsOn = r + 1 == count && to == kViewPage;
                for (auto next = std::next(it);
                     runsOn && next != pagesEnd && next->first == last + 1; ++next) {
                    const size_t nextCount = LoggedRanges(next->second, bSpill, nextRanges);
                    const auto [nextFrom, nextTo] = nextRanges[0];
                    if (next->second.m_nFrom >= next->second.m_nTo || nextFrom != 0 ||
                        run + nextTo > kFrameMaxBody) {
                        break;
                    }
                    run += nextTo;
                    last = next->first;
                    runsOn = nextCount == 1 && nextTo == kViewPage;
                }
                frame.m_strBytes.reserve(run);
                frame.m_strBytes.assign(page.m_bytes.data() + from, n);
                frames.push_back(std::move(frame));
                // Taken after the push_back, which may move the elements. Each push inside the
                // loop sets the pointer again, so it does not refer to a moved frame.
                open = &frames.back();
            }
            openEnd = start + n;
            if (to < kViewPage) {
                open = nullptr;
            }
        }
    }
    if (m_pending.m_nCut != UINT64_MAX || m_pending.m_nSize != m_pending.m_nBaseSize) {
        truncate(m_pending.m_nSize);
    }
}

void CNBFileState::MergePending() {
    if (!m_pending.m_bChanged) {
        return;
    }
    if (!m_committed.m_bChanged) {
        m_committed.m_nSize = SizeAt(1);
        m_committed.m_bChanged = true;
    }
    // The cut comes before the pages because the pending pages already reflect it. Cutting
    // afterwards would erase bytes written after the truncation.
    if (m_pending.m_nCut != UINT64_MAX) {
        CutLayer(m_committed, m_pending.m_nCut);
    }
    for (auto& [p, page] : m_pending.m_pages) {
        auto it = m_committed.m_pages.find(p);
        if (it == m_committed.m_pages.end()) {
            m_committed.m_pages.emplace(p, std::move(page));
            continue;
        }
        // The committed page's old buffer goes back with the pending layer.
        it->second.m_bytes.swap(page.m_bytes);
        // The committed range may cover bytes not yet on disk, so the two ranges are joined:
        // 10..20 and 50..60 become 10..60. The bytes between are right as well, since a page in
        // this layer is held whole.
        it->second.m_nFrom = std::min(it->second.m_nFrom, page.m_nFrom);
        it->second.m_nTo = std::max(it->second.m_nTo, page.m_nTo);
    }
    m_committed.m_nSize = m_pending.m_nSize;
    m_log.GiveBack(m_pending);
}

void CNBFileState::DropPending() {
    m_log.GiveBack(m_pending);
    m_log.GiveBack(m_spilled);
}

void CNBFileState::PrepareSpill() {
    if (!m_pending.m_bChanged) {
        return;
    }
    if (m_pending.m_nCut != UINT64_MAX) {
        CutLayer(m_spilled, m_pending.m_nCut);
    }
    // A spilled page remembers one place in the log, so a page spilled again must log its old
    // range along with the new one: 10..20 before and 40..50 now give 10..50. The cut above runs
    // first, to keep bytes that were truncated away out of the joined range.
    for (auto& [p, page] : m_pending.m_pages) {
        auto it = m_spilled.m_pages.find(p);
        if (it != m_spilled.m_pages.end() && it->second.m_nFrom < it->second.m_nTo) {
            page.m_nFrom = std::min(page.m_nFrom, it->second.m_nFrom);
            page.m_nTo = std::max(page.m_nTo, it->second.m_nTo);
        }
    }
}

void CNBFileState::MergeSpill(const CNBFrame* frames, const uint64_t* dataAt, size_t count) {
    if (!m_pending.m_bChanged) {
        return;
    }
    size_t f = 0;
    for (auto& [p, page] : m_pending.m_pages) {
        if (page.m_nFrom >= page.m_nTo) {
            continue;
        }
        const uint64_t start = p * kViewPage + page.m_nFrom;
        // Pages and write frames both ascend, so one forward pass pairs them. A frame may hold
        // several pages, so it is passed only when it ends at or before this page's range.
        while (f < count && (frames[f].m_type != NBFrameType::kWrite ||
                             frames[f].m_nValue + frames[f].m_strBytes.size() <= start)) {
            ++f;
        }
        if (f == count) {
            break;  // AppendFrames gave a frame for every changed range
        }
        CPage spilled{std::vector<char>(), page.m_nFrom, page.m_nTo, 0};
        // The offset inside the frame is added to where its body lies in the log. For a body at
        // 5000 that starts at file offset 8192, a range starting at 12288 is found at 5000 + 4096
        // = 9096.
        spilled.m_nAt = dataAt[f] + (start - frames[f].m_nValue);
        m_spilled.m_pages[p] = std::move(spilled);
    }
    m_spilled.m_nSize = m_pending.m_nSize;
    m_spilled.m_bChanged = true;
    // The page bytes now live only in the log, which is what frees the memory. It must therefore
    // come after the append has succeeded.
    m_pending.Clear();
}

void CNBFileState::Orphan() {
    m_pending.Clear();
    m_spilled.Clear();
    m_committed.Clear();
    m_bOrphan = true;
    m_bUnsynced = false;
}

int32_t CNBFileState::WriteLayer(
    CLayer& layer, const std::function<int32_t(uint64_t, const CPage&, const char*&)>& bytes) {
    if (m_bOrphan || !layer.m_bChanged) {
        layer.Clear();
        return kOk;
    }
    int32_t rc = kOk;
    // The old tail has to leave the disk before pages are written. If the file was cut and grew
    // again, stale bytes between the cut and the new end would otherwise remain.
    if (layer.m_nCut != UINT64_MAX) {
        rc = m_file->Truncate(layer.m_nCut);
    }
    for (auto& [p, page] : layer.m_pages) {
        const char* changed = nullptr;
        if (rc == kOk && page.m_nFrom < page.m_nTo) {
            rc = bytes(p, page, changed);
        }
        if (rc == kOk && changed != nullptr) {
            rc = m_file->WriteAt(p * kViewPage + page.m_nFrom, changed, page.m_nTo - page.m_nFrom);
        }
    }
    int64_t size = rc == kOk ? m_file->Size() : rc;
    if (size < 0) {
        return static_cast<int32_t>(size);
    }
    if (static_cast<uint64_t>(size) != layer.m_nSize) {
        rc = m_file->Truncate(layer.m_nSize);
    }
    // On failure the layer is kept whole, so a later call writes all of it again. Repeating is
    // harmless because the same cut, bytes and size are set each time.
    if (rc != kOk) {
        return rc;
    }
    m_log.GiveBack(layer);
    m_nDiskSize = -1;
    m_bUnsynced = true;
    return kOk;
}

int32_t CNBFileState::WriteSpilled() {
    // The committed layer is older than the spilled ranges and may overlap them, so it goes to
    // disk first. Written afterwards it would cover newer bytes.
    int32_t rc = WriteThrough(false);
    std::vector<char> buffer;
    return rc != kOk ? rc
                     : WriteLayer(m_spilled, [&](uint64_t, const CPage& page, const char*& out) {
                           buffer.resize(page.m_nTo - page.m_nFrom);
                           out = buffer.data();
                           return m_log.ReadSpilled(page.m_nAt, buffer.data(), buffer.size());
                       });
}

int32_t CNBFileState::WriteThrough(bool bSync) {
    int32_t rc = kOk;
    if (bSync && m_bMarked && !m_bOrphan) {
        // Older committed bytes first, the committed layer over them.
        rc = m_log.ReplayFrames(m_strPath, *m_file);
        m_nDiskSize = -1;
        m_bUnsynced = true;
    }
    if (rc == kOk) {
        rc = WriteLayer(m_committed, [](uint64_t, const CPage& page, const char*& out) {
            out = page.m_bytes.data() + page.m_nFrom;
            return kOk;
        });
    }
    // Bytes written by an earlier call without a sync still count here: even with an empty
    // committed layer, m_bUnsynced leads to the sync.
    if (rc != kOk || !bSync || !m_bUnsynced) {
        return rc;
    }
    rc = m_file->Sync();
    // After a failed sync, bytes already handed to the file can no longer be relied on, and their
    // layer has been given back. The mark makes the next syncing call fetch them from the log
    // again.
    if (rc == kOk) {
        m_bUnsynced = false;
        m_bMarked = false;
    } else {
        m_bMarked = true;
    }
    return rc;
}

// --- CNBLog ---

CNBLog::CNBLog(CNBFileSystem& fs, std::string path, std::unique_ptr<CNBFile> file,
               std::unique_ptr<CNBFile> syncFile)
    : m_base(fs),
      m_strPath(std::move(path)),
      m_file(std::move(file)),
      m_pFlush(std::make_shared<CNBGroupFlush>(std::move(syncFile))) {
    m_fs = std::make_unique<CNBLogFileSystem>(*this);
}

CNBLog::~CNBLog() {
    if (m_file) {
        Close();
    }
}

int32_t CNBLog::Create(CNBFileSystem& fs, const std::string& path, bool safety,
                       std::unique_ptr<CNBLog>& out) {
    out.reset();
    CNBLogHeader header;
    header.m_nDirectoryId = NewFileId();
    header.m_nCreated = NowMicros();
    header.m_nSalt = NewFileId();
    const std::string bytes = EncodeLogHeader(header);
    std::unique_ptr<CNBFile> file;
    int32_t rc = kOk;
    int64_t size = static_cast<int64_t>(bytes.size());
    if (fs.Exists(path)) {
        if (safety) {
            return kErrFileExists;
        }
        rc = fs.Open(path, NBOpenMode::kReadWrite, file);
        if (rc == kOk) {
            rc = file->TryLock(NBLockKind::kExclusive);
        }
        CNBLogHeader old;
        const bool ours = rc == kOk && ReadLogHeader(*file, old) == kOk;
        // Only a log still marked open is replayed; one closed as clean has its commits in the
        // tables. The exclusive lock is already held here, so no other holder of that lock is
        // still appending to it.
        if (ours && old.m_state == NBLogState::kOpen) {
            // A crashed run's log: its commits reach the tables before it goes.
            rc = ReplayLog(fs, path, *file);
        }
        // A log of ours is written again in place, its old frames left behind
        // the new salt; anything else starts empty.
        const uint64_t keep = ours ? KeepBytesOf(kLogKeepBytes, kLogLimit) : 0;
        // From here `size` also carries a failure as a negative value, which skips the truncation
        // and the header write and is turned into the result at the end.
        size = rc == kOk ? file->Size() : rc;
        if (size >= 0 && static_cast<uint64_t>(size) > keep) {
            rc = file->Truncate(keep);
            size = static_cast<int64_t>(keep);
        }
        if (rc == kOk && size >= 0) {
            rc = file->WriteAt(0, bytes.data(), bytes.size());
            size = std::max<int64_t>(size, static_cast<int64_t>(bytes.size()));
        }
        if (rc == kOk) {
            rc = size < 0 ? static_cast<int32_t>(size) : file->Sync();
        }
    } else {
        rc = CreateFileWithHeader(fs, path, true, bytes.data(), bytes.size(), file);
        if (rc == kOk) {
            rc = file->TryLock(NBLockKind::kExclusive);
        }
    }
    std::unique_ptr<CNBFile> syncFile;
    if (rc == kOk) {
        rc = fs.Open(path, NBOpenMode::kReadWrite, syncFile);
    }
    if (rc != kOk) {
        return rc;
    }
    out.reset(new CNBLog(fs, path, std::move(file), std::move(syncFile)));
    // Frames are checked against a seed made from this salt, so it must be the one written in the
    // header above. m_nAllocated starts at the real file size: frames that fit in a kept file need
    // no growth.
    out->m_nSalt = header.m_nSalt;
    out->m_nSeed = FrameSeed(header.m_nSalt);
    out->m_nAllocated = static_cast<uint64_t>(size);
    out->m_bNeedsRecovery = FolderNeedsRecovery(fs, DirectoryOf(path), path);
    return kOk;
}

CNBFileSystem& CNBLog::Fs() {
    return *m_fs;
}

std::vector<char> CNBLog::TakePage() {
    if (m_sparePages.empty()) {
        return std::vector<char>(kViewPage);
    }
    std::vector<char> page = std::move(m_sparePages.back());
    m_sparePages.pop_back();
    return page;
}

void CNBLog::GiveBack(CNBFileState::CLayer& layer) {
    for (auto& [p, page] : layer.m_pages) {
        // Keeps a bounded stock of buffers and lets the rest go with the layer. Spilled pages have
        // no buffer to give. The layer is cleared in every case, including its cut and size.
        if (m_sparePages.size() == kSparePagesKept) {
            break;
        }
        if (page.m_bytes.size() == kViewPage) {
            m_sparePages.push_back(std::move(page.m_bytes));
        }
    }
    layer.Clear();
}

CNBFileState* CNBLog::Find(const std::string& path) {
    auto it = m_states.find(path);
    return it == m_states.end() ? nullptr : it->second;
}

void CNBLog::Register(CNBFileState* state) {
    m_states[state->m_strPath] = state;
}

void CNBLog::Unregister(CNBFileState* state) {
    auto it = m_states.find(state->m_strPath);
    // After a file is replaced, an orphaned state can outlive its entry while a newer state is
    // registered under the same path. The comparison keeps the old one's end from removing the
    // newer entry.
    if (it != m_states.end() && it->second == state) {
        m_states.erase(it);
    }
}

void CNBLog::Release(std::shared_ptr<CNBFileState> state) {
    // The parameter itself is one reference, so a count above one means another view still uses
    // the state. Once the log is closed there is nothing left to write with, and the state simply
    // goes.
    if (state.use_count() > 1 || !m_file) {
        return;
    }
    // Callers flush before closing; this keeps committed bytes from being lost.
    if (state->NeedsWriting() && SyncLog() == kOk) {
        state->WriteThrough(true);
    }
    if (state->NeedsWriting()) {
        // Keeping the state alive also keeps it registered, so reopening the path finds its
        // committed pages instead of the outdated disk file. A later checkpoint tries to write it
        // again.
        m_kept.push_back(std::move(state));
    }
}

int32_t CNBLog::ReplayFrames(const std::string& path, CNBFile& file) {
    char id[8] = {};
    const int64_t got = file.ReadAt(kFileIdAt, id, sizeof id);
    if (got < 0) {
        return static_cast<int32_t>(got);
    }
    const uint64_t onDisk = got == static_cast<int64_t>(sizeof id) ? GetLe(id, 8) : 0;
    return ReplayFileFrames(*m_file, m_nSalt, LoggedPath(path), onDisk, file);
}

void CNBLog::Orphan(const std::string& path) {
    auto it = m_states.find(path);
    if (it == m_states.end()) {
        return;
    }
    CNBFileState* state = it->second;
    m_states.erase(it);
    state->Orphan();
}

void CNBLog::Rekey(const std::string& from, const std::string& to) {
    auto it = m_states.find(from);
    if (it == m_states.end()) {
        return;
    }
    CNBFileState* state = it->second;
    m_states.erase(it);
    state->m_strPath = to;
    // The file's number stands for the old name in the log. Resetting it makes the next frames
    // introduce the new one.
    state->m_nFileNo = 0;
    m_states[to] = state;
}

void CNBLog::EndDirect() {
    for (auto& [path, state] : m_states) {
        // Files marked bulk stay direct; the others are logged from their next write on.
        if (state->m_bDirect && !state->m_bBulk) {
            state->m_bDirect = false;
        }
    }
}

std::string CNBLog::LoggedPath(const std::string& path) const {
    // Relative to the log's folder, so a database moved whole keeps its log.
    const std::vector<std::string> file = PathParts(path);
    const std::vector<std::string> folder = PathParts(DirectoryOf(m_strPath));
    size_t common = 0;
    // The file's own name is never counted as common. For a log in /data/log and a table
    // /data/db/T.NBT one part is shared, so one "../" is followed by "db/T.NBT".
    while (common < file.size() - 1 && common < folder.size() && file[common] == folder[common]) {
        ++common;
    }
    std::string out;
    for (size_t i = common; i < folder.size(); ++i) {
        out += "../";
    }
    for (size_t i = common; i < file.size(); ++i) {
        out += file[i];
        if (i + 1 < file.size()) {
            out += '/';
        }
    }
    return out;
}

std::vector<CNBFileState*> CNBLog::Changed(bool committed) {
    std::vector<CNBFileState*> out;
    for (auto& [path, state] : m_states) {
        if (committed ? state->HasCommitted() : state->HasPending()) {
            out.push_back(state);
        }
    }
    return out;
}

size_t CNBLog::PendingBytes() const {
    size_t pending = 0;
    for (const auto& [path, state] : m_states) {
        pending += state->PendingBytes();
    }
    return pending;
}

int32_t CNBLog::Append(const std::vector<CNBFrame>& frames, std::vector<uint64_t>* dataAt) {
    // One buffer for the context's life: a commit's megabytes are neither
    // regrown nor faulted in afresh each time.
    std::string& bytes = m_strFrames;
    bytes.clear();
    size_t total = 0;
    for (const CNBFrame& frame : frames) {
        total += FrameSize(frame);
    }
    if (bytes.capacity() < total) {
        // Sized afresh with some room, never doubled past what is kept.
        std::string().swap(bytes);
        bytes.reserve(total + total / 8);
    }
    // Numbered in a local copy, so a failed write leaves m_nLsn and m_nEnd untouched and the next
    // append reuses both the numbers and the place.
    uint64_t lsn = m_nLsn;
    for (const CNBFrame& frame : frames) {
        AppendFrame(bytes, m_nSeed, ++lsn, frame);
        if (dataAt != nullptr) {
            // The body is the last part of a frame, so its start is the current end less its
            // length. With m_nEnd at 1000, 300 bytes in the buffer and a body of 200, the data
            // lies at 1100.
            dataAt->push_back(m_nEnd + bytes.size() - frame.m_strBytes.size());
        }
    }
    int32_t rc = m_file->WriteAt(m_nEnd, bytes.data(), bytes.size());
    if (rc == kOk) {
        rc = Grow(m_nEnd + bytes.size());
    }
    const size_t written = bytes.size();
    if (bytes.capacity() > kFrameBufferKeep) {
        std::string().swap(bytes);
    }
    if (rc != kOk) {
        // A partial write must not stay behind as a tail a reader could take up.
        if (m_file->Truncate(m_nEnd) != kOk) {
            m_bBroken = true;
        }
        m_nAllocated = std::min(m_nAllocated, m_nEnd);
        return rc;
    }
    // The first frames after the header start the clock that CheckpointDue measures the age of the
    // round by.
    if (m_nEnd == kLogHeaderSize) {
        m_nRoundStart = NowMicros();
    }
    m_nLsn = lsn;
    m_nEnd += written;
    m_counts.m_nBytesWritten += written;
    m_counts.m_nLargest = std::max(m_counts.m_nLargest, m_nEnd);
    // Tells the flush how far the log reaches. Nothing is durable yet; that takes a wait such as
    // the one in SyncLog.
    m_pFlush->Appended(m_nLsn);
    return kOk;
}

int32_t CNBLog::Grow(uint64_t end) {
    if (end <= m_nAllocated) {
        return kOk;
    }
    const uint64_t step = std::max<uint64_t>(m_nGrowBytes, 1);
    // Rounds up to a whole step: with a step of 1000, an end at 2300 gives 3000. The zeros begin
    // at `end`, behind the new frames, and later appends that stay below 3000 add none. The step
    // is at least 1 to avoid a division by zero.
    const uint64_t to = (end + step - 1) / step * step;
    // One shared block of zeros, written as often as the step needs.
    static const std::vector<char> zeros(64u << 10);
    int32_t rc = kOk;
    for (uint64_t at = end; rc == kOk && at < to; at += zeros.size()) {
        rc = m_file->WriteAt(at, zeros.data(), std::min<uint64_t>(zeros.size(), to - at));
    }
    m_nAllocated = rc == kOk ? to : end;
    return rc;
}

int32_t CNBLog::SyncLog() {
    const int32_t rc = m_pFlush->WaitDurable(m_nLsn);
    if (rc != kOk) {
        // The kernel may have dropped the unsynced pages: nothing after this is trusted.
        m_bBroken = true;
    }
    return rc;
}

int32_t CNBLog::Commit(const std::vector<CNBFileState*>& states, bool bSync) {
    if (Broken()) {
        return kErrSync;
    }
    std::vector<CNBFileState*> list;
    for (CNBFileState* state : states) {
        if (state->HasPending()) {
            list.push_back(state);
        }
    }
    if (list.empty()) {
        // Earlier commits may have been made without waiting, so a synchronous call flushes them
        // even when it has nothing of its own to log.
        return bSync ? SyncLog() : kOk;
    }
    // A unit of a table outside the open transaction must not commit its spill.
    uint64_t tran = ++m_nTran;
    // Frames spilled earlier carry their own transaction number, and the COMMIT must bear the same
    // one to cover them. This relies on m_bTranActive being cleared before the transaction's own
    // commit arrives.
    if (!m_bTranActive && m_nSpillTran != 0) {
        tran = m_nSpillTran;
        m_nSpillTran = 0;
    }
    bool spilled = false;
    std::vector<CNBFrame> frames;
    frames.reserve(list.size() * 4 + 1);
    std::vector<CNBFileState*> named;
    for (CNBFileState* state : list) {
        // Noted before AppendFrames hands out numbers. If the append or the flush fails, the frame
        // that names the file cannot be counted on, so the number is taken back below.
        if (state->m_nFileNo == 0) {
            named.push_back(state);
        }
        spilled = spilled || state->HasSpilled();
        state->AppendFrames(tran, frames);
    }
    CNBFrame commit;
    commit.m_type = NBFrameType::kCommit;
    commit.m_nTran = tran;
    frames.push_back(commit);
    int32_t rc = Append(frames);
    // A spilled commit is flushed even if the caller did not ask for it, because WriteSpilled is
    // about to change the table files and the log must be durable before them.
    if (rc == kOk && (bSync || spilled)) {
        rc = SyncLog();
    }
    if (rc != kOk) {
        for (CNBFileState* state : named) {
            state->m_nFileNo = 0;
        }
        return rc;
    }
    for (CNBFileState* state : list) {
        // The spilled ranges are older than the pending pages, so they go to disk first and the
        // pending pages then become the committed layer over them. Merging first would let
        // WriteSpilled put older bytes over newer ones.
        if (state->HasSpilled() && (rc = state->WriteSpilled()) != kOk) {
            // Durable in the log but half applied: only recovery puts it right.
            m_bBroken = true;
            return rc;
        }
        state->MergePending();
        state->m_nCommittedLsn = m_nLsn;
    }
    size_t committed = 0;
    for (CNBFileState* state : Changed(true)) {
        committed += state->CommittedBytes();
    }
    if (committed > m_nCommittedBound) {
        rc = WriteThrough(All(), false);
    }
    if (rc == kOk && !m_bTranActive && CheckpointDue()) {
        // Checkpoint can answer kOk without restarting the log, so the counter is what shows
        // whether it did.
        const uint64_t before = m_counts.m_nCheckpoints;
        rc = Checkpoint();
        if (m_counts.m_nCheckpoints == before) {
            // Not now (a write that fails, changes still pending): not at
            // every commit either.
            m_nRetryEnd = m_nEnd + m_nLimit / 8;
            m_nRetryAt = NowMicros() + 1000000u;
        }
    }
    return rc;
}

void CNBLog::Rollback() {
    // Spilled frames stay in the log without COMMIT, so recovery skips them.
    for (auto& [path, state] : m_states) {
        // Drops the pending and spilled layers of every state. Committed pages stay, as they
        // belong to units already logged.
        state->DropPending();
    }
    m_nSpillTran = 0;
}

int32_t CNBLog::SpillIfLarge(const std::vector<CNBFileState*>& states) {
    size_t pending = 0;
    for (CNBFileState* state : states) {
        pending += state->PendingBytes();
    }
    if (pending <= m_nPendingBound) {
        return kOk;
    }
    if (Broken()) {
        return kErrSync;
    }
    // All spills of one transaction share a number, so a single COMMIT covers them and its absence
    // voids them together.
    if (m_nSpillTran == 0) {
        m_nSpillTran = ++m_nTran;
    }
    std::vector<CNBFrame> frames;
    std::vector<size_t> firsts;
    std::vector<CNBFileState*> named;
    for (CNBFileState* state : states) {
        if (state->m_nFileNo == 0 && state->PendingBytes() != 0) {
            named.push_back(state);
        }
        state->PrepareSpill();
        // Marks where each state's frames begin. Three states giving 4, 0 and 2 frames yield 0, 4,
        // 4, 6 with the closing entry, so state i owns the frames from firsts[i] up to firsts[i +
        // 1].
        firsts.push_back(frames.size());
        state->AppendFrames(m_nSpillTran, frames, true);
    }
    firsts.push_back(frames.size());
    std::vector<uint64_t> dataAt;
    int32_t rc = Append(frames, &dataAt);
    // The pending layers still hold all the bytes at this point, as only MergeSpill clears them,
    // so a failed spill loses no change.
    if (rc != kOk) {
        for (CNBFileState* state : named) {
            state->m_nFileNo = 0;
        }
        return rc;
    }
    for (size_t i = 0; i < states.size(); ++i) {
        states[i]->MergeSpill(frames.data() + firsts[i], dataAt.data() + firsts[i],
                              firsts[i + 1] - firsts[i]);
    }
    return kOk;
}

int32_t CNBLog::AppendPack(const std::vector<CNBPackFile>& files) {
    if (Broken()) {
        return kErrSync;
    }
    std::vector<CNBPackFile> logged = files;
    for (CNBPackFile& file : logged) {
        file.m_strTemp = LoggedPath(file.m_strTemp);
        file.m_strTarget = LoggedPath(file.m_strTarget);
    }
    CNBFrame pack;
    pack.m_type = NBFrameType::kPack;
    pack.m_nTran = ++m_nTran;
    pack.m_strBytes = EncodePackRecord(logged);
    int32_t rc = Append({pack});
    // The record is a single frame with its own transaction number, and success is reported only
    // once it is durable.
    return rc == kOk ? SyncLog() : rc;
}

int32_t CNBLog::ReadSpilled(uint64_t at, char* out, size_t size) {
    const int64_t got = m_file->ReadAt(at, out, size);
    if (got < 0) {
        return static_cast<int32_t>(got);
    }
    // A short read is an error here, since the range was written in full before its place was
    // remembered.
    return got == static_cast<int64_t>(size) ? kOk : kErrRead;
}

int32_t CNBLog::WriteThrough(const std::vector<CNBFileState*>& states, bool bSync) {
    int32_t rc = SyncLog();  // the write-ahead rule
    if (rc != kOk) {
        return rc;
    }
    for (CNBFileState* state : states) {
        // One failing file does not stop the others from being written; the first error is the one
        // returned.
        int32_t written = state->WriteThrough(bSync);
        rc = rc == kOk ? written : rc;
    }
    return rc;
}

int32_t CNBLog::WriteDurable(const std::vector<CNBFileState*>& states) {
    const uint64_t durable = m_pFlush->Durable();
    int32_t rc = kOk;
    for (CNBFileState* state : states) {
        // Writes only states whose last commit is already durable, so the log needs no flush. With
        // 40 durable, a state last committed at 38 is written and one at 41 waits, older pages
        // included.
        if (state->HasCommitted() && state->m_nCommittedLsn <= durable) {
            int32_t written = state->WriteThrough(false);
            rc = rc == kOk ? written : rc;
        }
    }
    return rc;
}

int32_t CNBLog::Restart() {
    // The new salt is durable before the old round's frames are cut: a
    // crash in between would otherwise replay a part of the round over
    // tables that already hold all of it.
    auto writeSalt = [this](uint64_t value) {
        std::string salt;
        PutLe(salt, value, 8);
        return m_file->WriteAt(kLogSaltAt, salt.data(), salt.size());
    };
    const uint64_t newSalt = NewFileId();
    int32_t rc = writeSalt(newSalt);
    if (rc != kOk) {
        // Still the old round, whose frames go on being read with the old salt.
        if (writeSalt(m_nSalt) != kOk) {
            m_bBroken = true;
        }
        return rc;
    }
    rc = m_file->Sync();
    if (rc != kOk) {
        // Which salt the disk holds is not known now.
        m_bBroken = true;
        return rc;
    }
    m_nSalt = newSalt;
    m_nSeed = FrameSeed(m_nSalt);
    m_nEnd = kLogHeaderSize;
    // File numbers belong to the round that is ending. The new one has no frame naming any file,
    // so every state must introduce itself again.
    for (auto& [path, state] : m_states) {
        state->m_nFileNo = 0;
    }
    // The file stays: the next round writes over it from the start. A
    // truncation that fails leaves old frames behind, which the new salt
    // makes unreadable.
    const uint64_t keep = KeepBytesOf(m_nKeepBytes, m_nLimit);
    if (m_nAllocated > keep && m_file->Truncate(keep) == kOk) {
        m_nAllocated = keep;
    }
    CNBFrame checkpoint;
    checkpoint.m_type = NBFrameType::kCheckpoint;
    return Append({checkpoint});
}

std::vector<CNBFileState*> CNBLog::All() {
    std::vector<CNBFileState*> out;
    for (auto& [path, state] : m_states) {
        out.push_back(state);
    }
    return out;
}

bool CNBLog::CheckpointDue() const {
    // m_nRetryEnd holds back the size rule after a checkpoint that did not restart the log, and
    // m_nRetryAt does the same for the age rule. An age limit of 0 turns that rule off.
    if (m_nEnd > m_nLimit && m_nEnd >= m_nRetryEnd) {
        return true;
    }
    if (m_nMaxAgeMicros == 0) {
        return false;
    }
    const uint64_t now = NowMicros();
    return now - m_nRoundStart >= m_nMaxAgeMicros && now >= m_nRetryAt;
}

int32_t CNBLog::Checkpoint() {
    int32_t rc = WriteThrough(All(), true);
    // Tables may be written at any time, but the log restarts only with no transaction open and
    // nothing pending, since spilled pages are still read from it. In those cases the result is
    // that of the writing alone.
    if (rc != kOk || m_bTranActive || !Changed(false).empty()) {
        return rc;
    }
    rc = Restart();
    if (rc == kOk) {
        m_kept.clear();  // every one written and synced above
        ++m_counts.m_nCheckpoints;
        m_nRetryEnd = 0;
        m_nRetryAt = 0;
    }
    return rc;
}

int32_t CNBLog::Close() {
    if (!m_file) {
        return kOk;
    }
    // A broken log is neither checkpointed nor marked clean. Its header still says open, which is
    // what makes the next Create replay it.
    int32_t rc = Broken() ? kErrSync : Checkpoint();
    if (rc == kOk) {
        rc = WriteLogState(*m_file, NBLogState::kClean);
    }
    m_pFlush->Close();
    // With the file gone, views closed later pass through Release without trying to write.
    m_file.reset();
    // Whatever they still hold is in the log, which is left for recovery.
    m_kept.clear();
    return rc;
}

}  // namespace nbcb::internal
