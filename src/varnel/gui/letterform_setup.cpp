/*
 * Chooses font families and point sizes from the platform name and, on Linux, the text of the
 * lsb-release file. The choice itself is a pure function of those two inputs, so it can be asked
 * about any platform; currentLetterformSetup() feeds it the running system's values and keeps the
 * result. Listing the shipped font files is separate and keeps nothing.
 */
#include "varnel/gui/letterform_setup.h"

#include "varnel/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace varnel {

namespace {

const QStringList &baseSansSerif()
{
    // A function-local static is built on first use. The constants in the header call
    // currentLetterformSetup() during static initialisation, when a namespace-scope list in this
    // file might not have been constructed yet.
    static const QStringList families {
        QStringLiteral("Sans Serif"),
        QStringLiteral("DejaVu Sans"),
        QStringLiteral("Bitstream Vera Sans"),
        QStringLiteral("Bitstream Charter"),
        QStringLiteral("Lucida Grande"),
        QStringLiteral("MS Shell Dlg 2"),
        QStringLiteral("Calibri"),
        QStringLiteral("Verdana"),
        QStringLiteral("Geneva"),
        QStringLiteral("Lucid"),
        QStringLiteral("Arial"),
        QStringLiteral("Helvetica"),
        QStringLiteral("Avant Garde"),
        QStringLiteral("Times"),
        QStringLiteral("sans-serif"),
    };
    return families;
}

const QStringList &baseMonospace()
{
    static const QStringList families {
        QStringLiteral("Monospace"),   QStringLiteral("DejaVu Sans Mono"),
        QStringLiteral("Consolas"),    QStringLiteral("Bitstream Vera Sans Mono"),
        QStringLiteral("Andale Mono"), QStringLiteral("Liberation Mono"),
        QStringLiteral("Courier New"), QStringLiteral("Courier"),
        QStringLiteral("monospace"),   QStringLiteral("Fixed"),
        QStringLiteral("Terminal"),
    };
    return families;
}

// The prefix goes in front because earlier families are preferred; the base list follows as the
// fallback. On Ubuntu, for example, "DejaVu Sans" stands second from the prefix and fourth from
// the base list.
LetterformSetup makeSetup(const QStringList &sansPrefix, const QStringList &monoPrefix, int big, int medium,
                          int small)
{
    // A family in both a prefix and a base list is kept twice, as the rows are written.
    return LetterformSetup {sansPrefix + baseSansSerif(), monoPrefix + baseMonospace(), big, medium, small};
}

} // namespace

std::optional<QString> readLsbRelease(const QString &path)
{
    const QFileInfo info(path);
    // A directory at this path passes exists() but not isFile(), and so counts as no file.
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    QFile file(path);
    // An unreadable file tells nothing about the distribution, so it counts as absent.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool is_ubuntu(const QString &platform, const std::optional<QString> &lsbReleaseText)
{
    // The optional is tested before it is dereferenced. The search is case-sensitive:
    // "DISTRIB_ID=Ubuntu" matches, "ubuntu" alone does not.
    return platform.startsWith(u"linux") && lsbReleaseText && lsbReleaseText->contains(u"Ubuntu");
}

bool is_ubuntu()
{
    const QString platform = platformName();
    if (!platform.startsWith(u"linux"))
        return false;
    return is_ubuntu(platform, readLsbRelease());
}

LetterformSetup letterformSetupFor(const QString &platform, const std::optional<QString> &lsbReleaseText)
{
    // Platform names are compared exactly here, whereas the Linux test takes any name that begins
    // with "linux".
    if (platform == u"darwin")
        return makeSetup({QStringLiteral("Helvetica"), QStringLiteral("Arial")},
                         {QStringLiteral("JetBrains Mono"), QStringLiteral("Maple Mono CN"),
                          QStringLiteral("Sarasa Mono SC"), QStringLiteral("PingFang SC"),
                          QStringLiteral("Menlo")},
                         11, 11, 11);
    if (platform == u"win32")
        return makeSetup({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Segoe UI")},
                         {QStringLiteral("JetBrains Mono"), QStringLiteral("Maple Mono CN"),
                          QStringLiteral("Sarasa Mono SC"), QStringLiteral("Microsoft YaHei UI"),
                          QStringLiteral("Consolas")},
                         10, 10, 9);
    if (is_ubuntu(platform, lsbReleaseText))
        return makeSetup({QStringLiteral("Ubuntu"), QStringLiteral("DejaVu Sans")},
                         {QStringLiteral("JetBrains Mono"), QStringLiteral("Maple Mono CN"),
                          QStringLiteral("Sarasa Mono SC"), QStringLiteral("Noto Sans Mono CJK SC"),
                          QStringLiteral("Ubuntu Mono")},
                         11, 11, 10);
    // Every remaining platform lands here, including Linux without a readable lsb-release file.
    // The sans-serif list is then the base list alone, and the sizes are 10, 9 and 9.
    return makeSetup({}, {QStringLiteral("JetBrains Mono")}, 10, 9, 9);
}

const LetterformSetup &currentLetterformSetup()
{
    // The lambda runs once, even when several threads make the first call together. A later change
    // to the lsb-release file is not noticed while the process runs.
    static const LetterformSetup setup = [] {
        const QString platform = platformName();
        // Only the Linux rows depend on the file; elsewhere it is never opened.
        const std::optional<QString> lsbRelease
            = platform.startsWith(u"linux") ? readLsbRelease() : std::nullopt;
        return letterformSetupFor(platform, lsbRelease);
    }();
    return setup;
}

QStringList fontFilesIn(const QString &folder)
{
    const QDir dir(folder);
    QStringList files;
    // QDir::Files leaves out a sub-folder whose name ends in ".ttf". A missing folder gives an
    // empty list.
    const QStringList names = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Unsorted);
    files.reserve(names.size());
    // entryList() returns bare names, so each is joined to the folder to be usable from any
    // working directory.
    for (const QString &name : names)
        files.append(dir.absoluteFilePath(name));
    return files;
}

QStringList varnelFonts()
{
    return fontFilesIn(Q_FONT_FILES_PATH);
}

} // namespace varnel
