#pragma once

// Helpers shared by the benchmarks.

#include "varnel/gui/action.h"
#include "varnel/widgets/orbilist.h"

#include <QByteArray>
#include <QEvent>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace bench {

// What a host without varnel writes for replace-all: every match replaced from the
// start, in one edit block, the find moving on from each replacement. With
// withGroup the template's groups are expanded from the match.
inline int replaceByHand(QTextDocument &document, const QRegularExpression &expression, const QString &templ,
                         bool withGroup = false)
{
    int count = 0;
    QTextCursor step(&document);
    step.beginEditBlock();
    QTextCursor found(&document);
    while (true) {
        found = document.find(expression, found, QTextDocument::FindCaseSensitively);
        if (found.isNull())
            break;
        QString replacement = templ;
        if (withGroup)
            replacement = found.selectedText().replace(expression, templ);
        found.insertText(replacement);
        ++count;
    }
    step.endEditBlock();
    return count;
}

// Shortcuts of different lengths, as a command menu has: Ctrl+O beside
// Ctrl+Alt+Shift+F11.
inline QKeySequence shortcutFor(int i)
{
    static const int keys[]
        = {Qt::Key_A, Qt::Key_B, Qt::Key_C,  Qt::Key_D,  Qt::Key_E,   Qt::Key_F, Qt::Key_G, Qt::Key_H,
           Qt::Key_K, Qt::Key_L, Qt::Key_M,  Qt::Key_N,  Qt::Key_O,   Qt::Key_P, Qt::Key_R, Qt::Key_S,
           Qt::Key_T, Qt::Key_U, Qt::Key_F1, Qt::Key_F5, Qt::Key_F11, Qt::Key_1, Qt::Key_7, Qt::Key_Slash};
    static const Qt::KeyboardModifiers modifiers[]
        = {Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier,
           Qt::ControlModifier | Qt::AltModifier, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier};
    constexpr int keyCount = int(sizeof(keys) / sizeof(keys[0]));
    constexpr int modifierCount = int(sizeof(modifiers) / sizeof(modifiers[0]));
    const QKeyCombination first(modifiers[i % modifierCount], Qt::Key(keys[(i / modifierCount) % keyCount]));
    // Beyond the single combinations, two-stroke chords keep them distinct.
    const int chord = i / (keyCount * modifierCount);
    if (chord == 0)
        return QKeySequence(first);
    return QKeySequence(first, QKeyCombination(Qt::ControlModifier, Qt::Key(keys[chord % keyCount])));
}

// The entries of a long command menu: a text and a shortcut each.
inline QString commandText(int i)
{
    return QStringLiteral("Command number %1").arg(i);
}

inline void addCommands(QMenu &menu, int rows)
{
    for (int i = 0; i < rows; ++i) {
        auto *action = new ::QAction(commandText(i), &menu);
        action->setShortcut(shortcutFor(i));
        menu.addAction(action);
    }
}

// The menu does not own the actions: they are given back, to outlive it.
[[nodiscard]] inline std::vector<std::unique_ptr<varnel::QAction>> addCommands(varnel::QOrbilist &menu,
                                                                               int rows)
{
    std::vector<std::unique_ptr<varnel::QAction>> actions;
    actions.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        actions.push_back(std::make_unique<varnel::QAction>(commandText(i)));
        actions.back()->setShortcut(shortcutFor(i));
        menu.addAction(actions.back().get());
    }
    return actions;
}

// Counts the paints of a widget that it filters, to wait for the next one.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};

// The positive numbers of a comma-separated environment variable, or fallback where
// it is unset or holds none.
inline QList<int> listFromEnvironment(const char *name, const QList<int> &fallback)
{
    const QByteArray value = qgetenv(name);
    if (value.isEmpty())
        return fallback;
    QList<int> result;
    for (const QByteArray &part : value.split(',')) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        if (ok && number > 0)
            result.append(number);
    }
    return result.isEmpty() ? fallback : result;
}

// The offscreen platform warns at every pop-up that it grabs nothing: those warnings
// are dropped, every other message goes on as before.
inline void silenceGrabWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (message.startsWith(QLatin1String("This plugin does not support")))
                return;
            previous(type, context, message);
        });
}

} // namespace bench
