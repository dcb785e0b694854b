/*
 * Checks how a platform name and the text of an lsb-release file select font families and sizes,
 * and that the shipped font files are found and load. The selection is tested as a function of its
 * two inputs, so the rows for each platform run on any machine. A separate test ties the library's
 * constants to the platform the test really runs on. File reading and folder listing work on
 * temporary directories, which are removed when the test function ends.
 */
#include "varnel/gui/letterform_setup.h"
#include "varnel/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace varnel;

namespace {

// The families expected at the end of the sans-serif list on each platform. Order matters, because
// the lists are compared element by element.
const QStringList kBaseSans {"Sans Serif",
                             "DejaVu Sans",
                             "Bitstream Vera Sans",
                             "Bitstream Charter",
                             "Lucida Grande",
                             "MS Shell Dlg 2",
                             "Calibri",
                             "Verdana",
                             "Geneva",
                             "Lucid",
                             "Arial",
                             "Helvetica",
                             "Avant Garde",
                             "Times",
                             "sans-serif"};
// The monospace counterpart of kBaseSans. "Monospace" and "monospace" are separate entries, as the
// comparison is case-sensitive.
const QStringList kBaseMono {"Monospace",   "DejaVu Sans Mono",
                             "Consolas",    "Bitstream Vera Sans Mono",
                             "Andale Mono", "Liberation Mono",
                             "Courier New", "Courier",
                             "monospace",   "Fixed",
                             "Terminal"};

// Creates or overwrites a file; it is closed when the function returns, so the data is there for
// the caller to read. A failed QVERIFY here records the failure but returns only from this helper,
// not from the test that called it.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class TestLetterformSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data()
    {
        // Each row holds the two inputs, platform and file text, and then the expected results.
        // hasFile tells a file that could not be read from one that is empty, which a QString
        // column alone would blur.
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QString>("lsbRelease");
        QTest::addColumn<QStringList>("sansPrefix");
        QTest::addColumn<QStringList>("monoPrefix");
        QTest::addColumn<QList<int>>("sizes");

        const QString ubuntu = QStringLiteral("DISTRIB_ID=Ubuntu\nDISTRIB_RELEASE=22.04\n");
        const QStringList macMono {"JetBrains Mono", "Maple Mono CN", "Sarasa Mono SC", "PingFang SC",
                                   "Menlo"};
        const QStringList winMono {"JetBrains Mono", "Maple Mono CN", "Sarasa Mono SC", "Microsoft YaHei UI",
                                   "Consolas"};
        const QStringList ubuMono {"JetBrains Mono", "Maple Mono CN", "Sarasa Mono SC",
                                   "Noto Sans Mono CJK SC", "Ubuntu Mono"};
        // Systems that are not recognised get just this one family ahead of the base list, and no
        // sans-serif prefix.
        const QStringList otherMono {"JetBrains Mono"};

        // The lsb-release text must not matter on macOS and Windows.
        QTest::newRow("darwin") << "darwin" << true << ubuntu << QStringList {"Helvetica", "Arial"} << macMono
                                << QList<int> {11, 11, 11};
        // Consolas ends this prefix and is also third in the base list, so the 16 expected entries
        // hold it at indexes 4 and 7.
        QTest::newRow("win32") << "win32" << true << ubuntu << QStringList {"Microsoft YaHei UI", "Segoe UI"}
                               << winMono << QList<int> {10, 10, 9};
        QTest::newRow("ubuntu") << "linux" << true << ubuntu << QStringList {"Ubuntu", "DejaVu Sans"}
                                << ubuMono << QList<int> {11, 11, 10};
        // The word is found anywhere in the text, not just as the value of DISTRIB_ID.
        QTest::newRow("ubuntu-based, mid-text")
            << "linux" << true << "NAME=\"Mint (Ubuntu based)\"" << QStringList {"Ubuntu", "DejaVu Sans"}
            << ubuMono << QList<int> {11, 11, 10};
        // A platform name that merely begins with "linux" is treated as Linux too.
        QTest::newRow("linux-prefixed name")
            << "linux2" << true << ubuntu << QStringList {"Ubuntu", "DejaVu Sans"} << ubuMono
            << QList<int> {11, 11, 10};
        // The empty text in this row is not used: hasFile is false, so rows() passes std::nullopt.
        QTest::newRow("linux, no file")
            << "linux" << false << QString() << QStringList {} << otherMono << QList<int> {10, 9, 9};
        QTest::newRow("linux, Debian") << "linux" << true << "DISTRIB_ID=Debian\n"
                                       << QStringList {} << otherMono << QList<int> {10, 9, 9};
        // The search is case-sensitive, so this text gives the same result as Debian's.
        QTest::newRow("linux, lower-case ubuntu") << "linux" << true << "DISTRIB_ID=ubuntu\n"
                                                  << QStringList {} << otherMono << QList<int> {10, 9, 9};
        // The file's text counts only on Linux; here it names Ubuntu and the generic setup is
        // still expected.
        QTest::newRow("other platform with Ubuntu text")
            << "freebsd" << true << ubuntu << QStringList {} << otherMono << QList<int> {10, 9, 9};
    }

