// CNBReqBuffer against a std::vector<char> + memcpy writer and reader that do
// the same encoding (int32 little-endian, a text as int32 count + bytes) with
// the same short-read checks. Target: within 2x of the baseline.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/nb_string.h"
#include "common/req_buffer.h"

// Times a write-then-read round trip through CNBReqBuffer and through a small hand-written writer
// and reader, on two loads: integers mixed with short texts, and large raw chunks. The inputs sit
// in function-local statics, so both sides encode the same values. Overloads of
// WriteAndReadIntsAndTexts, WriteAndReadChunks and ClearForReuse hide the difference between the
// buffer types, which lets one set of Run templates drive either. A buffer must be empty when a
// WriteAndRead function starts, so the templates clear a warmed one or construct a new one in each
// iteration.
static_assert(
    std::endian::native == std::endian::little,
    "the baseline stores int32 with memcpy, which is little-endian only on such a machine");

namespace {

constexpr int32_t kIntCount = 1'000'000;
constexpr int32_t kTextCount = 100'000;
// 1,000,000 / 100,000 gives 10 integers ahead of each text. The division has to come out even,
// because the loops cover kTextCount * kIntsPerText integers while encodedBytes counts kIntCount
// of them.
constexpr int32_t kIntsPerText = kIntCount / kTextCount;
constexpr int32_t kChunkBytes = 32 * 1024;
// 104,857,600 / 32,768 gives 3,200 chunks, so one pass moves exactly 100 MiB.
constexpr int32_t kChunkCount = 100 * 1024 * 1024 / kChunkBytes;

// ---- baseline ---------------------------------------------------------------

class VecWriter {
public:
    // m_buf.size() serves as the capacity and m_nUsed as the end of the data, so growth is a
    // resize that at least doubles. Four-byte writes to an empty writer take the size from 0 to 4,
    // 8 and then 16. A resize can move the block, so p must not point into m_buf, and a pointer
    // from Data() holds only until the next growth.
    void Bytes(const void* p, size_t n) {
        if (m_nUsed + n > m_buf.size()) {
            m_buf.resize(std::max(m_buf.size() * 2, m_nUsed + n));
        }
        std::memcpy(m_buf.data() + m_nUsed, p, n);
        m_nUsed += n;
    }
    void Long(int32_t v) { Bytes(&v, 4); }
    // The count goes first and no terminator follows: "abc" takes 7 bytes, 03 00 00 00 and then
    // the three letters.
    void Text(const std::string& s) {
        Long(static_cast<int32_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    // Keeps the vector at its grown size, so a second message of the same length needs no resize.
    void Clear() { m_nUsed = 0; }
    const char* Data() const { return m_buf.data(); }
    size_t Used() const { return m_nUsed; }

private:
    std::vector<char> m_buf;
    size_t m_nUsed = 0;
};

// Reads memory it does not own, so the writer must stay alive and must not grow while a reader is
// in use. m_nPos advances only after a bounds check and so stays at or below m_nSize.
class VecReader {
public:
    VecReader(const char* p, size_t n) : m_p(p), m_nSize(n) {}
    size_t Bytes(void* target, size_t n) {
        // A short read is all or nothing: the whole target is zeroed and the position stays put.
        // With 10 bytes in total and 8 consumed, asking for 4 returns 0 and leaves m_nPos at 8.
        if (m_nPos + n > m_nSize) {
            std::memset(target, 0, n);
            return 0;
        }
        std::memcpy(target, m_p + m_nPos, n);
        m_nPos += n;
        return n;
    }
    int32_t Long() {
        int32_t v = 0;
        Bytes(&v, 4);
        return v;
    }
    void Text(std::string& s) {
        // The unsigned cast lets the one comparison below reject negative counts too: -1 becomes
        // 4,294,967,295. The four count bytes stay consumed even when the text is refused.
        uint32_t n = static_cast<uint32_t>(Long());
        if (n > m_nSize - m_nPos) {
            s.clear();
            return;
        }
        s.assign(m_p + m_nPos, n);
        m_nPos += n;
    }

private:
    const char* m_p;
    size_t m_nSize;
    size_t m_nPos = 0;
};

// ---- inputs, built once -----------------------------------------------------

struct IntsAndTexts {
    std::vector<int32_t> ints;
    std::vector<std::string> texts;
    // The same characters as texts, index for index, so neither side converts strings while it is
    // timed.
    std::vector<CNBString> nbTexts;
    int64_t encodedBytes = 0;
};

const IntsAndTexts& GetIntsAndTexts() {
    static const IntsAndTexts input = [] {
        IntsAndTexts in;
        std::mt19937 rng(12345);
        std::uniform_int_distribution<int32_t> anyInt(INT32_MIN, INT32_MAX);
        std::uniform_int_distribution<int> length(16, 24);
        std::uniform_int_distribution<int> letter('a', 'z');
        in.ints.reserve(kIntCount);
        for (int32_t i = 0; i < kIntCount; ++i) {
            in.ints.push_back(anyInt(rng));
        }
        for (int32_t i = 0; i < kTextCount; ++i) {
            std::string s(static_cast<size_t>(length(rng)), ' ');
            for (char& c : s) {
                c = static_cast<char>(letter(rng));
            }
            // The letters contain no zero byte, so c_str() carries the whole text. This must come
            // before the move below, which gives s away.
            in.nbTexts.emplace_back(s.c_str());
            // A 20-letter text adds 24 bytes; the integers add 4,000,000 after the loop.
            in.encodedBytes += 4 + static_cast<int64_t>(s.size());
            in.texts.push_back(std::move(s));
        }
        in.encodedBytes += 4 * int64_t{kIntCount};
        return in;
    }();
    return input;
}

const std::vector<char>& GetChunk() {
    static const std::vector<char> chunk = [] {
        std::vector<char> c(kChunkBytes);
        std::mt19937 rng(6789);
        for (char& b : c) {
            b = static_cast<char>(rng());
        }
        return c;
    }();
    return chunk;
}

// ---- the work, the same on both sides ----------------------------------------

int64_t WriteAndReadIntsAndTexts(CNBReqBuffer& buffer, const IntsAndTexts& in, CNBString& text) {
    for (int32_t t = 0; t < kTextCount; ++t) {
        for (int32_t i = 0; i < kIntsPerText; ++i) {
            // Text t follows integers t * 10 to t * 10 + 9, so the last index is 99,999 * 10 + 9 =
            // 999,999.
            buffer.WriteLong(in.ints[static_cast<size_t>(t * kIntsPerText + i)]);
        }
        buffer.WriteNBString(in.nbTexts[static_cast<size_t>(t)]);
    }
    buffer.RewindToBody();
    // Integers and text lengths both enter the sum, so the result depends on each read. It needs
    // 64 bits, as a million int32 values can reach about 2.1e15 in magnitude.
    int64_t sum = 0;
    for (int32_t t = 0; t < kTextCount; ++t) {
        for (int32_t i = 0; i < kIntsPerText; ++i) {
            sum += buffer.ReadLong();
        }
        buffer.ReadString(text);
        sum += text.GetLength();
    }
    return sum;
}

int64_t WriteAndReadIntsAndTexts(VecWriter& writer, const IntsAndTexts& in, std::string& text) {
    for (int32_t t = 0; t < kTextCount; ++t) {
        for (int32_t i = 0; i < kIntsPerText; ++i) {
            writer.Long(in.ints[static_cast<size_t>(t * kIntsPerText + i)]);
        }
        writer.Text(in.texts[static_cast<size_t>(t)]);
    }
    // Made only after the last write, because growth during writing may move the block.
    VecReader reader(writer.Data(), writer.Used());
    int64_t sum = 0;
    for (int32_t t = 0; t < kTextCount; ++t) {
        for (int32_t i = 0; i < kIntsPerText; ++i) {
            sum += reader.Long();
        }
        reader.Text(text);
        sum += static_cast<int64_t>(text.size());
    }
    return sum;
}

int64_t WriteAndReadChunks(CNBReqBuffer& buffer, const std::vector<char>& chunk,
                           std::vector<char>& target) {
    for (int32_t i = 0; i < kChunkCount; ++i) {
        buffer.AppendBytes(chunk.data(), kChunkBytes);
    }
    buffer.RewindToBody();
    int64_t got = 0;
    for (int32_t i = 0; i < kChunkCount; ++i) {
        got += buffer.ReadBytes(target.data(), kChunkBytes);
    }
    return got;
}

int64_t WriteAndReadChunks(VecWriter& writer, const std::vector<char>& chunk,
                           std::vector<char>& target) {
    for (int32_t i = 0; i < kChunkCount; ++i) {
        writer.Bytes(chunk.data(), kChunkBytes);
    }
    VecReader reader(writer.Data(), writer.Used());
    // A short read adds 0, so only a complete pass returns 104,857,600.
    int64_t got = 0;
    for (int32_t i = 0; i < kChunkCount; ++i) {
        got += static_cast<int64_t>(reader.Bytes(target.data(), kChunkBytes));
    }
    return got;
}

void ClearForReuse(CNBReqBuffer& buffer) {
    buffer.Reset();
}
void ClearForReuse(VecWriter& writer) {
    writer.Clear();
}

// ---- drivers ----------------------------------------------------------------
// "Reused": one buffer for all iterations, filled once before timing, so the
// figure is the encoding and copying (CNBReqBuffer::Reset wipes what the last
// message held; that is part of its cost). "Fresh": a new buffer each iteration,
// so growth, and first-touch page faults once the block comes from mmap, count.

template <class Buffer, class Text>
void RunIntsAndTextsReused(benchmark::State& state) {
    const IntsAndTexts& in = GetIntsAndTexts();
    Text text;
    Buffer buffer;
    // This untimed pass grows the buffer, so the timed passes of a VecWriter find room and do not
    // resize.
    WriteAndReadIntsAndTexts(buffer, in, text);
    for (auto _ : state) {
        // Without this the next pass would append behind the previous message, and a VecReader,
        // which starts at the front, would read the old one.
        ClearForReuse(buffer);
        benchmark::DoNotOptimize(WriteAndReadIntsAndTexts(buffer, in, text));
    }
    // The encoded size counts once per iteration, although the bytes are both written and read.
    state.SetBytesProcessed(state.iterations() * in.encodedBytes);
}

template <class Buffer, class Text>
void RunIntsAndTextsFresh(benchmark::State& state) {
    const IntsAndTexts& in = GetIntsAndTexts();
    Text text;
    for (auto _ : state) {
        // Declared inside the loop so that construction, growth and destruction are all timed.
        Buffer buffer;
        benchmark::DoNotOptimize(WriteAndReadIntsAndTexts(buffer, in, text));
    }
    state.SetBytesProcessed(state.iterations() * in.encodedBytes);
}

template <class Buffer>
void RunChunksReused(benchmark::State& state) {
    const std::vector<char>& chunk = GetChunk();
    std::vector<char> target(kChunkBytes);
    Buffer buffer;
    WriteAndReadChunks(buffer, chunk, target);
    for (auto _ : state) {
        ClearForReuse(buffer);
        benchmark::DoNotOptimize(WriteAndReadChunks(buffer, chunk, target));
        // The returned byte count does not depend on the copied data, so the target's address is
        // handed out as well to keep the copies from being optimized away.
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kChunkBytes} * kChunkCount);
}

template <class Buffer>
void RunChunksFresh(benchmark::State& state) {
    const std::vector<char>& chunk = GetChunk();
    std::vector<char> target(kChunkBytes);
    for (auto _ : state) {
        Buffer buffer;
        benchmark::DoNotOptimize(WriteAndReadChunks(buffer, chunk, target));
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kChunkBytes} * kChunkCount);
}

void BM_ReqBuffer_IntsAndTexts(benchmark::State& state) {
    RunIntsAndTextsReused<CNBReqBuffer, CNBString>(state);
}
void BM_Baseline_VectorMemcpy_IntsAndTexts(benchmark::State& state) {
    RunIntsAndTextsReused<VecWriter, std::string>(state);
}
void BM_ReqBuffer_IntsAndTexts_Fresh(benchmark::State& state) {
    RunIntsAndTextsFresh<CNBReqBuffer, CNBString>(state);
}
void BM_Baseline_VectorMemcpy_IntsAndTexts_Fresh(benchmark::State& state) {
    RunIntsAndTextsFresh<VecWriter, std::string>(state);
}
void BM_ReqBuffer_Chunks(benchmark::State& state) {
    RunChunksReused<CNBReqBuffer>(state);
}
void BM_Baseline_VectorMemcpy_Chunks(benchmark::State& state) {
    RunChunksReused<VecWriter>(state);
}
void BM_ReqBuffer_Chunks_Fresh(benchmark::State& state) {
    RunChunksFresh<CNBReqBuffer>(state);
}
void BM_Baseline_VectorMemcpy_Chunks_Fresh(benchmark::State& state) {
    RunChunksFresh<VecWriter>(state);
}

BENCHMARK(BM_ReqBuffer_IntsAndTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_VectorMemcpy_IntsAndTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReqBuffer_IntsAndTexts_Fresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_VectorMemcpy_IntsAndTexts_Fresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReqBuffer_Chunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_VectorMemcpy_Chunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReqBuffer_Chunks_Fresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_VectorMemcpy_Chunks_Fresh)->Unit(benchmark::kMillisecond);

}  // namespace
