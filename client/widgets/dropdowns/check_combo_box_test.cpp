// The check-box tree: tick propagation and summaries of its nodes, and the
// combo that drops it down.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "client/widgets/dropdowns/check_combo_box.h"
#include "common/test_support.h"

namespace {

struct NodeSpec {
    const char* text;
    int32_t data;
    int32_t level;
};

// root, G1 (a, b), G2 (c), d with children e, f.
const NodeSpec kCheckTree[] = {
    {"root", -1, 0}, {"G1", -1, 1}, {"a", 1, 2}, {"b", 2, 2}, {"G2", -1, 1},
    {"c", 3, 2},     {"d", 4, 1},   {"e", 5, 2}, {"f", 6, 3},
};

// Specs have to come in tree order, parents first, since a node's place follows from its level and
// the nodes before it. With a count of 0 the loop never reads specs, so the data() of an empty
// vector may be passed.
void FillTree(CCheckTreeData& nodes, const NodeSpec* specs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        nodes.Add(specs[i].text, specs[i].data, specs[i].level);
    }
}

// The raw ticks of every node, group headings included.
std::string Ticks(const CCheckTreeData& nodes) {
    std::string ticks;
    for (int32_t i = 0; i < nodes.GetCount(); ++i) {
        // One digit per node in index order, taken from m_nChecked because IsChecked would report
        // headings as clear. "011100000" means nodes 1 to 3 are ticked: G1, a and b.
        ticks += nodes.GetAt(i).m_nChecked ? '1' : '0';
    }
    return ticks;
}

TEST(CheckTreeDataTest, TicksReachTheSubtreeAndParentsFollowTheirChildren) {
    CCheckTreeData nodes;
    FillTree(nodes, kCheckTree, std::size(kCheckTree));
    EXPECT_EQ(nodes.GetDeepestLevel(), 3);
    // The steps run on one tree without a reset, so each expected string includes what the earlier
    // steps left. In {6, true}, f is the sole child of e and e of d, so both get ticked on the way
    // up; G1 and G2 were ticked before, which completes the root.
    struct Step {
        int32_t data;  // -1: the group G1 itself (node 1)
        bool checked;
        const char* ticks;
    } steps[] = {
        {-1, true, "011100000"},  // the group ticks both children, not the root
        {3, true, "011111000"},   // G2's only child ticks G2
        {6, true, "111111111"},   // f ticks e, then d, then the root
        {1, false, "000111111"},  // a cleared: G1 and the root clear, b stays
        {5, false, "000111000"},  // e clears its subtree and d
    };
    for (const auto& [data, checked, ticks] : steps) {
        // Headings share the data -1 and SetCheckedByData stops at the first match, which would be
        // the root. G1 is therefore reached by index, and its own tick is written first, because
        // SetNodeChanged copies that tick down before it recounts the parents.
        if (data == -1) {
            nodes.GetAt(1).m_nChecked = checked;
            nodes.SetNodeChanged(1);
        } else {
            nodes.SetCheckedByData(data, checked);
        }
        EXPECT_EQ(Ticks(nodes), ticks) << data;
    }
    // Group headings never count as checked.
    nodes.GetAt(0).m_nChecked = 1;
    // The root's tick spreads to all nine nodes, so the headings hold raw ticks here and the false
    // results come from m_nCheckable being 0. Index 99 is outside the list and gives false without
    // being read.
    nodes.SetNodeChanged(0);
    EXPECT_FALSE(nodes.IsChecked(0));
    EXPECT_FALSE(nodes.IsChecked(1));
    EXPECT_TRUE(nodes.IsChecked(2));
    EXPECT_FALSE(nodes.IsChecked(99));

    // Unknown data changes nothing.
    const std::string before = Ticks(nodes);
    // Everything is ticked at this point, so a wrong match would show up as cleared digits.
    nodes.SetCheckedByData(77, false);
    EXPECT_EQ(Ticks(nodes), before);
}

