/*
 * Flattens the administration list into ready bytes once, so that an answer only has to splice in
 * what changes. Build stores each project's definition run and connection run back to back and
 * notes where each ends; ProjectBytes walks those ends and writes the current state between the
 * two runs. The connection list is kept apart as one block that WriteConnections appends whole.
 * CNBListedProjectsMemo sits on top and hands out the last assembled bytes again while form and
 * states match. Build has to finish before the form is shared, because it rewrites the vectors the
 * other methods read.
 */
#include "model/serverdb/listed_projects.h"

#include "common/archive.h"
#include "common/req_buffer.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"

namespace {

// The bytes written from the position on, appended to out.
void TakeWritten(const CNBReqBuffer& buffer, int32_t from, std::vector<uint8_t>& out) {
    out.insert(out.end(), buffer.GetData() + from, buffer.GetData() + buffer.GetLength());
}

}  // namespace

void CNBListedProjects::Build(const CNBDbProjectList& projects,
                              const CNBDbRDBMSConnectionList& connections) {
    m_projects.clear();
    m_bytes.clear();
    m_projects.reserve(static_cast<size_t>(projects.GetCount()));
    CNBReqBuffer scratch;
    for (ArrayIndexT i = 1; i <= projects.GetCount(); ++i) {
        CNBDbProject& project = *projects.GetProjectAt(i);
        SProject listed;
        listed.recordId = project.GetRecordID();
        listed.connectionId = project.m_nConnectionId;
        scratch.Reset();
        // The start is read after the reset rather than taken as 0, so only what the writer adds
        // gets copied.
        const int32_t start = scratch.GetPosition();
        CNBArchiveWriter writer(scratch);
        project.DefinitionMembers(writer);
        TakeWritten(scratch, start, m_bytes);
        // Ends are offsets into the shared m_bytes. With a first definition of 100 bytes and a
        // connection run of 40, definitionEnd is 100, end is 140, and the next project starts at
        // 140.
        listed.definitionEnd = m_bytes.size();
        const int32_t connection = scratch.GetPosition();
        project.ConnectionMembers(writer, NBSecretForm::kPlaceholder);
        TakeWritten(scratch, connection, m_bytes);
        listed.end = m_bytes.size();
        m_projects.push_back(listed);
    }
    scratch.Reset();
    const int32_t start = scratch.GetPosition();
    connections.WriteForClient(scratch);
    m_connectionBytes.clear();
    TakeWritten(scratch, start, m_connectionBytes);
    m_nConnectionCount = static_cast<int32_t>(connections.GetCount());
}

std::vector<uint8_t> CNBListedProjects::ProjectBytes(const std::vector<SState>& states) const {
    // A count mismatch gives no bytes at all, whereas a list of zero projects still gives its
    // four-byte count.
    if (states.size() != m_projects.size()) {
        return {};
    }
    CNBReqBuffer buffer;
    const int32_t start = buffer.GetPosition();
    // Reserves the count, the stored runs and 64 bytes of state per project: 3 projects with 600
    // stored bytes ask for 796 beyond the start.
    buffer.EnsureSize(start + 4 + static_cast<int32_t>(m_bytes.size()) +
                          static_cast<int32_t>(m_projects.size()) * 64,
                      true);
    buffer.WriteLong(static_cast<int32_t>(m_projects.size()));
    CNBArchiveWriter writer(buffer);
    size_t at = 0;
    for (size_t i = 0; i < m_projects.size(); ++i) {
        const SProject& project = m_projects[i];
        buffer.AppendBytes(m_bytes.data() + at, static_cast<int32_t>(project.definitionEnd - at));
        // The writer only reads what it is given.
        auto& state = const_cast<SState&>(states[i]);
        CNBDbProject::StateMembers(writer, state.loadStatus, state.loadStatusText,
                                   state.sessionCount);
        buffer.AppendBytes(m_bytes.data() + project.definitionEnd,
                           static_cast<int32_t>(project.end - project.definitionEnd));
        at = project.end;
    }
    std::vector<uint8_t> bytes;
    TakeWritten(buffer, start, bytes);
    return bytes;
}

void CNBListedProjects::WriteConnections(CNBReqBuffer& buffer) const {
    buffer.AppendBytes(m_connectionBytes.data(), static_cast<int32_t>(m_connectionBytes.size()));
}

std::shared_ptr<const std::vector<uint8_t>> CNBListedProjectsMemo::Bytes(
    const std::shared_ptr<const CNBListedProjects>& listed,
    std::vector<CNBListedProjects::SState>&& states) {
    if (!listed) {
        return nullptr;
    }
    // Forms are compared by address, so a rebuilt form counts as new even with equal contents.
    // Holding m_pListed keeps the old form alive, so a new one cannot turn up at the same address.
    if (listed != m_pListed || states != m_states || !m_pBytes) {
        // A new vector is made instead of refilling the old one, so bytes already handed out stay
        // unchanged for whoever holds them.
        m_pBytes = std::make_shared<const std::vector<uint8_t>>(listed->ProjectBytes(states));
        m_pListed = listed;
        m_states = std::move(states);
    }
    return m_pBytes;
}