    void rows()
    {
        QFETCH(QString, platform);
        QFETCH(bool, hasFile);
        QFETCH(QString, lsbRelease);
        QFETCH(QStringList, sansPrefix);
        QFETCH(QStringList, monoPrefix);
        QFETCH(QList<int>, sizes);

        const std::optional<QString> text = hasFile ? std::optional<QString>(lsbRelease) : std::nullopt;
        const LetterformSetup setup = letterformSetupFor(platform, text);
        // Prefix then the whole base list: a family in both stands there twice.
        QCOMPARE(setup.sansSerif, sansPrefix + kBaseSans);
        QCOMPARE(setup.monospace, monoPrefix + kBaseMono);
        // The order is big, medium, small: the win32 row expects 10, 10 and 9.
        QCOMPARE((QList<int> {setup.big, setup.medium, setup.small}), sizes);
    }

    // Both conditions are needed: a Linux platform and a text with the word in it. A missing text
    // and an empty one both give false.
    void isUbuntuNeedsLinuxAndText()
    {
        QVERIFY(is_ubuntu(QStringLiteral("linux"), QStringLiteral("Ubuntu")));
        QVERIFY(!is_ubuntu(QStringLiteral("linux"), std::nullopt));
        QVERIFY(!is_ubuntu(QStringLiteral("darwin"), QStringLiteral("Ubuntu")));
        QVERIFY(!is_ubuntu(QStringLiteral("linux"), QString()));
    }

