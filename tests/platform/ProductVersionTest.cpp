/*
 * Checks the product name and that the version has three dot-separated parts.
 */
#include "platform/ProductVersion.h"

#include <gtest/gtest.h>

TEST(ProductVersion, ComesFromTheBuild)
{
    EXPECT_EQ(platform::ProductName(), QStringLiteral("Orvek DICOM Viewer"));
    EXPECT_EQ(platform::ProductVersion().count(QLatin1Char('.')), 2);
}
