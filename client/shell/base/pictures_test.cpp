#include <gtest/gtest.h>

#include <QIcon>
#include <QPixmap>

#include "client/widgets/resources.h"

namespace nb_pictures_test {

TEST(ShellPicturesTest, TheBannerAndTheLockIconAreFoundByTheirIds) {
    const QPixmap banner = NBLoadBitmap(103);
    ASSERT_FALSE(banner.isNull());
    EXPECT_EQ(banner.size(), QSize(300, 60));
    const QIcon lock = NBLoadIcon(166);
    ASSERT_FALSE(lock.isNull());
    EXPECT_EQ(lock.availableSizes(), QList<QSize>{QSize(32, 32)});
    EXPECT_TRUE(lock.pixmap(32, 32).hasAlphaChannel());
}

}  // namespace nb_pictures_test