TEST(CheckTreeDataTest, Summaries) {
    // The ticked values are applied in the order listed, but the text follows node order: {3, 1}
    // gives "(a; c)". In the {1, 2} case G and the root become ticked as well, yet they add no
    // text because their data is -1.
    struct Case {
        std::vector<NodeSpec> nodes;
        std::vector<int32_t> ticked;
        const char* expected;
    } cases[] = {
        {{}, {}, ""},
        {{{"root", -1, 0}, {"only", 7, 1}}, {}, ""},
        // Root and one item with the root ticked: the item alone.
        {{{"root", -1, 0}, {"only", 7, 1}}, {7}, "only"},
        {{{"root", -1, 0}, {"G", -1, 1}, {"a", 1, 2}, {"b", 2, 2}}, {1}, "a"},
        {{{"root", -1, 0}, {"G", -1, 1}, {"a", 1, 2}, {"b", 2, 2}}, {1, 2}, "(a; b)"},
        {{{"root", -1, 0}, {"a", 1, 1}, {"b", 2, 1}, {"c", 3, 1}}, {3, 1}, "(a; c)"},
    };
    for (const auto& [specs, ticked, expected] : cases) {
        CCheckTreeData nodes;
        FillTree(nodes, specs.data(), specs.size());
        for (int32_t data : ticked) {
            // Parents are recounted on every call. That is how {7} ticks the root through its sole
            // child and so reaches the two-node shortcut in GetSummary.
            nodes.SetCheckedByData(data, true);
        }
        EXPECT_EQ(nodes.GetSummary(), expected);
    }
}

TEST(CheckTreeDataTest, ADataListGivesWhatOneCallPerValueGives) {
    // {4, 1, 2, 3} ticks the whole tree, so clearing 6 must take e, d and the root with it. {5,
    // 99, 1} has an unknown value in the middle, after which the pass must go on, and {1, 1, 2}
    // repeats a value.
    struct Case {
        std::vector<int32_t> before;
        std::vector<int32_t> data;
        bool checked;
    } cases[] = {
        {{}, {1, 3}, true},
        {{}, {4, 6}, true},
        {{}, {4}, true},
        {{4, 1, 2, 3}, {6}, false},
        {{}, {5, 99, 1}, true},
        {{}, {}, true},
        {{1, 2, 3, 4}, {4, 5}, false},
        {{}, {1, 1, 2}, true},
    };
    for (const auto& [before, data, checked] : cases) {
        CCheckTreeData batch;
        CCheckTreeData oneByOne;
        // Both trees get the same starting ticks through single calls, so a later difference can
        // come from the list call alone.
        FillTree(batch, kCheckTree, std::size(kCheckTree));
        FillTree(oneByOne, kCheckTree, std::size(kCheckTree));
        for (int32_t value : before) {
            batch.SetCheckedByData(value, true);
            oneByOne.SetCheckedByData(value, true);
        }
        auto list = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t value : data) {
            list->AppendItem(static_cast<uint32_t>(value));
            oneByOne.SetCheckedByData(value, checked);
        }
        batch.SetCheckedByDataList(*list, checked);
        // The failure message names the first value of the case; the check for empty keeps data[0]
        // from being read when there is none.
        EXPECT_EQ(Ticks(batch), Ticks(oneByOne)) << (data.empty() ? 0 : data[0]);
    }
}

// Node indexes in these tests: 0 is the root "<All>", 1 Developers, 2 Ada, 3 Bob, 4 Testers, 5 Cy.
// They differ from the data values: Ada is node 2 with data 1, and Cy is node 5 with data 3.
class CheckComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.resize(400, 300);
        // The dialog is the parent, so it owns the combo and deletes it.
        combo = new CCheckComboBox(&dialog);
        combo->setGeometry(10, 10, 150, 24);
        combo->SetRootText("<All>");
        combo->SetEmptyText("<nothing>");
        combo->AddItem("Developers", -1, 1);
        combo->AddItem("Ada", 1, 2);
        combo->AddItem("Bob", 2, 2);
        combo->AddItem("Testers", -1, 1);
        combo->AddItem("Cy", 3, 2);
        dialog.show();
    }
    // The open drop-down is state of the whole program and several tests end with one open. It is
    // closed here while the dialog and the combo still exist.
    void TearDown() override { CCheckComboBox::CloseOpenDropDown(); }

    // sendEvent delivers at once, so the outcome can be checked on the next line. The point is
    // relative to the target and may lie outside it.
    void Press(QWidget* target, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &event);
    }
    // Needs an earlier opening in the same test, since GetDropDown returns null until then.
    CCheckTreeModel* Model() { return combo->GetDropDown()->GetTreeModel(); }

    QWidget dialog;
    CCheckComboBox* combo = nullptr;
};

