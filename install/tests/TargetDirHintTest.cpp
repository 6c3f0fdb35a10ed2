/*
 * Checks the text install::targetDirHint gives for a typed path, against a real temporary
 * directory tree. Each table row supplies a path and the expected first line; the fixture builds
 * the folders and swaps "@" for the tree's root on both sides, so rows can name host paths not
 * known until run time.
 */
#include "dosfs/DosFileSystem.h"
#include "dosfs/tests/TempTree.h"
#include "install/logic/TargetDirHint.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct HintCase
{
    const char *text;
    const char *firstLine; // "@" stands for the tree's root; empty: only the line about the drives
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HintCase; failures then show the typed text, with "@" unexpanded.
void PrintTo(const HintCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class TargetDirHint : public ::testing::TestWithParam<HintCase>
{
protected:
    TargetDirHint()
    {
        // Mixed case matters: the row typing c:\MUSIC expects the on-disk spelling Music, while
        // Ledgra, which is never created, keeps its typed spelling.
        tree.directory("home/Music");
        tree.directory("dist");
    }

    QString expand(const char *text) const
    {
        return QString::fromUtf8(text).replace(u'@', QString::fromStdString(tree.root().string()));
    }

    dosfs::testing::TempTree tree;
};

// The folder the typed path stands for, from the installer's own directory (dist); existing
// folders in their own spelling.
TEST_P(TargetDirHint, NamesTheHostFolderAndTheDrives)
{
    const HintCase &c = GetParam();
    const dosfs::DosFileSystem fileSystem(tree.root() / "home", tree.root() / "dist");
    const QString drives = expand("Drive C: is your home folder, @/home; drive Z: is the whole file system, /.");
    // The line about the drives is expected for every row; an empty firstLine drops the line break
    // too, as for the empty path.
    const QString expected = *c.firstLine ? expand(c.firstLine) + u'\n' + drives : drives;
    EXPECT_EQ(install::targetDirHint(fileSystem, expand(c.text)).toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, TargetDirHint,
    ::testing::Values(HintCase{"C:\\Ledgra", "C:\\Ledgra is the folder @/home/Ledgra."},
                      HintCase{"c:\\MUSIC\\Ledgra", "c:\\MUSIC\\Ledgra is the folder @/home/Music/Ledgra."},
                      HintCase{"C:\\", "C:\\ is the folder @/home."},
                      HintCase{"..\\Ledgra", "..\\Ledgra is the folder @/Ledgra."},
                      HintCase{"Z:\\opt\\Ledgra", "Z:\\opt\\Ledgra is the folder /opt/Ledgra."},
                      HintCase{"D:\\Ledgra", "D:\\Ledgra is no folder on this computer."},
                      HintCase{"C:\\Led|gra", "C:\\Led|gra is no folder on this computer."},
                      HintCase{"@/home/Ledgra", "Type @/home/Ledgra as C:\\Ledgra."},
                      HintCase{"@/home/", "Type @/home/ as C:\\."},
                      HintCase{"/opt/Ledgra", "Type /opt/Ledgra as Z:\\opt\\Ledgra."},
                      HintCase{"", ""}));

} // namespace
