// The list window's answer (type 7) of 10,000 rows:
// - BM_RecordListAnswerRead: the answer, its record list in the record-list
//   form with object cells (the list of record_list_fixture.h), read through
//   the server's message factory into a new message.
//   Baseline BM_Baseline_SameAllocations: the reader's heap blocks per row
//   allocated, filled from the message and freed without parsing, the floor
//   of any reader that makes one object per object cell.
// - BM_RecordListAnswerStreamed: the streamed writer, rows written straight
//   from 10,000 tasks (status, summary, due date, assigned users).
//   Baseline BM_Baseline_RawWrites: the same bytes written by hand into a
//   CNBReqBuffer of the same size, the tasks' fields read directly.
// Each reports bytes per second over the message. Target: the read within
// 3x of its floor.
//
// Both reads run with a heap that keeps what is freed (no trimming, no
// mapping of its own for big blocks), as a long-running client's heap does
// once warm. Without it this virtual machine's page faults, paid afresh each
// pass for the megabytes of the answer's rows and cells, dominate the read
// (about 5x the floor); KEEP_HEAP=0 runs with the heap's defaults.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/record_list_fixture.h"
#include "common/req_buffer.h"
#include "common/wire/message_factory.h"
#include "messages/lists/record_list_messages.h"
#include "messages/message_registry.h"
#include "model/tasks/task.h"

namespace {

constexpr int32_t kRows = 10000;

const bool g_bHeapKept = [] {
    if (const char* keep = std::getenv("KEEP_HEAP"); keep && *keep == '0') {
        return false;
    }
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    return true;
}();

void ReportHeap(benchmark::State& state) {
    state.SetLabel(g_bHeapKept ? "heap kept" : "heap defaults");
}

// ---- reading ---------------------------------------------------------------------

const CNBReqBuffer& AnswerMessage() {
    static const std::unique_ptr<CNBReqBuffer> message = [] {
        CNBRequestGetRecordListResp answer;
        answer.m_nItemCount = kRows;
        answer.m_nRowsSent = kRows;
        answer.m_nColumnCount = 10;
        FillBenchRecordList(*answer.GetOwnedRecordList(), kRows);
        std::unique_ptr<CNBReqBuffer> written;
        answer.GetReqBuffer(&written);
        return written;
    }();
    return *message;
}

void BM_RecordListAnswerRead(benchmark::State& state) {
    const CNBReqBuffer& message = AnswerMessage();
    CNBReqBuffer received;
    received.LoadReceived(message.GetData(), message.GetLength());
    CNBMessageFactory factory;
    RegisterServerMessages(factory);
    for (auto _ : state) {
        int32_t answer = 0;
        std::unique_ptr<CNBRequest> read = factory.CreateServerMessage(received, &answer);
        const auto* response = dynamic_cast<const CNBRequestGetRecordListResp*>(read.get());
        if (answer != 0 || !response || response->GetRecordList()->GetRowCount() != kRows) {
            state.SkipWithError("read refused");
            break;
        }
        benchmark::DoNotOptimize(read.get());
    }
    state.SetBytesProcessed(state.iterations() * message.GetLength());
    ReportHeap(state);
}
BENCHMARK(BM_RecordListAnswerRead)->Unit(benchmark::kMillisecond);

void BM_Baseline_SameAllocations(benchmark::State& state) {
    const CNBReqBuffer& message = AnswerMessage();
    RunSameAllocations(state, message.GetData() + CNBReqBuffer::kHeaderSize,
                       static_cast<size_t>(message.GetLength() - CNBReqBuffer::kHeaderSize), kRows);
    state.SetBytesProcessed(state.iterations() * message.GetLength());
    ReportHeap(state);
}
BENCHMARK(BM_Baseline_SameAllocations)->Unit(benchmark::kMillisecond);

// ---- the streamed writer ---------------------------------------------------------

const int32_t kTaskColumns[] = {CTask::kFieldStatus, CTask::kFieldSummary, CTask::kFieldDueDate,
                                CTask::kFieldAssignedUsers};

struct TaskRows {
    std::vector<std::unique_ptr<CTask>> tasks;
    CNBListWindowRowList rows;