TEST_F(CheckComboTest, NodesAndTheButtonText) {
    EXPECT_EQ(combo->GetItemCount(), 6);  // the root came first
    EXPECT_EQ(combo->GetItemData(0), -1);
    EXPECT_EQ(combo->GetItemData(2), 1);
    // Index 9 is past the six nodes and gives -1, the same value a heading has.
    EXPECT_EQ(combo->GetItemData(9), -1);
    EXPECT_EQ(combo->GetWindowText(), "<nothing>");

    combo->SetItemCheck(1, true);
    EXPECT_EQ(combo->GetWindowText(), "Ada");
    EXPECT_EQ(combo->text(), QStringLiteral("Ada"));
    // SetItemCheck takes a data value but IsItemChecked takes a node index: data 1 is Ada at node
    // 2, while node 1 is the heading Developers.
    EXPECT_TRUE(combo->IsItemChecked(2));
    EXPECT_FALSE(combo->IsItemChecked(1));
    // The list adds to the tick Ada already has. All headings are now ticked through their
    // children, but the text still names just the three users.
    combo->SetItemChecks(*NBIdArray({2, 3}), true);
    EXPECT_EQ(combo->GetWindowText(), "(Ada; Bob; Cy)");
    EXPECT_TRUE(combo->IsTipActive());
}

TEST_F(CheckComboTest, TheTipCutsALongSummaryButTheButtonKeepsItWhole) {
    struct Case {
        // The limit is 1000 characters including the dots: 1000 passes whole, while 1001 is cut to
        // 997 characters plus "...".
        int length;
        int tipLength;
    } cases[] = {{1000, 1000}, {1001, 1000}, {1200, 1000}, {20, 20}};
    for (const auto& [length, tipLength] : cases) {
        CCheckComboBox long_combo;
        const std::string text(static_cast<size_t>(length), 'x');
        long_combo.AddItem(text.c_str(), 1, 1);
        // With the root this makes three nodes, so the text comes from the joining loop and not
        // from the two-node shortcut. Left unticked, it also keeps brackets out of the text, so
        // the lengths match exactly.
        long_combo.AddItem("other", 2, 1);
        long_combo.SetItemCheck(1, true);
        EXPECT_EQ(long_combo.GetWindowText().GetLength(), length);
        EXPECT_EQ(long_combo.GetTipText().GetLength(), tipLength) << length;
        if (length > 1000) {
            EXPECT_EQ(std::string(long_combo.GetTipText().GetText()),
                      std::string(997, 'x') + "...");
        }
    }
}

TEST_F(CheckComboTest, OpeningSelectsTheFirstTickAndExpandsItsParents) {
    combo->SetItemCheck(3, true);
    combo->ToggleDropDown();
    ASSERT_TRUE(combo->IsDropDownVisible());
    EXPECT_EQ(CCheckComboBox::GetOpenCombo(), combo);
    CCheckTreeCtrl* tree = combo->GetDropDown();
    EXPECT_EQ(tree->height(), CCheckComboBox::kDropHeight);
    EXPECT_EQ(tree->width(), 250);
    // The button is 24 high, so the drop-down hangs directly from its lower left corner.
    EXPECT_EQ(tree->pos(), combo->mapToGlobal(QPoint(0, 24)));
    // Cy is the sole child of Testers, so node 4 carries a tick too and comes earlier. The current
    // row is still node 5: headings are passed over in the search for the first tick.
    EXPECT_EQ(Model()->NodeOf(tree->currentIndex()), 5);
    EXPECT_TRUE(tree->isExpanded(Model()->IndexOfNode(0)));
    EXPECT_TRUE(tree->isExpanded(Model()->IndexOfNode(4)));
    EXPECT_FALSE(tree->isExpanded(Model()->IndexOfNode(1)));
    EXPECT_EQ(tree->model()->data(tree->model()->index(0, 0)).toString(), QStringLiteral("<All>"));
    // The tip is off while the drop-down is open and comes back once it closes.
    EXPECT_FALSE(combo->IsTipActive());

    // Clicking the button again closes it.
    combo->ToggleDropDown();
    EXPECT_FALSE(combo->IsDropDownVisible());
    EXPECT_EQ(CCheckComboBox::GetOpenCombo(), nullptr);
    EXPECT_TRUE(combo->IsTipActive());
}