    void readLsbRelease_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readable");
        QTest::newRow("missing") << "missing" << false;
        // A path that exists but is a directory must give no text, just like a missing one.
        QTest::newRow("directory") << "directory" << false;
        QTest::newRow("file") << "file" << true;
        // Bytes that are not valid UTF-8 must not make the read fail; the readable part of the
        // text has to survive.
        QTest::newRow("file, invalid UTF-8") << "binary" << true;
    }

    void readLsbRelease()
    {
        QFETCH(QString, kind);
        QFETCH(bool, readable);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("lsb-release"));
        // The "missing" kind matches none of these branches, so nothing is created and the path
        // does not exist.
        if (kind == u"directory")
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("lsb-release")));
        else if (kind == u"file")
            writeFile(path, "DISTRIB_ID=Ubuntu\n");
        else if (kind == u"binary")
            writeFile(path, "\xff\xfe DISTRIB_ID=Ubuntu \x80\n");

        const std::optional<QString> text = varnel::readLsbRelease(path);
        QCOMPARE(text.has_value(), readable);
        if (readable) {
            QVERIFY(text->contains(u"DISTRIB_ID=Ubuntu"));
            // The text read goes straight into is_ubuntu(), so the reader's result is shown to
            // work for the decision it feeds.
            QVERIFY(is_ubuntu(QStringLiteral("linux"), text));
        }
    }

    // Works out the expected setup from the running platform instead of fixed values, so the test
    // holds on every system it is run on. The file is read only when the platform name starts with
    // "linux"; elsewhere the setup is computed without a text.
    void constantsFollowTheRunningPlatform()
    {
        const QString platform = platformName();
        const std::optional<QString> text
            = platform.startsWith(u"linux") ? varnel::readLsbRelease() : std::nullopt;
        const LetterformSetup expected = letterformSetupFor(platform, text);
        QCOMPARE(currentLetterformSetup(), expected);
        QCOMPARE(Q_FONT_FAMILIES_SANS_SERIF, expected.sansSerif);
        QCOMPARE(Q_FONT_FAMILIES_MONOSPACE, expected.monospace);
        QCOMPARE(Q_FONT_SIZE_BIG, expected.big);
        QCOMPARE(Q_FONT_SIZE_MEDIUM, expected.medium);
        QCOMPARE(Q_FONT_SIZE_SMALL, expected.small);
        // The overload without arguments must agree with the one that is given the platform and
        // text explicitly.
        QCOMPARE(is_ubuntu(), is_ubuntu(platform, text));
    }

    void fontFilesListsTtfFilesOnly()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An empty folder gives an empty list, and so does a folder that does not exist, at the
        // end of this test.
        QVERIFY(fontFilesIn(dir.path()).isEmpty());

        const QDir folder(dir.path());
        writeFile(folder.filePath("a.ttf"), "x");
        // The suffix is matched without regard to case, so this file is expected in the result.
        writeFile(folder.filePath("B.TTF"), "x");
        writeFile(folder.filePath("c.otf"), "x");
        writeFile(folder.filePath("notes.txt"), "x");
        // A directory whose name ends in .ttf must not be listed, and sub/d.ttf below shows that
        // subfolders are not searched.
        QVERIFY(folder.mkdir("sub.ttf"));
        QVERIFY(folder.mkdir("sub"));
        writeFile(folder.filePath("sub/d.ttf"), "x");

        QStringList files = fontFilesIn(dir.path());
        // Sorting makes the comparison independent of the listing order. Upper case sorts before
        // lower case, so B.TTF comes before a.ttf.
        std::sort(files.begin(), files.end());
        QCOMPARE(files, (QStringList {folder.absoluteFilePath("B.TTF"), folder.absoluteFilePath("a.ttf")}));
        QVERIFY(fontFilesIn(folder.filePath("missing")).isEmpty());
    }

    void shippedFontsLoad()
    {
        const QStringList files = varnelFonts();
        QVERIFY(!files.isEmpty());
        for (const QString &file : files) {
            // The slash makes sure that the file lies inside the folder, not beside it in one
            // whose name merely starts the same way.
            QVERIFY2(file.startsWith(Q_FONT_FILES_PATH + u'/'), qPrintable(file));
            QVERIFY2(file.endsWith(u".ttf", Qt::CaseInsensitive), qPrintable(file));
        }
        const QString regular = Q_FONT_FILES_PATH + QStringLiteral("/JetBrainsMono-Regular.ttf");
        QVERIFY(files.contains(regular));
        // Loading the file proves that it is a usable font, not just present. addApplicationFont()
        // returns -1 on failure, and the family name it yields must match the one that heads the
        // monospace lists above.
        const int id = QFontDatabase::addApplicationFont(regular);
        QVERIFY(id != -1);
        QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList {QStringLiteral("JetBrains Mono")});
        // Takes the font out of the process's font database again, so that it does not stay
        // registered after this test.
        QFontDatabase::removeApplicationFont(id);
    }
};

// QTEST_MAIN creates the application object before the tests run; QFontDatabase needs a GUI
// application.
QTEST_MAIN(TestLetterformSetup)
#include "tst_letterform_setup.moc"
