/*
 * Tests scanSerialPorts against a fake sysfs class tree built in a temporary directory, where each
 * tty gets a directory, optionally a device subdirectory and a type file. A port is listed only
 * with a device subdirectory and without type 0. The list is ordered by serialPortNameLess, which
 * compares the letter prefix as text and the trailing number as a number.
 */
#include "platform/SerialPortScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct FakeTty {
    const char* name;
    bool device;      // backed by a real device
    const char* type; // sysfs UART type, or nullptr when the file is missing
};

} // namespace

TEST(SerialPortScanTest, ListsRealPortsSortedByNameAndNumber) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const FakeTty ttys[] = {
        {"console", false, nullptr}, {"tty0", false, nullptr},   {"ttyS0", true, "4"},
        {"ttyS1", true, "0"},        {"ttyS10", true, "4"},      {"ttyS2", true, nullptr},
        {"ttyUSB0", true, nullptr},  {"ttyACM1", true, nullptr}, {"ttyS3", true, "0"},
    };
    QDir dir(root.path());
    for (const auto& t : ttys) {
        ASSERT_TRUE(dir.mkpath(QStringLiteral("class/%1").arg(t.name)));
        if (t.device) {
            ASSERT_TRUE(dir.mkpath(QStringLiteral("class/%1/device").arg(t.name)));
        }
        if (t.type) {
            QFile f(dir.filePath(QStringLiteral("class/%1/type").arg(t.name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Each value ends in a newline, and ttyS0 with 4 is still kept while ttyS1 with 0 is
            // dropped.
            f.write(QByteArray(t.type) + "\n");
        }
    }
    // The dev directory is never created, so each path is built from the name without checking for
    // a node there.
    const auto ports =
        scanSerialPorts(dir.filePath(QStringLiteral("class")), dir.filePath(QStringLiteral("dev")));
    QStringList names, paths;
    for (const auto& p : ports) {
        names << p.name;
        paths << p.path;
    }
    // ttyS1 and ttyS3 are 8250 nodes without a UART; ttyS2 cannot say, so it stays.
    EXPECT_EQ(names, (QStringList{"ttyACM1", "ttyS0", "ttyS2", "ttyS10", "ttyUSB0"}));
    EXPECT_EQ(paths.value(3), dir.filePath(QStringLiteral("dev/ttyS10")));
}

TEST(SerialPortScanTest, NameOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"ttyS2", "ttyS10", true},  {"ttyS10", "ttyS2", false},  {"ttyACM0", "ttyS0", true},
        {"ttyS0", "ttyUSB0", true}, {"ttyUSB", "ttyUSB0", true}, {"ttyS1", "ttyS1", false},
    };
    // Equal names must compare not less, and ttyUSB sorts before ttyUSB0, so a name with no number
    // comes first.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(serialPortNameLess(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.less);
    }
}

TEST(SerialPortScanTest, MissingClassDirectoryGivesNoPorts) {
    EXPECT_TRUE(
        scanSerialPorts(QStringLiteral("/nonexistent/zx417/tty"), QStringLiteral("/dev")).empty());
}
