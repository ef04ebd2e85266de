#include "client/shell/base/template_registry.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"

namespace {

void BuildOneEdit(QWidget& parent) {
    auto* edit = new QLineEdit(&parent);
    NBSetControlId(edit, 1018);
}

}  // namespace

class TemplateRegistryTest : public ::testing::Test {
protected:
    void TearDown() override { NBClearTemplates(); }
};

TEST_F(TemplateRegistryTest, IdsAndNamesFindWhatWasRegisteredAndNothingElse) {
    NBRegisterTemplate(160, {"Reported by", QSize(200, 90), BuildOneEdit});
    NBRegisterTemplate("ItemView", {"Item", QSize(100, 50), BuildOneEdit});
    ASSERT_NE(NBFindTemplate(160), nullptr);
    EXPECT_STREQ(NBFindTemplate(160)->caption, "Reported by");
    ASSERT_NE(NBFindTemplate("ItemView"), nullptr);
    EXPECT_EQ(NBFindTemplate(161), nullptr);
    EXPECT_EQ(NBFindTemplate("itemview"), nullptr);
    EXPECT_EQ(NBFindTemplate(static_cast<const char*>(nullptr)), nullptr);

    NBRegisterTemplate(160, {"Second", QSize(10, 10), BuildOneEdit});
    EXPECT_STREQ(NBFindTemplate(160)->caption, "Second");
}

TEST_F(TemplateRegistryTest, BuildingMakesTheControlsAndTheSizeInDialogUnits) {
    const CNBTemplate tmpl{"Page", QSize(200, 90), BuildOneEdit};
    QWidget widget;
    ASSERT_TRUE(NBBuildTemplate(tmpl, widget));
    EXPECT_NE(NBFindControl(&widget, 1018), nullptr);
    const CNBDialogUnits units(widget.font());
    EXPECT_EQ(widget.size(), QSize(units.ToPixelsX(200), units.ToPixelsY(90)));

    QWidget empty;
    EXPECT_FALSE(NBBuildTemplate(CNBTemplate{"No builder", QSize(10, 10), {}}, empty));
}
