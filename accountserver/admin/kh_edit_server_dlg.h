#pragma once
// "Add Keyholm" / "Edit Keyholm": one entry of the saved account servers.
// Opened from the server list for a new entry (position 0) or an existing
// one, or from the found servers with their row, whose texts it takes and
// whose name it sets on OK.
//
//     CKHEditServerDlg edit(doc, 0, this, nullptr, nullptr);
//     if (edit.exec() == QDialog::Accepted) { ... the list holds it ... }

#include <cstdint>

#include "accountserver/admin/forms/kh_edit_server.h"
#include "common/nb_string.h"

class CKHAdminDoc;
class CKHServerEntryList;
class QTreeWidgetItem;

// A port text as the entry dialog reads it: blanks and a sign, then the
// leading digits ("12abc" is 12); 0 without digits; a number past the int32
// range is clamped, so it stays beyond any port.
int64_t KHPortFromText(const CNBString& text);

class CKHEditServerDlg : public KHEditServer {
    Q_OBJECT

public:
    static constexpr char kHelpPage[] = "Edit_server.html";
    static constexpr char kErrorCaption[] = "Input error";
    static constexpr char kDefaultPort[] = "5100";

    CKHEditServerDlg(CKHAdminDoc* doc, int position, QWidget* parent, QWidget* owner2,
                     QTreeWidgetItem* availableRow);
    ~CKHEditServerDlg() override = default;

    // Caption, enabled fields, the height and the fields' texts.
    void Initialize();

public slots:
    // Sets the dialog up, then runs it: Accepted once the entry is saved.
    int exec() override;
    // The checks, each failure said with the dialog staying open; then the
    // found row's texts and the save.
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsDuplicateName(const CNBString& name) const;
    CKHServerEntryList* ServerList() const;
    void InputError(const char* text);

    CKHAdminDoc* m_pDoc;            // not owned
    int m_nPosition;                // 0 for a new entry
    QWidget* m_pOwner2;             // not owned
    QTreeWidgetItem* m_pAvailable;  // not owned, may be null
};
