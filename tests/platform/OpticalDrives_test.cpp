/*
 * Checks that opticalDrives turns only the srN entries of a folder into /dev paths in numeric
 * order, and gives nothing for a missing folder or one without such entries.
 */
#include "platform/OpticalDrives.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(OpticalDrives, ListsTheSrDevicesInDriveOrder)
{
    QTemporaryDir root;
    for (const char *name : {"sr10", "loop0", "sr1", "vda", "sr0", "srx", "sda"})
        QDir(root.path()).mkdir(QString::fromLatin1(name));
    // The order is numeric, so sr10 comes after sr1. srx, loop0, vda and sda are left out.
    EXPECT_EQ(opticalDrives(root.path()), (QStringList{"/dev/sr0", "/dev/sr1", "/dev/sr10"}));
}

TEST(OpticalDrives, NoFolderGivesNoDrives)
{
    QTemporaryDir root;
    EXPECT_TRUE(opticalDrives(root.path() + "/missing").isEmpty());
    QDir(root.path()).mkdir("sda");
    EXPECT_TRUE(opticalDrives(root.path()).isEmpty());
}
