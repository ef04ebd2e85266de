#pragma once
// CNBListedProjects: the project definitions and RDBMS connections of the
// administration list, written once into the bytes of their client form
// (passwords as the placeholder) while the rows stay as they were read. A
// project's load state moves on its own, so an answer writes it afresh
// between the project's two runs: its definition, then its connection's copy.
//
//     auto listed = std::make_shared<CNBListedProjects>();
//     listed->Build(projects, connections);
//     ...
//     bytes = memo.Bytes(listed, std::move(states));
//     listed->WriteConnections(buffer);
//
// Once built it is only read, so answers on several threads may share it.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/nb_string.h"

class CNBDbProjectList;
class CNBDbRDBMSConnectionList;
class CNBReqBuffer;

class CNBListedProjects {
public:
    // What an answer shows of a project beyond its row.
    struct SState {
        int32_t loadStatus = 0;
        CNBString loadStatusText;
        int32_t sessionCount = 0;

        bool operator==(const SState& other) const {
            return loadStatus == other.loadStatus && sessionCount == other.sessionCount &&
                   std::string_view(loadStatusText.GetText(), loadStatusText.GetLength()) ==
                       std::string_view(other.loadStatusText.GetText(),
                                        other.loadStatusText.GetLength());
        }
    };

    void Build(const CNBDbProjectList& projects, const CNBDbRDBMSConnectionList& connections);

    size_t GetProjectCount() const { return m_projects.size(); }
    int32_t GetConnectionCount() const { return m_nConnectionCount; }
    int32_t GetRecordIdAt(size_t index) const { return m_projects[index].recordId; }
    int32_t GetConnectionIdAt(size_t index) const { return m_projects[index].connectionId; }

    // The project list as its client form writes it, the n-th project with
    // the n-th state; empty when the counts differ.
    std::vector<uint8_t> ProjectBytes(const std::vector<SState>& states) const;
    // The connection list as its client form writes it.
    void WriteConnections(CNBReqBuffer& buffer) const;

    // The tables' change counts the rows were read at.
    uint64_t m_nProjectChanges = 0;
    uint64_t m_nConnectionChanges = 0;

private:
    struct SProject {
        int32_t recordId = 0;
        int32_t connectionId = 0;
        // Ends of the definition run and of the connection run in m_bytes.
        size_t definitionEnd = 0;
        size_t end = 0;
    };

    std::vector<SProject> m_projects;
    std::vector<uint8_t> m_bytes;
    std::vector<uint8_t> m_connectionBytes;
    int32_t m_nConnectionCount = 0;
};

// The project list's bytes for the last form and states written, written
// again only when either differs; one for each session, used by its thread.
class CNBListedProjectsMemo {
public:
    std::shared_ptr<const std::vector<uint8_t>> Bytes(
        const std::shared_ptr<const CNBListedProjects>& listed,
        std::vector<CNBListedProjects::SState>&& states);

private:
    std::shared_ptr<const CNBListedProjects> m_pListed;
    std::vector<CNBListedProjects::SState> m_states;
    std::shared_ptr<const std::vector<uint8_t>> m_pBytes;
};
