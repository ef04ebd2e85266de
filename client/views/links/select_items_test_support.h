#pragma once
// For the item selection's tests and benchmark: a back end whose issue
// search answers (341) are prepared, read from their bytes as a received
// answer is, and a project document over it. Each search's filter id and
// custom filter are kept for the test to read.
//
//     CSelectItemsAnswerBackend backend;
//     backend.SetAnswer({{11, 5, "Crash", "Open", false}});
//     CSelectItemsDocument document(lookup, backend);
//     dialog.SetData(&document, &link, &index);

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "client/shell/db_doc.h"
#include "common/req_buffer.h"
#include "common/wire/backend.h"
#include "messages/links/link_messages.h"
#include "model/filters/defect_filter.h"
#include "model/links/link.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"

struct SSelectItemsIssue {
    int32_t id;
    int32_t number;
    std::string summary;
    std::string status;
    bool closed = false;
};

class CSelectItemsAnswerBackend : public CNBBackendServer {
public:
    // What one search sent: the filter id, and the custom filter's first
    // restriction (field and kind; 0 without a filter).
    struct SSearch {
        int32_t filterId;
        int32_t rows;
        int32_t firstField;
        int16_t firstKind;

        bool operator==(const SSearch&) const = default;
        friend void PrintTo(const SSearch& s, std::ostream* out) {
            *out << "{" << s.filterId << ", " << s.rows << ", " << s.firstField << ", "
                 << s.firstKind << "}";
        }
    };

    void SetAnswer(const std::vector<SSelectItemsIssue>& issues) {
        CNBRequestRetrieveLinkedItemInfoForFilterResponse answer;
        auto items = std::make_unique<CLinkedItemInfoList>();
        items->ReserveEntries(static_cast<uint32_t>(issues.size()));
        for (const SSelectItemsIssue& issue : issues) {
            auto entry = std::make_unique<CLinkedItemInfo>();
            entry->SetFromIssue(issue.id, issue.number, issue.summary.c_str(), issue.status.c_str(),
                                issue.closed);
            items->Append(std::move(entry));
        }
        answer.m_items.Own(std::move(items));
        std::unique_ptr<CNBReqBuffer> buffer;
        answer.GetReqBuffer(&buffer);
        m_bytes.assign(buffer->GetData(), buffer->GetData() + buffer->GetLength());
    }
    const std::vector<SSearch>& Searches() const { return m_searches; }
    void ClearSearches() { m_searches.clear(); }

    bool IsConnected() const override { return true; }
    bool TransactDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                         const NBProgressCallback& callback = {}) override {
        (void)callback;
        auto* search = dynamic_cast<CNBRequestRetrieveLinkedItemInfoForFilter*>(request);
        if (search == nullptr) {
            return false;
        }
        SSearch sent{search->m_nFilterId, 0, 0, 0};
        if (const CDefectFilter* filter = search->m_filter.Get()) {
            sent.rows = filter->GetRowCount();
            if (const CFilterRow* row = filter->GetRow(1); row != nullptr && row->m_pRestriction) {
                sent.firstField = row->m_pRestriction->GetFieldKey();
                sent.firstKind = row->m_pRestriction->GetRestrictionKind();
            }
        }
        m_searches.push_back(sent);
        auto answer = std::make_unique<CNBRequestRetrieveLinkedItemInfoForFilterResponse>();
        CNBReqBuffer received;
        received.LoadReceived(m_bytes.data(), static_cast<int32_t>(m_bytes.size()));
        answer->ReadFromBuffer(received);
        // As the server answers: a sent filter is the session's ad-hoc one.
        answer->m_nFilterId =
            search->m_nFilterId == kLinkFilterSent ? kLinkFilterAdHoc : search->m_nFilterId;
        response = std::move(answer);
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<SSearch> m_searches;
};

// The lookup is borrowed; the issue list's filter is the given one.
class CSelectItemsDocument : public CDBDoc {
public:
    CSelectItemsDocument(CNBLookup& lookup, CNBBackendServer& server, int32_t listFilter = 0) {
        m_pLookup.reset(&lookup);
        m_pServer = &server;
        m_userID = 1;
        m_pUserSettings = std::make_unique<CUserDisplaySettings>();
        m_pUserSettings->SetFilterID(kItemKindDefect, listFilter);
    }
    ~CSelectItemsDocument() override { (void)m_pLookup.release(); }
};