    TaskRows() {
        for (int32_t id = 1; id <= kRows; ++id) {
            auto task = std::make_unique<CTask>();
            task->SetRecordID(id);
            task->SetStatus(static_cast<int16_t>(id % 3 + 1));
            CNBString summary;
            summary.Format(96, "Ask the vendor about licence %d", id % 97);
            task->SetSummary(summary.GetText());
            task->SetDueDate(CHVDate(2024, 3, static_cast<int16_t>(id % 28 + 1)));
            CAdvDynamicArray users(4);
            users.AppendItem(static_cast<uint32_t>(id % 40));
            task->SetAssignedUsers(users);
            rows.Add({task.get(), 0, 5, 0});
            tasks.push_back(std::move(task));
        }
    }
};

const TaskRows& SharedTasks() {
    static const TaskRows rows;
    return rows;
}

std::unique_ptr<CNBReqBuffer> Stream(const TaskRows& source) {
    CNBRequestGetRecordListResp answer;
    answer.m_nItemCount = kRows;
    answer.m_nColumnCount = 4;
    CNBRecordList& list = *answer.GetOwnedRecordList();
    list.SetRecordType(kItemKindTask);
    list.SetMaxTextLength(kBenchMaxTextLength);
    for (int32_t field : kTaskColumns) {
        list.AddColumn(field, CTask::GetFieldValueKind(field));
    }
    answer.PrepareResponseBuffer();
    answer.WriteRowsToBuffer(source.rows, nullptr);
    answer.FinishResponseBuffer();
    std::unique_ptr<CNBReqBuffer> written;
    answer.GetReqBuffer(&written);
    return written;
}

// The streamed answer's bytes before and after its rows, and its capacity.
struct AnswerFrame {
    std::vector<uint8_t> head;
    std::vector<uint8_t> tail;
    int32_t size = 0;
};

// The rows written field by field from the tasks' own members.
void WriteRawRows(const TaskRows& source, CNBReqBuffer& buffer) {
    for (const auto& task : source.tasks) {
        buffer.WriteLong(task->GetRecordID());
        buffer.WriteLong(0);
        buffer.WriteLong(5);
        buffer.WriteLong(0);
        buffer.WriteLong(4);
        buffer.WriteLong(task->GetStatus());
        buffer.WriteByte(1);
        buffer.WriteNBString(task->GetSummary());
        buffer.WriteByte(1);
        buffer.WriteDateTime(task->GetDueDate());
        buffer.WriteByte(1);
        const CAdvDynamicArray& users = task->GetAssignedUsers();
        buffer.WriteLong(4);
        buffer.WriteLong(static_cast<int32_t>(users.GetCount()));
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            buffer.WriteLong(users.GetValue(i));
        }
    }
}

std::unique_ptr<CNBReqBuffer> WriteRaw(const TaskRows& source, const AnswerFrame& frame) {
    auto buffer = std::make_unique<CNBReqBuffer>();
    buffer->Reset();
    buffer->SetGrowthStep(4096);
    buffer->EnsureSize(frame.size, true);
    buffer->SetPosition(0);
    buffer->AppendBytes(frame.head.data(), static_cast<int32_t>(frame.head.size()));
    WriteRawRows(source, *buffer);
    buffer->AppendBytes(frame.tail.data(), static_cast<int32_t>(frame.tail.size()));
    return buffer;
}

const AnswerFrame& SharedFrame() {
    static const AnswerFrame frame = [] {
        std::unique_ptr<CNBReqBuffer> streamed = Stream(SharedTasks());
        CNBReqBuffer rows;
        WriteRawRows(SharedTasks(), rows);
        const int32_t rowBytes = rows.GetLength() - CNBReqBuffer::kHeaderSize;
        const uint8_t* data = streamed->GetData();
        // The row count stands just before the rows; the list's members after them.
        const int32_t tailBytes = 4 + 4 + 1 + 1 + 1 + 1;
        const int32_t headBytes = streamed->GetLength() - rowBytes - tailBytes;
        AnswerFrame f;
        f.head.assign(data, data + headBytes);
        f.tail.assign(data + headBytes + rowBytes, data + streamed->GetLength());
        f.size = streamed->GetSize();
        return f;
    }();
    return frame;
}

void BM_RecordListAnswerStreamed(benchmark::State& state) {
    const TaskRows& source = SharedTasks();
    int64_t bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<CNBReqBuffer> written = Stream(source);
        bytes = written->GetLength();
        benchmark::DoNotOptimize(written->GetData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_RecordListAnswerStreamed)->Unit(benchmark::kMillisecond);

void BM_Baseline_RawWrites(benchmark::State& state) {
    const TaskRows& source = SharedTasks();
    const AnswerFrame& frame = SharedFrame();
    if (!WriteRaw(source, frame)->IsEqual(*Stream(source))) {
        state.SkipWithError("the hand-written bytes differ from the streamed answer");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<CNBReqBuffer> written = WriteRaw(source, frame);
        bytes = written->GetLength();
        benchmark::DoNotOptimize(written->GetData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Baseline_RawWrites)->Unit(benchmark::kMillisecond);

}  // namespace
