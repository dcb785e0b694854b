// Two screens side by side, for the tests of windows that span them. On the offscreen
// platform the test sets them up itself before its application starts (a test class's
// static initMain() runs then); on a window system the display's own monitors are used,
// and a test without two of them side by side is skipped.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryFile>

#include <optional>

namespace twoscreens {

/// Makes the offscreen platform, when it is the one asked for and no other screens
/// are given to it, start with a screen 1280 x 1024 at the origin and right of it a
/// lower one, 1024 x 768, their top edges level. Call before the application exists.
inline void configure()
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    // Kept until the process ends: the platform reads it when the application starts.
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/varnel-screens-XXXXXX.json"));
    if (!config.open())
        return;
    config.write(R"({"screens": [)"
                 R"({"name": "left", "x": 0, "y": 0, "width": 1280, "height": 1024},)"
                 R"({"name": "right", "x": 1280, "y": 0, "width": 1024, "height": 768}]})");
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
}

struct Pair
{
    QScreen *left = nullptr;
    QScreen *right = nullptr;
};

/// Two screens of the display whose edges meet, the left one's right edge at the
/// right one's left edge, their tops level; none when there are no such two.
inline std::optional<Pair> sideBySide()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *left : screens) {
        for (QScreen *right : screens) {
            const QRect l = left->geometry();
            const QRect r = right->geometry();
            if (left != right && l.right() + 1 == r.left() && l.top() == r.top())
                return Pair {left, right};
        }
    }
    return std::nullopt;
}

} // namespace twoscreens