TEST_F(CheckComboTest, ExpandFirstOpensTheFirstNodeWhenNothingIsTicked) {
    combo->SetExpandFirst(true);
    combo->ToggleDropDown();
    // The first node here is Developers at index 1, the first one below the root. With no tick to
    // go to, the current row stays on the root.
    EXPECT_TRUE(combo->GetDropDown()->isExpanded(Model()->IndexOfNode(1)));
    EXPECT_FALSE(combo->GetDropDown()->isExpanded(Model()->IndexOfNode(3)));
    EXPECT_EQ(Model()->NodeOf(combo->GetDropDown()->currentIndex()), 0);
}

TEST_F(CheckComboTest, ATickInTheTreeReachesTheNodesAndTheButton) {
    combo->ToggleDropDown();
    QAbstractItemModel* model = combo->GetDropDown()->model();
    // The group heading: both of its users.
    model->setData(Model()->IndexOfNode(1), Qt::Checked, Qt::CheckStateRole);
    // The tick set through the model spreads to nodes 2 and 3, and the button's text follows
    // without a call to UpdateText.
    EXPECT_EQ(combo->GetWindowText(), "(Ada; Bob)");
    EXPECT_EQ(model->data(Model()->IndexOfNode(3), Qt::CheckStateRole).toInt(), Qt::Checked);
    model->setData(Model()->IndexOfNode(5), Qt::Checked, Qt::CheckStateRole);
    // Cy completes Testers, and Developers was complete already, so the root gets its tick.
    EXPECT_EQ(model->data(Model()->IndexOfNode(0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // One child cleared clears its group and the root.
    model->setData(Model()->IndexOfNode(2), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(model->data(Model()->IndexOfNode(1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model->data(Model()->IndexOfNode(0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(combo->GetWindowText(), "(Bob; Cy)");
}

TEST_F(CheckComboTest, ImagesShowGroupsOpenOrClosedAndItems) {
    QList<QPixmap> images;
    // Each image has a single colour, so one pixel tells which place in the list was used: red is
    // 0, green 1 and blue 2.
    for (QColor colour : {Qt::red, Qt::green, Qt::blue}) {
        QPixmap image(18, 16);
        image.fill(colour);
        images.append(image);
    }
    EXPECT_EQ(combo->GetImageList(), nullptr);
    combo->SetImageList(images);
    ASSERT_NE(combo->GetImageList(), nullptr);
    combo->ToggleDropDown();
    auto colourOf = [this](int32_t node) {
        const QVariant image = Model()->data(Model()->IndexOfNode(node), Qt::DecorationRole);
        return image.value<QPixmap>().toImage().pixelColor(0, 0);
    };
    // Opening expands the root, which gives it the open image. Developers is still collapsed, and
    // Ada is a checkable node.
    EXPECT_EQ(colourOf(0), QColor(Qt::red));
    EXPECT_EQ(colourOf(1), QColor(Qt::green));
    EXPECT_EQ(colourOf(2), QColor(Qt::blue));
    // The expansion is made in the view, while the image comes from the model, so the model has to
    // learn of it.
    combo->GetDropDown()->expand(Model()->IndexOfNode(1));
    EXPECT_EQ(colourOf(1), QColor(Qt::red));
}

TEST_F(CheckComboTest, OneDropDownIsOpenInTheProgram) {
    auto* second = new CCheckComboBox(&dialog);
    second->setGeometry(10, 50, 150, 24);
    second->AddItem("x", 1, 1);
    combo->ToggleDropDown();
    second->ToggleDropDown();
    EXPECT_FALSE(combo->IsDropDownVisible());
    EXPECT_TRUE(second->IsDropDownVisible());
    EXPECT_EQ(CCheckComboBox::GetOpenCombo(), second);
    // The drop-down of this combo is still open, so the program-wide pointer must be reset on
    // destruction or it would dangle. Qt takes a deleted child off its parent, so the dialog does
    // not delete it again.
    delete second;
    EXPECT_EQ(CCheckComboBox::GetOpenCombo(), nullptr);
}

TEST_F(CheckComboTest, ClosesOnOutsideClicksMovesAndFocusLoss) {
    combo->ToggleDropDown();
    CCheckTreeCtrl* tree = combo->GetDropDown();
    // A click elsewhere closes and reaches that place.
    Press(tree, QPoint(-200, -200));
    EXPECT_FALSE(combo->IsDropDownVisible());
    EXPECT_FALSE(tree->testAttribute(Qt::WA_NoMouseReplay));

    // A click on the combo's own button closes it and is not replayed there.
    combo->ToggleDropDown();
    // Replayed, this press would reach the button and toggle the drop-down open again, so the
    // attribute has to be set.
    Press(tree, tree->mapFromGlobal(combo->mapToGlobal(QPoint(20, 10))));
    EXPECT_FALSE(combo->IsDropDownVisible());
    EXPECT_TRUE(tree->testAttribute(Qt::WA_NoMouseReplay));

    // Toggling opens here because the step before left the drop-down closed; each step of this
    // test relies on that.
    combo->ToggleDropDown();
    dialog.move(dialog.pos() + QPoint(30, 0));
    EXPECT_FALSE(combo->IsDropDownVisible());

    combo->ToggleDropDown();
    // Opening a popup can itself take the focus away with this reason. Closing on it would shut
    // the drop-down as soon as it appeared.
    QFocusEvent toPopup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(combo, &toPopup);
    EXPECT_TRUE(combo->IsDropDownVisible());
    QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(combo, &away);
    EXPECT_FALSE(combo->IsDropDownVisible());
}

TEST_F(CheckComboTest, MouseAndKeysOnTheButton) {
    // The press alone toggles the drop-down; no release is sent.
    Press(combo, QPoint(20, 10));
    EXPECT_TRUE(combo->IsDropDownVisible());
    Press(combo, QPoint(20, 10));
    EXPECT_FALSE(combo->IsDropDownVisible());

    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {{Qt::Key_F4, Qt::NoModifier, true},
                 {Qt::Key_Down, Qt::AltModifier, true},
                 {Qt::Key_Up, Qt::AltModifier, true},
                 {Qt::Key_Space, Qt::NoModifier, false},
                 {Qt::Key_Down, Qt::NoModifier, false}};
    for (const auto& [key, modifiers, opens] : cases) {
        Key(combo, key, modifiers);
        EXPECT_EQ(combo->IsDropDownVisible(), opens) << key;
        // Each case has to start closed, or a key that toggles would close the drop-down left by
        // the case before.
        CCheckComboBox::CloseOpenDropDown();
    }
    // Escape in the tree closes it.
    combo->ToggleDropDown();
    Key(combo->GetDropDown(), Qt::Key_Escape);
    EXPECT_FALSE(combo->IsDropDownVisible());

    // Nothing opens while the control is disabled.
    combo->EnableControl(false);
    combo->ToggleDropDown();
    EXPECT_FALSE(combo->IsDropDownVisible());
}

TEST_F(CheckComboTest, EnableControlGreysTheButtonText) {
    QPalette palette = combo->palette();
    // All three text roles get the same colours, so the result does not depend on which of them
    // the painting uses.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
        palette.setColor(role, QColor(200, 0, 0));
        // Setting a role without a group writes it for every group, so the disabled colour has to
        // come second or red would replace it.
        palette.setColor(QPalette::Disabled, role, QColor(0, 0, 200));
    }
    combo->setPalette(palette);
    combo->SetItemCheck(1, true);
    auto textPixels = [this](bool wantRed) {
        const QImage shot = combo->grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                const int strong = wantRed ? c.red() : c.blue();
                const int weak = wantRed ? c.blue() : c.red();
                // The pixel must be clearly of one colour: (200, 0, 0) counts as red, while a grey
                // such as (128, 128, 128) counts for neither because its other channels are not
                // below 90.
                count += strong > 120 && weak < 90 && c.green() < 90 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(textPixels(true), 0);
    EXPECT_EQ(textPixels(false), 0);
    combo->EnableControl(false);
    EXPECT_EQ(textPixels(true), 0);
    EXPECT_GT(textPixels(false), 0);
}

TEST_F(CheckComboTest, TheTipIsPlainTextAtMost350Wide) {
    // Level 2 after Cy puts the node under Testers. As the single ticked entry it gets no
    // brackets, so the tip's text begins with the name itself.
    combo->AddItem("<b>bold</b> and a name long enough to wrap over several lines of the tip", 9,
                   2);
    combo->SetItemCheck(9, true);
    // The help event is sent directly, so the test need not hover and wait for the tip.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), combo->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(combo, &help);
    auto* tip = combo->findChild<QLabel*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    // As plain text the tags in a name are shown as typed and not taken as formatting.
    EXPECT_EQ(tip->textFormat(), Qt::PlainText);
    EXPECT_LE(tip->width(), CCheckComboBox::kTipMaxWidth);
    EXPECT_TRUE(tip->text().startsWith(QStringLiteral("<b>bold")));
}

}  // namespace
