/*
 * Loads one bitmap and three icons by numeric id and pins down their pixel sizes, so a missing or
 * resized picture fails here.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QPixmap>

#include "client/widgets/resources.h"

namespace nb_pictures_test {

TEST(ShellPicturesTest, TheBannerAndTheIconsAreFoundByTheirIds) {
    const QPixmap banner = NBLoadBitmap(103);
    ASSERT_FALSE(banner.isNull());
    EXPECT_EQ(banner.size(), QSize(300, 60));
    const QIcon lock = NBLoadIcon(166);
    ASSERT_FALSE(lock.isNull());
    // Comparing the whole list also fails when the icon gains a second size, not only when this
    // one is gone.
    EXPECT_EQ(lock.availableSizes(), QList<QSize>{QSize(32, 32)});
    EXPECT_TRUE(lock.pixmap(32, 32).hasAlphaChannel());
    const QIcon save = NBLoadIcon(200);
    ASSERT_FALSE(save.isNull());
    EXPECT_EQ(save.availableSizes(), QList<QSize>{QSize(16, 16)});
    const QIcon report = NBLoadIcon(406);
    ASSERT_FALSE(report.isNull());
    EXPECT_EQ(report.availableSizes(), QList<QSize>{QSize(16, 16)});
}

}  // namespace nb_pictures_test
