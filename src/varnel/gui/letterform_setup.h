#pragma once

#include "varnel/global.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace varnel {

/// The font choices of one platform: two family lists, most preferred first, and
/// three point sizes.
struct VARNEL_EXPORT LetterformSetup
{
    QStringList sansSerif;
    QStringList monospace;
    int big = 0;
    int medium = 0;
    int small = 0;

    bool operator==(const LetterformSetup &other) const = default;
};

/// The text of the lsb-release file at path, or no value when it is missing, is
/// not a regular file or cannot be read. Invalid UTF-8 is decoded leniently.
VARNEL_EXPORT std::optional<QString> readLsbRelease(const QString &path = QStringLiteral("/etc/lsb-release"));

/// Whether a system of that platform name and lsb-release text is Ubuntu-based: the
/// name begins with "linux" and the text contains "Ubuntu". No text (no readable
/// file) is not Ubuntu.
VARNEL_EXPORT bool is_ubuntu(const QString &platform, const std::optional<QString> &lsbReleaseText);

/// Whether the running system is Ubuntu-based. The lsb-release file is read only on
/// a platform whose name begins with "linux".
VARNEL_EXPORT bool is_ubuntu();

/// The font choices for a platform name and its lsb-release text. The text is
/// looked at only when the platform is neither "darwin" nor "win32".
VARNEL_EXPORT LetterformSetup letterformSetupFor(const QString &platform,
                                                 const std::optional<QString> &lsbReleaseText);

/// The font choices of the running platform, decided once on first use
/// ("/etc/lsb-release" is read at most once, and never on macOS and Windows).
VARNEL_EXPORT const LetterformSetup &currentLetterformSetup();

/// The folder of the font files that ship with the library (compiled in as Qt
/// resources, so it is valid in the build tree and after installation alike).
inline const QString Q_FONT_FILES_PATH = QStringLiteral(":/varnel/_rc/fonts");

inline const QStringList Q_FONT_FAMILIES_SANS_SERIF = currentLetterformSetup().sansSerif;
inline const QStringList Q_FONT_FAMILIES_MONOSPACE = currentLetterformSetup().monospace;
inline const int Q_FONT_SIZE_BIG = currentLetterformSetup().big;
inline const int Q_FONT_SIZE_MEDIUM = currentLetterformSetup().medium;
inline const int Q_FONT_SIZE_SMALL = currentLetterformSetup().small;

/// The absolute paths of the "*.ttf" files directly inside folder (letter case
/// ignored, sub-folders not entered), in the order the folder lists them.
VARNEL_EXPORT QStringList fontFilesIn(const QString &folder);

/// The library's font files, listed anew at every call; registering them with
/// QFontDatabase is the host's.
VARNEL_EXPORT QStringList varnelFonts();

} // namespace varnel
