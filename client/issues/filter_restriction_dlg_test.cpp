// The restriction dialog and its editors over the test project's lookup: the
// field list, the editor each kind gets and where, what OK builds or refuses
// (with the user's texts), read-only view mode and switching fields.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_fields_test_fixture.h"
#include "client/issues/filter_editors.h"
#include "client/issues/filter_restriction_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "common/req_buffer.h"
#include "model/filters/defect_filter.h"
#include "model/lookup/nb_lookup.h"

namespace nb_filter_restriction_dlg_test {

using Dlg = CDefectFilterRestrictionDlg;
using nb_defect_fields_test::NBDefectFieldsDocument;

constexpr const char* kInvalid = "The restriction data is invalid.";
constexpr const char* kNoItem = "At least one item must be selected in the check list.";

class FilterRestrictionDlgTest : public ::testing::Test {
protected:
    // The first offered field whose restriction kind is the one asked for.
    int32_t FieldOfKind(int16_t kind) {
        Dlg dialog(m_doc.Doc(), nullptr, false, nullptr);
        const QComboBox* fields = Fields(dialog);
        for (int32_t i = 0; i < fields->count(); ++i) {
            const int32_t key = fields->itemData(i).toInt();
            if (NBDefectRestrictionKindForField(key, &m_doc.Lookup()) == kind) {
                return key;
            }
        }
        ADD_FAILURE() << "no field of kind " << kind;
        return -1;
    }

    static CNBDropdownDataMenu* Fields(const QWidget& dialog) {
        return qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, Dlg::kIdField));
    }
    // A dialog adding a restriction on the field.
    std::unique_ptr<Dlg> AddOn(int32_t field) {
        auto dialog = std::make_unique<Dlg>(m_doc.Doc(), nullptr, false, nullptr);
        EXPECT_TRUE(Fields(*dialog)->SelectId(field));
        return dialog;
    }
    static void Type(QWidget& dialog, int32_t id, const char* text) {
        auto* edit = qobject_cast<CNBEdit*>(NBFindControl(&dialog, id));
        ASSERT_NE(edit, nullptr) << id;
        edit->SetText(CNBString(text));
    }
    static void Click(QWidget& dialog, int32_t id) {
        auto* button = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // OK, then what the dialog holds (null while it stays open) and the boxes.
    const CFieldRestriction* Ok(Dlg& dialog) {
        m_boxes.Clear();
        dialog.OnOK();
        return dialog.result() == QDialog::Accepted ? dialog.GetRestriction() : nullptr;
    }
    static std::string Bytes(const CRestriction& restriction) {
        CNBReqBuffer buffer;
        EXPECT_TRUE(restriction.WriteMembersToReqBuffer(buffer));
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    }

    NBDefectFieldsDocument m_doc;
    CNBMessageBoxRecorder m_boxes;
};

TEST_F(FilterRestrictionDlgTest, WholeNumberRangesAndTheirMends) {
    const int32_t field = FieldOfKind(kRestrictionIntRange);
    struct Case {
        const char* from;
        const char* to;
        bool ok;
        int32_t minimum, maximum;
    };
    const Case cases[] = {
        {"5", "", true, 5, -1},
        {"", "", false, 0, 0},
        {"9", "3", false, 0, 0},
        {"4", "4", true, 4, 4},
        {"2147483647", "", true, 2147483647, -1},
        {"2147483648", "", false, 0, 0},  // would wrap
        {"abc", "", false, 0, 0},         // would read as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        auto dialog = AddOn(field);
        Type(*dialog, CFilterIntRangeView::kIdFrom, c.from);
        Type(*dialog, CFilterIntRangeView::kIdTo, c.to);
        const auto* built = dynamic_cast<const CIntRangeRestriction*>(Ok(*dialog));
        ASSERT_EQ(built != nullptr, c.ok);
        if (c.ok) {
            EXPECT_EQ(built->GetMinimum(), c.minimum);
            EXPECT_EQ(built->GetMaximum(), c.maximum);
            EXPECT_EQ(built->GetFieldKey(), field);
            EXPECT_TRUE(m_boxes.Texts().empty());
        } else {
            EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kInvalid});
            EXPECT_EQ(dialog->GetRestriction(), nullptr);
        }
    }
}

TEST_F(FilterRestrictionDlgTest, NoEditorKeepsTheDialogOpen) {
    // Hours (90) is of the dated-entries kind: no editor, and OK builds nothing.
    CDefectIntRangeRestriction hours;
    hours.SetFieldKey(90);
    Dlg dialog(m_doc.Doc(), &hours, false, nullptr);
    EXPECT_EQ(dialog.GetEditor(), nullptr);
    EXPECT_EQ(Ok(dialog), nullptr);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

}  // namespace nb_filter_restriction_dlg_test
